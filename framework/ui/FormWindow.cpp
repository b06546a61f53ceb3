/*
 * Runs a modal data-entry dialog over a FormTable. run takes the pending request from the global
 * request, and initialise primes, deletes or just shows the record before filling the bound
 * controls. OK and Apply go through save, which copies the controls into the buffer and writes
 * only when the record differs from m_original. m_original is the copy taken after each read or
 * write. Cancel, Escape and the close box all go through cancelForm, which asks before discarding
 * edits and gives back a primed record. m_history holds the values last sent to a write, and
 * Ctrl+H copies them into a single field.
 */
#include "ui/FormWindow.h"

#include "errors/ErrorManager.h"
#include "errors/StandardMessages.h"
#include "ui/WindowPlacement.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <utility>

namespace hal::ui {

FormWindow::FormWindow(const QString& procedure, FormTable& table, QWidget* parent)
    : QDialog(parent), m_procedure(procedure), m_table(table), m_original(table.rec()), m_history(table.rec())
{
    setObjectName(procedure);
    auto* layout = new QVBoxLayout(this);
    m_fields = new QFormLayout;
    layout->addLayout(m_fields);
    auto* buttons = new QHBoxLayout;
    m_buttons = buttons;
    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setObjectName(QStringLiteral("OK"));
    m_ok->setToolTip(QStringLiteral("Accept data and close the window"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("Cancel"));
    m_cancel->setToolTip(QStringLiteral("Cancel operation"));
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &FormWindow::completeForm);
    connect(m_cancel, &QPushButton::clicked, this, &FormWindow::cancelForm);
}

FormWindow::~FormWindow() = default;

void FormWindow::bindField(QWidget* control, int field, bool history)
{
    // Binding order matters: firstField is the first bound control, and it gets the focus after a
    // refused or failed write.
    m_bindings.push_back({control, field, history});
    // The filter lets Ctrl+H reach recallHistory before the control can handle the key itself.
    if (history)
        control->installEventFilter(this);
}

QWidget* FormWindow::firstField() const { return m_bindings.empty() ? nullptr : m_bindings.front().control; }

void FormWindow::setControlValue(const Binding& b, const store::Record& from)
{
    // Only line edits, plain text edits, spin boxes and check boxes are handled, and any other
    // control is left untouched. A spin box takes the number cut to int, and a check box is
    // checked for any non-zero value.
    if (auto* e = qobject_cast<QLineEdit*>(b.control))
        e->setText(from.asText(b.field));
    else if (auto* t = qobject_cast<QPlainTextEdit*>(b.control))
        t->setPlainText(from.asText(b.field));
    else if (auto* s = qobject_cast<QSpinBox*>(b.control))
        s->setValue(int(from.num(b.field)));
    else if (auto* c = qobject_cast<QCheckBox*>(b.control))
        c->setChecked(from.num(b.field) != 0);
}

void FormWindow::readControlValue(const Binding& b, store::Record& to)
{
    if (auto* e = qobject_cast<QLineEdit*>(b.control))
        to.assignText(b.field, e->text());
    else if (auto* t = qobject_cast<QPlainTextEdit*>(b.control))
        to.assignText(b.field, t->toPlainText());
    else if (auto* s = qobject_cast<QSpinBox*>(b.control))
        to.setNum(b.field, s->value());
    else if (auto* c = qobject_cast<QCheckBox*>(b.control))
        to.setNum(b.field, c->isChecked() ? 1 : 0);
}

void FormWindow::recordToScreen()
{
    for (const Binding& b : m_bindings)
        setControlValue(b, m_table.rec());
}

void FormWindow::screenToRecord()
{
    for (const Binding& b : m_bindings)
        readControlValue(b, m_table.rec());
}

bool FormWindow::initialise()
{
    // The request is consumed here, so a form opened later does not see it again; the response
    // stays Cancelled until a write or delete succeeds.
    m_request = globalRequest();
    globalRequest() = Request::None;
    globalResponse() = Response::None;
    m_response = Response::Cancelled;
    switch (m_request) {
    // Captions are cut to 40 characters.
    case Request::Insert: setWindowTitle(insertCaption.left(40)); break;
    case Request::Change: setWindowTitle(changeCaption.left(40)); break;
    case Request::View: setWindowTitle(viewCaption.left(40)); break;
    default: break;
    }
    // A view outside batch processing hides and disables OK, which also makes save refuse.
    // Elsewhere cancelAction 2 makes cancelForm ask before discarding edits of an insert or
    // change.
    if (m_request == Request::View && !batchProcessing) {
        insertAction = changeAction = deleteAction = 1;
        cancelAction = 0;
        m_ok->hide();
        m_ok->setEnabled(false);
    } else {
        changeAction = 2;
        cancelAction = 2;
    }
    if (m_request == Request::Delete) {
        // No window: the delete happens while the form initialises.
        const Level l = m_table.remove(deleteAction == 2);
        m_response = l == Level::Benign ? Response::Completed : Response::Cancelled;
        return false;
    }
    // A caller that prepared the new record (a list's range values) has it primed as it is.
    const bool keepBuffer = std::exchange(globalBufferPrimed(), false);
    if (m_request == Request::Insert) {
        // A failed prime skips the window and leaves the response Cancelled.
        if (m_table.prime(keepBuffer) != Level::Benign)
            return false;
    }
    // The baseline and history copies are taken after recordReady, so its changes do not count as
    // the user's edits.
    recordReady();
    m_original = m_table.rec();
    m_history = m_table.rec();
    recordToScreen();
    return true;
}

void FormWindow::takeCopy() { m_original = m_table.rec(); }

bool FormWindow::recordChanged()
{
    screenToRecord();
    // The controls are copied into the buffer first, so the comparison includes unsaved edits; the
    // buffer itself is changed by this.
    return m_table.rec() != m_original;
}

Response FormWindow::run()
{
    ProcedureScope scope(m_procedure);
    platform::IniFile ini = programSettings();
    // When initialise returns false (a delete or a failed prime), no window is shown, but the
    // response is still published.
    if (initialise()) {
        restorePlacement(*this, ini, m_procedure);
        presenter().exec(*this);
    }
    globalResponse() = m_response;
    return m_response;
}

void FormWindow::completeForm() { save(true); }

bool FormWindow::applyForm() { return save(false); }

void FormWindow::finish(bool accepted)
{
    // Setting m_closing lets closeEvent accept the close and keeps cancelForm from acting again.
    m_closing = true;
    done(accepted ? Accepted : Rejected);
}

bool FormWindow::save(bool close)
{
    // View forms, and forms whose OK is disabled, never write.
    if (m_request == Request::View || !m_ok->isEnabled())
        return false;
    screenToRecord();
    // A record already stored (a change, or an insert after Apply) is written only when it
    // changed; OK then closes with what was stored so far.
    if ((m_request == Request::Change || m_written) && m_table.rec() == m_original) {
        if (close) {
            m_response = m_written ? Response::Completed : Response::Cancelled;
            finish(m_written);
        }
        return true;
    }
    if (!beforeWrite())
        return false;
    // The values about to be written become the Ctrl+H history even if the write then fails.
    m_history = m_table.rec();
    m_hasHistory = true;
    // After an Apply the inserted record exists, so later saves rewrite it instead of adding it
    // again.
    const bool insert = m_request == Request::Insert && !m_written;
    for (;;) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const WriteOutcome out = m_table.write(insert);
        QApplication::restoreOverrideCursor();
        if (out.kind == WriteOutcome::Written)
            break;
        // On a conflict the buffer holds the values now in the store; they become the new baseline
        // and are shown, and the form stays open.
        if (out.kind == WriteOutcome::Conflict) {
            m_original = m_table.rec();
            recordToScreen();
            return false;
        }
        if (out.kind == WriteOutcome::Refused) {
            if (QWidget* f = firstField())
                f->setFocus();
            return false;
        }
        // Any other failure offers Yes to retry, No to give up and close a change form, and Cancel
        // to keep editing.
        errorManager().saveStoreError(out.code, m_table.errorText());
        const ComposedMessage m = errorManager().compose(msg::RetryUpdate);
        const int answer = presenter().message({m.title, expandLineBreaks(m.text), MessageIcon::Warning,
                                                ButtonYes | ButtonNo | ButtonCancel, ButtonCancel});
        if (answer == ButtonYes)
            continue;
        // No on an insert form falls through and keeps the form open, as Cancel does.
        if (answer == ButtonNo && m_request == Request::Change) {
            m_response = m_written ? Response::Completed : Response::Cancelled;
            finish(m_written);
            return false;
        }
        if (QWidget* f = firstField())
            f->setFocus();
        return false;
    }
    m_written = true;
    afterWrite(insert);
    // The written record becomes the baseline, so an immediate second OK closes without writing.
    m_original = m_table.rec();
    m_response = Response::Completed;
    if (close)
        finish(true);
    else
        recordToScreen();
    return true;
}

