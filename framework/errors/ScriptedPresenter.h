#pragma once
// Test presenter: every message and modal window must have been scripted in order. Anything
// unexpected is recorded as a failure (and answered with Cancel / Rejected) so the test can
// report it instead of hanging.
#include "errors/Presenter.h"

#include <QDialog>
#include <deque>
#include <functional>
#include <vector>

namespace hal {

class ScriptedPresenter : public Presenter {
public:
    struct Shown {
        Message message;
        int answer = 0;
    };

    // The next message must have a title containing `titlePart` (empty: any title); it is
    // answered with `answer`.
    ScriptedPresenter& expectMessage(const QString& titlePart, int answer);
    // The next modal window must have the objectName or windowTitle `name` (empty: any); the
    // handler fills it in, presses its buttons and returns the window's result.
    ScriptedPresenter& expectDialog(const QString& name, std::function<int(QDialog&)> handler);
    // The next picker returns `answer` (empty: cancelled).
    ScriptedPresenter& expectFolder(const QString& answer);
    ScriptedPresenter& expectOpenFile(const QString& answer);
    ScriptedPresenter& expectSaveFile(const QString& answer);

    int message(const Message& message) override;
    int exec(QDialog& dialog) override;
    QString chooseFolder(QWidget*, const QString& caption, const QString&) override;
    QString openFileName(QWidget*, const QString& caption, const QString&, const QString&) override;
    QString saveFileName(QWidget*, const QString& caption, const QString&, const QString&) override;

    const std::vector<Shown>& shown() const { return m_shown; }
    const QStringList& failures() const { return m_failures; }
    bool scriptDone() const { return m_steps.empty(); }
    // Failures plus any step left unused, as one text ("" when all is well).
    QString problems() const;

private:
    enum class Kind { Message, Dialog, Folder, OpenFile, SaveFile };
    struct Step {
        Kind kind;
        QString match;
        int answer = 0;
        std::function<int(QDialog&)> handler;
        QString text;
    };
    bool take(Kind kind, const QString& what, Step& step);

    std::deque<Step> m_steps;
    std::vector<Shown> m_shown;
    QStringList m_failures;
};

}  // namespace hal
