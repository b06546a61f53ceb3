#include "windows/Windows.h"

#include "core/Messages.h"
#include "core/State.h"
#include "errors/Presenter.h"

#include <QColor>
#include <QDialog>
#include <QEvent>
#include <QFontDialog>
#include <QPalette>
#include <QWidget>

namespace hal::security {

namespace {

// Hands every event of a library window to the host's styling.
class StylerFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const State& s = state();
        if (s.styler && watched->isWidgetType()) {
            s.styler(s.stylerContext, watched, event->type() == QEvent::Close ? 2 : 1);
        }
        return false;
    }
};

}  // namespace

void prepareWindow(QWidget& window)
{
    window.setFont(libraryFont());
    const int colour = state().fontColour;
    if (colour > 0) {
        QPalette p = window.palette();
        p.setColor(QPalette::WindowText, QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
        window.setPalette(p);
    }
    if (state().styler) {
        state().styler(state().stylerContext, &window, 0);
        window.installEventFilter(new StylerFilter(&window));
    }
}

void runChooseFont()
{
    QFontDialog dialog(libraryFont());
    dialog.setObjectName(QStringLiteral("ChooseFont"));
    dialog.setWindowTitle(tr(QStringLiteral("ds_SetDefaultFont"), QStringLiteral("Choose Font")));
    if (presenter().exec(dialog) != QDialog::Accepted)
        return;
    const QFont f = dialog.selectedFont();
    State& s = state();
    s.fontName = f.family();
    s.fontSize = f.pointSize();
    s.fontStyle = f.bold() ? 700 : 400;
}

}  // namespace hal::security