void FormWindow::cancelForm()
{
    // Does nothing once closing has begun, so done and closeEvent cannot run it again.
    if (m_closing || (m_response == Response::Completed && !m_written))
        return;
    if ((m_request == Request::Insert || m_request == Request::Change) && cancelAction == 2) {
        // The controls are read into a copy, so declining the confirmation leaves the buffer as it
        // was.
        store::Record shown = m_table.rec();
        for (const Binding& b : m_bindings)
            readControlValue(b, shown);
        if (shown != m_original && errorManager().raise(msg::ConfirmCancel) != Level::Benign) {
            if (QWidget* f = firstField())
                f->setFocus();
            return;
        }
    }
    if (m_request == Request::Insert && !m_written) {
        // The primed record is put back in the buffer before cancelPrime, so the user's edits are
        // not what it acts on. If giving the record back fails, the form stays open.
        m_table.rec() = m_original;
        if (m_table.cancelPrime() != Level::Benign)
            return;
    }
    // What an earlier Apply stored stays stored: the caller must show it.
    m_response = m_written ? Response::Completed : Response::Cancelled;
    finish(m_written);
}

void FormWindow::recallHistory(QWidget* control)
{
    if (!m_hasHistory)
        return;
    for (const Binding& b : m_bindings)
        if (b.control == control && b.history) {
            screenToRecord();
            store::Record& rec = m_table.rec();
            // Text fields copy the raw UTF-8 value and all others the number; a record without a
            // definition is treated as numeric.
            if (rec.def() && rec.def()->fields[b.field].isText())
                rec.setUtf8(b.field, m_history.utf8(b.field));
            else
                rec.setNum(b.field, m_history.num(b.field));
            setControlValue(b, rec);
            return;
        }
}

