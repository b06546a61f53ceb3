// The windows that act on the logged-in operator: login, forced and voluntary password change,
// change of login and the screen lock.
#include "windows/Windows.h"

#include "core/Access.h"
#include "core/HostGui.h"
#include "core/Login.h"
#include "core/Messages.h"
#include "core/Operators.h"
#include "core/PasswordHash.h"
#include "core/State.h"
#include "core/Tables.h"
#include "errors/Presenter.h"
#include "store/DayNumbers.h"

#include <QDialog>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace hal::security {

namespace {

// These have the same bit values as DS_LOGIN_CASELESS, DS_LOGIN_THREE_TRIES and DS_LOGIN_QUIET.
constexpr int OptCaseless = 32;
constexpr int OptThreeTries = 64;
constexpr int OptQuiet = 65536;

QLineEdit* entry(QWidget* parent, const char* name, bool password)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    // Logins and passwords take at most 12 characters. Longer text is cut, including text set from
    // code.
    e->setMaxLength(12);
    if (password)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

// Unlike makeButton, the caption arrives already translated.
QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// Windows that the keyboard may not close: Esc and Alt+F4 do nothing.
class UnclosableDialog : public QDialog {
public:
    using QDialog::QDialog;
    // Stays false until a dialog's own success path sets it, so only a correct entry can close the
    // window.
    bool allowClose = false;

protected:
    // Escape is swallowed and every other key is handled as usual.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape)
            return;
        QDialog::keyPressEvent(event);
    }
    // The title-bar close button and Alt+F4 are ignored until closing is allowed.
    void closeEvent(QCloseEvent* event) override
    {
        if (!allowClose)
            event->ignore();
        else
            QDialog::closeEvent(event);
    }
    // QDialog routes Escape and other dismissals through reject, so reject is blocked as well.
    void reject() override
    {
        if (allowClose)
            QDialog::reject();
    }
};

// Asks for a login and password and checks them on OK. The outcome is left in result, which
// runLoginWindow reads after exec returns.
class LoginDialog : public QDialog {
public:
    LoginDialog(int app, int options, const QString& login, const QString& password) : m_app(app), m_options(options)
    {
        const QString g = QStringLiteral("ds_LoginText");
        setObjectName(g);
        setWindowTitle(translate(g, QStringLiteral("User Login"), QStringLiteral("Caption")));
        auto* form = new QFormLayout;
        m_login = entry(this, "login", false);
        m_password = entry(this, "password", true);
        // A login or password handed in by the host is cut to the entries' 12 characters here.
        m_login->setText(login);
        m_password->setText(password);
        form->addRow(translate(g, QStringLiteral("Login"), QStringLiteral("?pLogin")), m_login);
        form->addRow(translate(g, QStringLiteral("Password"), QStringLiteral("?pPassword")), m_password);
        auto* ok = button(this, "ok", translate(g, QStringLiteral("OK"), QStringLiteral("?OK")));
        auto* cancel = button(this, "cancel", translate(g, QStringLiteral("Cancel"), QStringLiteral("?Cancel")));
        ok->setDefault(true);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(form);
        layout->addLayout(buttons);
        connect(ok, &QPushButton::clicked, this, [this] { pressOk(); });
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        // The dialog filters the password entry's focus events itself, so it can conceal the
        // password and clear it.
        m_password->installEventFilter(this);
        prepareWindow(*this);
    }
    // The held password is overwritten before the dialog goes.
    ~LoginDialog() override { forgetPassword(); }

    // Cancel leaves result as constructed, the same value runLoginWindow returns when no window
    // may open.
    LoginWindowResult result;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Switching to another window or opening a popup is not leaving the entry.
        if (watched == m_password && (event->type() == QEvent::FocusOut || event->type() == QEvent::FocusIn)) {
            // Focus moved by Tab or a click conceals the password on leaving and clears it on
            // return. Losing focus to another window or a popup, such as a message box, changes
            // nothing.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                if (event->type() == QEvent::FocusOut)
                    concealPassword();
                else if (m_concealed)
                    clearPassword();
            }
        }
        return QDialog::eventFilter(watched, event);
    }

