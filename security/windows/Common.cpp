/*
 * Gives every library window the same dress: the logo in the top left corner, the library font, an
 * optional text colour and the host's styling hook. It also provides the about box and the
 * font-choice window. prepareWindow inserts a LogoLabel built by makeLogo, whose picture comes
 * from logoPixmap; clicking it calls showAbout, which a logo number of -1 turns off. The host
 * styler gets stage 0 from prepareWindow, then 1 for each event and 2 for Close through
 * StylerFilter. runChooseFont writes the chosen family, point size and weight back into the shared
 * state.
 */
#include "windows/Windows.h"

#include "core/HostGui.h"
#include "core/Messages.h"
#include "core/State.h"
#include "errors/Presenter.h"
#include "platform/Paths.h"

#include <QBoxLayout>
#include <QColor>
#include <QDialog>
#include <QEvent>
#include <QFontDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QWidget>

namespace hal::security {

namespace {

// Hands every event of a library window to the host's styling.
class StylerFilter : public QObject {
public:
    using QObject::QObject;
    // Returning false lets every event go on to the window, so the styler only watches. Objects
    // that are not widgets are not passed on.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const State& s = state();
        if (s.styler && watched->isWidgetType()) {
            s.styler(s.stylerContext, watched, event->type() == QEvent::Close ? 2 : 1);
        }
        return false;
    }
};

// The library's own mark: a padlock, drawn so that the library needs no resource files.
QPixmap ownLogo()
{
    // The padlock is drawn on a transparent 48 by 48 pixmap. The shackle is an upper half arc
    // (angles count in sixteenths of a degree, so 180 * 16 is half a turn) with two short legs,
    // above a rounded body with a keyhole.
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 5));
    p.drawArc(QRectF(13, 5, 22, 26), 0, 180 * 16);
    p.drawLine(QPointF(13, 18), QPointF(13, 24));
    p.drawLine(QPointF(35, 18), QPointF(35, 24));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(190, 140, 30));
    p.drawRoundedRect(QRectF(7, 22, 34, 23), 4, 4);
    p.setBrush(QColor(60, 60, 60));
    p.drawEllipse(QRectF(21, 28, 6, 6));
    p.drawRect(QRectF(23, 32, 2, 7));
    return pixmap;
}

// The logo area; a click opens the about box unless the host turned it off.
class LogoLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Only a left-button release inside the label counts, so a press dragged off the logo
        // before release opens nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            showAbout();
        QLabel::mouseReleaseEvent(event);
    }
};

}  // namespace

QPixmap logoPixmap()
{
    // The setting is copied under the library lock, and the lock is released before any file is
    // read.
    QString image;
    {
        Guard guard(libraryLock());
        image = state().logo;
    }
    // An empty or blank setting gives the padlock. "hide" in any letter case gives a null pixmap,
    // which makeLogo turns into a hidden label.
    if (image.trimmed().isEmpty())
        return ownLogo();
    if (image.trimmed().compare(QLatin1String("hide"), Qt::CaseInsensitive) == 0)
        return {};
    // A picture that cannot be read leaves the library's own mark rather than an empty area.
    QPixmap pixmap(platform::toLocalPath(image));
    return pixmap.isNull() ? ownLogo() : pixmap;
}

void showAbout()
{
    {
        Guard guard(libraryLock());
        if (state().logoNumber == -1)
            return;
    }
    const QString g = QStringLiteral("ds_About");
    showBox(translate(g, QStringLiteral("QELVIX login security|Version 25"), QStringLiteral("?Text")),
            MessageIcon::Information, ButtonOk, ButtonOk, translate(g, QStringLiteral("About"), QStringLiteral("Caption")));
}

QWidget* makeLogo(QWidget* parent)
{
    auto* label = new LogoLabel(parent);
    label->setObjectName(QStringLiteral("logo"));
    const QPixmap pixmap = logoPixmap();
    // The hidden label stays in the layout but takes no space.
    if (pixmap.isNull()) {
        label->hide();
    } else {
        label->setPixmap(pixmap);
        label->setFixedSize(pixmap.size());
    }
    return label;
}

void prepareWindow(QWidget& window)
{
    // Every library window carries the logo in its top left corner.
    if (auto* box = qobject_cast<QBoxLayout*>(window.layout()); box && !window.findChild<QLabel*>(QStringLiteral("logo")))
        box->insertWidget(0, makeLogo(&window), 0, Qt::AlignLeft | Qt::AlignTop);

    window.setFont(libraryFont());
    const int colour = state().fontColour;
    if (colour > 0) {
        QPalette p = window.palette();
        // The colour is read as 0xBBGGRR: 0x0000FF gives red 255 and green and blue 0, so red
        // text. A value of 0 or less leaves the palette alone.
        p.setColor(QPalette::WindowText, QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
        window.setPalette(p);
    }
    // The styler sees the window once with stage 0. The filter is parented to the window and
    // forwards every later event.
    if (state().styler) {
        state().styler(state().stylerContext, &window, 0);
        window.installEventFilter(new StylerFilter(&window));
    }
}

void runChooseFont()
{
    // Without a GUI the font stays as it was.
    if (!mayOpenWindow(QStringLiteral("Choose Font")))
        return;
    QFontDialog dialog(libraryFont());
    dialog.setObjectName(QStringLiteral("ChooseFont"));
    dialog.setWindowTitle(tr(QStringLiteral("ds_SetDefaultFont"), QStringLiteral("Choose Font")));
    if (presenter().exec(dialog) != QDialog::Accepted)
        return;
    const QFont f = dialog.selectedFont();
    State& s = state();
    s.fontName = f.family();
    s.fontSize = f.pointSize();
    // Only the family, point size and boldness are kept: bold is stored as weight 700 and anything
    // else as 400. Italic is dropped.
    s.fontStyle = f.bold() ? 700 : 400;
}

}  // namespace hal::security
