/*
 * Supplies the widget-based presenter and the process-wide slot holding the one in force.
 * presenter() and setPresenter() share the function-local static from current(), which starts as
 * the widget presenter. message() maps button bits to QMessageBox standard buttons and back; the
 * pickers and exec() hand straight to Qt's modal calls.
 */
#include "errors/Presenter.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace hal {
namespace {

class WidgetPresenter : public Presenter {
public:
    int message(const Message& m) override
    {
        // Parented to the active window, or top-level when no window is active.
        QMessageBox box(QApplication::activeWindow());
        box.setWindowTitle(m.title);
        box.setText(m.text);
        switch (m.icon) {
        case MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
        case MessageIcon::Question: box.setIcon(QMessageBox::Question); break;
        case MessageIcon::Warning: box.setIcon(QMessageBox::Warning); break;
        case MessageIcon::Critical: box.setIcon(QMessageBox::Critical); break;
        case MessageIcon::None: break;
        }
        static const struct {
            int bit;
            QMessageBox::StandardButton button;
        } map[] = {{ButtonOk, QMessageBox::Ok},         {ButtonYes, QMessageBox::Yes},
                   {ButtonNo, QMessageBox::No},         {ButtonCancel, QMessageBox::Cancel},
                   {ButtonAbort, QMessageBox::Abort},   {ButtonRetry, QMessageBox::Retry},
                   {ButtonIgnore, QMessageBox::Ignore}};
        QMessageBox::StandardButtons buttons;
        for (const auto& entry : map) {
            if (m.buttons & entry.bit)
                buttons |= entry.button;
        }
        // An empty button set still shows Ok.
        box.setStandardButtons(buttons ? buttons : QMessageBox::Ok);
        for (const auto& entry : map) {
            // A default button is set only when it is among the offered buttons.
            if (m.defaultButton == entry.bit && (m.buttons & entry.bit))
                box.setDefaultButton(entry.button);
        }
        const int chosen = box.exec();
        for (const auto& entry : map) {
            if (chosen == entry.button)
                return entry.bit;
        }
        // A result that matches no mapped button counts as Cancel when Cancel was offered,
        // otherwise as Ok.
        return (m.buttons & ButtonCancel) ? ButtonCancel : ButtonOk;
    }

    int exec(QDialog& dialog) override { return dialog.exec(); }

    QString chooseFolder(QWidget* parent, const QString& caption, const QString& start) override
    {
        return QFileDialog::getExistingDirectory(parent, caption, start);
    }
    QString openFileName(QWidget* parent, const QString& caption, const QString& start,
                         const QString& filter) override
    {
        return QFileDialog::getOpenFileName(parent, caption, start, filter);
    }
    QString saveFileName(QWidget* parent, const QString& caption, const QString& start,
                         const QString& filter) override
    {
        return QFileDialog::getSaveFileName(parent, caption, start, filter);
    }
};

std::unique_ptr<Presenter>& current()
{
    // Created on the first call, holding the widget presenter.
    static std::unique_ptr<Presenter> instance = std::make_unique<WidgetPresenter>();
    return instance;
}

}  // namespace

Presenter& presenter() { return *current(); }

void setPresenter(std::unique_ptr<Presenter> replacement)
{
    // Assigning destroys the previous presenter, so a reference taken earlier from presenter()
    // must not be used after this call.
    current() = replacement ? std::move(replacement) : std::make_unique<WidgetPresenter>();
}

QString expandLineBreaks(const QString& text)
{
    QString out = text;
    // Each "|" becomes one newline, so "||" becomes two and shows as an empty line.
    out.replace(QLatin1Char('|'), QLatin1Char('\n'));
    return out;
}

}  // namespace hal