private:
    // Leaving the entry takes the typed password out of the control: the control keeps only a
    // filler of the same length, so the password cannot be read from the window, and the text
    // itself is held here until OK. Entering the entry again starts it afresh.
    void concealPassword()
    {
        // An entry that is already concealed or is empty needs nothing. Concealing twice would
        // hold the filler as the password.
        if (m_concealed || m_password->text().isEmpty())
            return;
        m_held = m_password->text();
        // The filler uses random printable characters 33 to 126, since the upper bound is
        // excluded, and has the same length; a 5-character password shows 5 random symbols.
        QString filler(m_held.size(), QLatin1Char(' '));
        for (QChar& c : filler)
            c = QChar(char16_t(QRandomGenerator::global()->bounded(33, 127)));
        // Signals are blocked so the filler is not reported as typed text.
        const QSignalBlocker block(m_password);
        m_password->setText(filler);
        m_concealed = true;
    }
    void forgetPassword()
    {
        m_held.fill(QLatin1Char('\0'));
        m_held.clear();
        m_concealed = false;
    }
    void clearPassword()
    {
        forgetPassword();
        m_password->clear();
    }
    // While the password is concealed, the control holds only the filler, so the real text comes
    // from m_held.
    QString typedPassword() const { return m_concealed ? m_held : m_password->text(); }

    void pressOk()
    {
        // Successful attempts are counted too.
        ++m_attempts;
        int op = 0;
        const int rc = checkCredentials(m_app, m_login->text(), typedPassword(), m_options & OptCaseless, &op);
        if (rc == 0) {
            result.accepted = true;
            result.op = op;
            accept();
            return;
        }
        // Code 2, which the change-login window shows as "AccessRestricted", ends the window at
        // once with denied set and no invalid-login message.
        if (rc == 2) {
            result.denied = true;
            reject();
            return;
        }
        // The quiet option drops only the message; the entries are still cleared.
        if (!(m_options & OptQuiet))
            showMessage(QStringLiteral("InvalidLogin"));
        m_login->clear();
        clearPassword();
        m_login->setFocus();
        // With the three-tries option the third failure closes the window, while failures one and
        // two leave it open. Without the option the person can try until Cancel.
        if ((m_options & OptThreeTries) && m_attempts >= 3)
            reject();
    }

    int m_app;
    int m_options;
    int m_attempts = 0;
    bool m_concealed = false;
    QString m_held;
    QLineEdit* m_login;
    QLineEdit* m_password;
};

// Leads the operator through three steps, each confirmed with Enter. The old password must match
// before the new entries unlock, the new one must differ from it, and OK enables only once the
// second entry repeats the new one.
class ChangePasswordDialog : public QDialog {
public:
    explicit ChangePasswordDialog(int app) : m_app(app)
    {
        const QString g = QStringLiteral("ds_ChangePassword");
        setObjectName(g);
        setWindowTitle(translate(g, QStringLiteral("Change User Password"), QStringLiteral("Caption")));
        m_old = entry(this, "oldPassword", true);
        m_new = entry(this, "newPassword", true);
        m_again = entry(this, "newPasswordAgain", true);
        auto* form = new QFormLayout;
        m_oldPrompt = new QLabel(translate(g, QStringLiteral("Old password"), QStringLiteral("?pOldPassword")), this);
        form->addRow(m_oldPrompt, m_old);
        form->addRow(translate(g, QStringLiteral("New password"), QStringLiteral("?pNewPassword")), m_new);
        form->addRow(translate(g, QStringLiteral("New password again"), QStringLiteral("?pNewPasswordAgain")), m_again);
        m_ok = button(this, "ok", translate(g, QStringLiteral("OK"), QStringLiteral("?OK")));
        auto* cancel = button(this, "cancel", translate(g, QStringLiteral("Cancel"), QStringLiteral("?Cancel")));
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(m_ok);
        buttons->addWidget(cancel);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(form);
        layout->addLayout(buttons);
        // The new entries and OK start disabled, so nothing new can be typed before the old
        // password is confirmed.
        m_new->setEnabled(false);
        m_again->setEnabled(false);
        m_ok->setEnabled(false);
        connect(m_old, &QLineEdit::returnPressed, this, [this] { oldAccepted(); });
        connect(m_new, &QLineEdit::returnPressed, this, [this] { newAccepted(); });
        connect(m_again, &QLineEdit::returnPressed, this, [this] { againAccepted(); });
        connect(m_ok, &QPushButton::clicked, this, [this] { pressOk(); });
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        prepareWindow(*this);
    }

private:
    void oldAccepted()
    {
        if (!currentPasswordMatches(m_app, m_old->text())) {
            showMessage(QStringLiteral("BadOldPassword"));
            m_old->setFocus();
            return;
        }
        m_new->setEnabled(true);
        m_again->setEnabled(true);
        // The old entry is locked, so the text sent on OK is the one that was checked.
        m_old->setEnabled(false);
        m_oldPrompt->setEnabled(false);
        m_new->setFocus();
    }
    void newAccepted()
    {
        // Only a new password identical as typed is refused here; changePasswordEx repeats this
        // and its other checks on OK.
        if (m_new->text() == m_old->text()) {
            showMessage(QStringLiteral("CantBeSame"));
            m_new->clear();
            m_new->setFocus();
            return;
        }
        // A new password that was edited again must be confirmed in the second entry once more.
        m_ok->setEnabled(false);
        m_again->setFocus();
    }
    void againAccepted()
    {
        if (m_again->text() != m_new->text()) {
            showMessage(QStringLiteral("PasswordsMustMatch"));
            // Both new entries are cleared and the person starts again from the first one.
            m_new->clear();
            m_again->clear();
            m_new->setFocus();
            m_ok->setEnabled(false);
            return;
        }
        m_ok->setEnabled(true);
        m_ok->setFocus();
    }
    void pressOk()
    {
        // The same checks as the silent form, each shown; a refusal keeps the window open.
        const int rc = changePasswordEx(m_app, m_old->text(), m_new->text(), m_again->text(), 0);
        if (rc == 0) {
            accept();
            return;
        }
        // changePasswordEx has already shown the reason, since it was called with options 0.
        m_new->setFocus();
    }