bool FormWindow::eventFilter(QObject* watched, QEvent* event)
{
    // ShortcutOverride is accepted too, so neither the control nor a parent treats Ctrl+H as a
    // shortcut; only the key press itself recalls.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_H && key->modifiers() == Qt::ControlModifier) {
            if (event->type() == QEvent::KeyPress)
                recallHistory(qobject_cast<QWidget*>(watched));
            event->accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Escape arrives through reject, so it gets the same confirmation as Cancel.
void FormWindow::reject() { cancelForm(); }

void FormWindow::closeEvent(QCloseEvent* event)
{
    if (m_closing) {
        event->accept();
        return;
    }
    // The close box is refused until cancelForm decides to finish.
    event->ignore();
    cancelForm();
}

void FormWindow::keyPressEvent(QKeyEvent* event)
{
    // Ctrl+H pressed on a control without the filter arrives here, and recalls only if the focused
    // control is bound with history.
    if (event->key() == Qt::Key_H && event->modifiers() == Qt::ControlModifier) {
        recallHistory(focusWidget());
        return;
    }
    QDialog::keyPressEvent(event);
}

void FormWindow::done(int result)
{
    // Every close, whether by OK, Cancel or finish, saves the window placement before the dialog
    // ends.
    platform::IniFile ini = programSettings();
    savePlacement(*this, ini, m_procedure);
    m_closing = true;
    QDialog::done(result);
}

}  // namespace hal::ui
