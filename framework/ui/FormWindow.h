#pragma once
// The form window every update form stands on: one record of the primary table in one of the
// request modes, with its caption, actions, OK and cancel, the copy it compares against, the
// history (Ctrl+H) and the delete request that needs no window.
#include "ui/FormTable.h"
#include "ui/Requests.h"

#include <QDialog>
#include <QString>
#include <vector>

class QPushButton;
class QVBoxLayout;
class QHBoxLayout;
class QFormLayout;

namespace hal::ui {

class FormWindow : public QDialog {
public:
    // `procedure` names the window (placement, messages).
    FormWindow(const QString& procedure, FormTable& table, QWidget* parent = nullptr);
    ~FormWindow() override;

    // Actions (one byte each), as the system sets them per request.
    int insertAction = 2;
    int changeAction = 2;
    int deleteAction = 2;
    int cancelAction = 3;
    bool batchProcessing = false;
    // Captions by request; a form may use its own.
    QString insertCaption = QStringLiteral("Record Will Be Added");
    QString changeCaption = QStringLiteral("Amend Record");
    QString viewCaption = QStringLiteral("View Record");

    // Entry controls bound to fields of the record (QLineEdit, QPlainTextEdit, QSpinBox,
    // QCheckBox); `history` registers the control for Ctrl+H.
    void bindField(QWidget* control, int field, bool history = true);
    QFormLayout* fields() const { return m_fields; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    // The row holding OK and Cancel, for forms with further buttons (Apply, day buttons).
    QHBoxLayout* buttonRow() const { return m_buttons; }

    // Reads the request from the global, opens and runs the window, and leaves the response in
    // the global for the caller.
    Response run();
    // The steps of run(), for callers that drive them: false when the window must not be shown
    // (a delete request, access refused, priming or reading failed).
    bool initialise();
    Request request() const { return m_request; }
    Response response() const { return m_response; }
    const store::Record& original() const { return m_original; }

    // OK and cancel as the buttons, Esc and the close box run them.
    void completeForm();
    void cancelForm();
    // Saves and keeps the window open (a form's Apply); true when the record was stored or had
    // nothing to store. Later saves rewrite the record an insert stored.
    bool applyForm();
    // Whether the record has been stored since the window opened.
    bool written() const { return m_written; }
    // The record has changed: the buffer, with the screen's values, differs from the copy.
    bool recordChanged();
    // Ctrl+H in a registered control: the field back from the copy last submitted.
    void recallHistory(QWidget* control);

    // Moves the record into the controls and back.
    virtual void recordToScreen();
    virtual void screenToRecord();

protected:
    // Hooks of a form: after priming or reading, before the copy is taken; before a changed
    // record is written (false: nothing is written and the form stays open); after it was
    // written (`inserted`: it was added), before the copy is taken again.
    virtual void recordReady() {}
    virtual bool beforeWrite() { return true; }
    virtual void afterWrite(bool /*inserted*/) {}
    // Takes the copy again (the record on screen was replaced).
    void takeCopy();
    FormTable& formTable() const { return m_table; }
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    QWidget* firstField() const;
    void done(int result) override;

private:
    struct Binding {
        QWidget* control;
        int field;
        bool history;
    };
    void setControlValue(const Binding& b, const store::Record& from);
    void readControlValue(const Binding& b, store::Record& to);
    bool save(bool close);
    void finish(bool accepted);

    QString m_procedure;
    FormTable& m_table;
    Request m_request = Request::None;
    Response m_response = Response::Cancelled;
    store::Record m_original;
    store::Record m_history;
    bool m_hasHistory = false;
    std::vector<Binding> m_bindings;
    QFormLayout* m_fields;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QHBoxLayout* m_buttons;
    bool m_closing = false;
    bool m_written = false;
};

}  // namespace hal::ui