    int m_app;
    QLineEdit* m_old;
    QLineEdit* m_new;
    QLineEdit* m_again;
    QLabel* m_oldPrompt;
    QPushButton* m_ok;
};

// Has only OK and cannot be closed any other way, so it stays until some operator's credentials
// are accepted.
class ChangeLoginDialog : public UnclosableDialog {
public:
    explicit ChangeLoginDialog(int app) : m_app(app)
    {
        const QString g = QStringLiteral("ds_ChangeLogin");
        setObjectName(g);
        setWindowTitle(translate(g, QStringLiteral("Change User Login"), QStringLiteral("Caption")));
        m_login = entry(this, "login", false);
        m_password = entry(this, "password", true);
        auto* form = new QFormLayout;
        form->addRow(translate(g, QStringLiteral("Login"), QStringLiteral("?pLogin")), m_login);
        form->addRow(translate(g, QStringLiteral("Password"), QStringLiteral("?pPassword")), m_password);
        auto* ok = button(this, "ok", translate(g, QStringLiteral("OK"), QStringLiteral("?OK")));
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(form);
        layout->addWidget(ok, 0, Qt::AlignRight);
        connect(ok, &QPushButton::clicked, this, [this] { pressOk(); });
        prepareWindow(*this);
    }

private:
    void pressOk()
    {
        // The caseless option is the one stored with this application's current login. With no
        // login stored it is off.
        const bool caseless = currentOptions() & OptCaseless;
        int op = 0;
        const int rc = checkCredentials(m_app, m_login->text(), m_password->text(), caseless, &op);
        if (rc == 0) {
            // The new operator is recorded before the window may close.
            enterLogin(m_app, op);
            allowClose = true;
            accept();
            return;
        }
        showMessage(rc == 2 ? QStringLiteral("AccessRestricted") : QStringLiteral("InvalidLogin"));
        m_login->clear();
        m_password->clear();
        m_login->setFocus();
    }
    int currentOptions() const
    {
        // The lock is held because the login records are shared state.
        Guard guard(libraryLock());
        const auto it = state().logins.find(m_app);
        return it == state().logins.end() ? 0 : it->second.options;
    }

    int m_app;
    QLineEdit* m_login;
    QLineEdit* m_password;
};

class LockDialog : public UnclosableDialog {
public:
    explicit LockDialog(int app) : m_app(app)
    {
        const QString g = QStringLiteral("ds_LockScreen");
        setObjectName(g);
        setWindowTitle(translate(g, QStringLiteral("User Screen Lock"), QStringLiteral("Caption")));
        auto* current = new QLineEdit(currentLogin(app), this);
        current->setObjectName(QStringLiteral("currentLogin"));
        current->setReadOnly(true);
        m_password = entry(this, "password", true);
        auto* form = new QFormLayout;
        form->addRow(translate(g, QStringLiteral("Current Login"), QStringLiteral("?pCurrentLogin")), current);
        form->addRow(translate(g, QStringLiteral("Password"), QStringLiteral("?pPassword")), m_password);
        auto* endTask = button(this, "endTask", translate(g, QStringLiteral("End Task"), QStringLiteral("?EndTask")));
        auto* ok = button(this, "ok", translate(g, QStringLiteral("OK"), QStringLiteral("?OK")));
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(endTask);
        buttons->addStretch();
        buttons->addWidget(ok);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(form);
        layout->addLayout(buttons);
        connect(ok, &QPushButton::clicked, this, [this] { pressOk(); });
        // Wandering about keeps the window from burning into the screen.
        auto* timer = new QTimer(this);
        timer->setObjectName(QStringLiteral("wander"));
        connect(timer, &QTimer::timeout, this, [this] {
            // Every 3 seconds the window moves to a random point, with x from 1 to 185 and y from
            // 1 to 140.
            move(int(QRandomGenerator::global()->bounded(1, 186)), int(QRandomGenerator::global()->bounded(1, 141)));
        });
        timer->start(3000);
        prepareWindow(*this);
    }

private:
    void pressOk()
    {
        // Only the logged-in operator's own password unlocks the screen.
        if (currentPasswordMatches(m_app, m_password->text())) {
            allowClose = true;
            accept();
            return;
        }
        // A wrong password only clears the entry, and the window stays.
        showMessage(QStringLiteral("InvalidPassword"));
        m_password->clear();
    }

    int m_app;
    QLineEdit* m_password;
};

}  // namespace

LoginWindowResult runLoginWindow(int app, int options, const QString& login, const QString& password)
{
    // Without a GUI the default result comes back, which callers treat as a failed login.
    if (!mayOpenWindow(QStringLiteral("User Login")))
        return {};
    LoginDialog dialog(app, options, login, password);
    // The exec result is not used, because pressOk has already filled result.
    presenter().exec(dialog);
    return dialog.result;
}

// Tells the operator the password is due and, on OK, opens Change User Password. This is a plain
// dialog, so Escape still closes it without any change.
void runPasswordChangeRequired(int app)
{
    if (!mayOpenWindow(QStringLiteral("Password Change Required")))
        return;
    const QString g = QStringLiteral("PasswordChangeRequired");
    QDialog dialog;
    dialog.setObjectName(g);
    dialog.setWindowTitle(translate(g, QStringLiteral("Password Change Required"), QStringLiteral("Caption")));
    auto* layout = new QVBoxLayout(&dialog);
    for (const auto& [text, key] : {std::pair{"It has been 30 days (or more) since your last password change.", "?String1"},
                                   std::pair{"It is necessary for you to change your password now.", "?String2"},
                                   std::pair{"Click on OK to change your password.", "?String3"}})
        layout->addWidget(new QLabel(translate(g, QLatin1String(text), QLatin1String(key)), &dialog));
    auto* ok = button(&dialog, "ok", translate(g, QStringLiteral("&Ok"), QStringLiteral("?Ok")));
    layout->addWidget(ok, 0, Qt::AlignRight);
    // The change window runs nested inside this one. The notice closes whether or not the password
    // was changed.
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&dialog, app] {
        runChangePassword(app);
        dialog.accept();
    });
    prepareWindow(dialog);
    presenter().exec(dialog);
}

void runChangePassword(int app)
{
    if (!mayOpenWindow(QStringLiteral("Change User Password")))
        return;
    {
        Guard guard(libraryLock());
        // With full audit on, the opening of the window is logged under the lock; this records the
        // attempt, not a change.
        if (state().auditFull)
            writeAudit(0, 5, QStringLiteral("ds_ChangePassword"));
    }
    ChangePasswordDialog dialog(app);
    // The dialog's outcome is not reported to the caller.
    presenter().exec(dialog);
}

int runChangeLogin(int app)
{
    // A result of 1, meaning not changed, is also given when no window may open.
    if (!mayOpenWindow(QStringLiteral("Change User Login")))
        return 1;
    ChangeLoginDialog dialog(app);
    // Accepted only follows enterLogin, so 0 means another operator is now logged in.
    return presenter().exec(dialog) == QDialog::Accepted ? 0 : 1;
}

void runLockScreen(int app)
{
    if (!mayOpenWindow(QStringLiteral("User Screen Lock")))
        return;
    // A borderless black window hides whatever the operator left on the screen; the lock
    // window sits over it and is the only way back.
    QWidget cover(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    cover.setObjectName(QStringLiteral("Locked"));
    cover.setWindowTitle(translate(QStringLiteral("ds_LockScreen"), QStringLiteral("Locked"), QStringLiteral("?Locked")));
    QPalette black = cover.palette();
    black.setColor(QPalette::Window, Qt::black);
    cover.setPalette(black);
    cover.setAutoFillBackground(true);
    // Only the primary screen is covered. Without a primary screen the cover keeps its default
    // geometry.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        cover.setGeometry(screen->geometry());
    // The cover shows before the lock window and is hidden only after exec returns, which takes
    // the right password.
    cover.show();
    LockDialog dialog(app);
    presenter().exec(dialog);
    cover.hide();
}

}  // namespace hal::security
