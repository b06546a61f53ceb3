/*
 * Replays a script of expected user-interface calls for tests. The expect* builders append Steps
 * to a queue and return the presenter so calls can be chained; each Presenter override then takes
 * the front step through take, which requires the step's kind to match the call. Any mismatch or
 * unexpected call goes into m_failures and is answered as if cancelled. Every message is logged in
 * m_shown with its answer, and problems() adds the steps still left once the test has run.
 */
#include "errors/ScriptedPresenter.h"

namespace hal {

ScriptedPresenter& ScriptedPresenter::expectMessage(const QString& titlePart, int answer)
{
    m_steps.push_back({Kind::Message, titlePart, answer, {}, {}});
    return *this;
}

ScriptedPresenter& ScriptedPresenter::expectDialog(const QString& name,
                                                   std::function<int(QDialog&)> handler)
{
    m_steps.push_back({Kind::Dialog, name, 0, std::move(handler), {}});
    return *this;
}

ScriptedPresenter& ScriptedPresenter::expectFolder(const QString& answer)
{
    m_steps.push_back({Kind::Folder, {}, 0, {}, answer});
    return *this;
}

ScriptedPresenter& ScriptedPresenter::expectOpenFile(const QString& answer)
{
    m_steps.push_back({Kind::OpenFile, {}, 0, {}, answer});
    return *this;
}

ScriptedPresenter& ScriptedPresenter::expectSaveFile(const QString& answer)
{
    m_steps.push_back({Kind::SaveFile, {}, 0, {}, answer});
    return *this;
}

// A front step of another kind stays queued, so one stray call records a single failure and later
// calls of the right kind still meet their scripted steps in order.
bool ScriptedPresenter::take(Kind kind, const QString& what, Step& step)
{
    if (m_steps.empty() || m_steps.front().kind != kind) {
        m_failures << QStringLiteral("unexpected: %1").arg(what);
        return false;
    }
    step = std::move(m_steps.front());
    m_steps.pop_front();
    return true;
}

int ScriptedPresenter::message(const Message& m)
{
    Step step;
    const QString what = QStringLiteral("message \"%1\": %2").arg(m.title, m.text);
    // Fallback answer for unscripted or mismatched messages: Cancel if offered, else No, else Ok;
    // a message offering Yes and No therefore gets No.
    int answer = (m.buttons & ButtonCancel) ? ButtonCancel : (m.buttons & ButtonNo) ? ButtonNo : ButtonOk;
    if (take(Kind::Message, what, step)) {
        // The step is consumed even when its title or answer does not fit; the scripted answer
        // must share a bit with the offered buttons, otherwise the fallback stands.
        if (!step.match.isEmpty() && !m.title.contains(step.match, Qt::CaseInsensitive))
            m_failures << QStringLiteral("expected a message titled \"%1\", got %2").arg(step.match, what);
        else if (!(m.buttons & step.answer))
            m_failures << QStringLiteral("scripted answer %1 is not offered by %2").arg(step.answer).arg(what);
        else
            answer = step.answer;
    }
    // Logged for every call, scripted or not, with the answer actually returned.
    m_shown.push_back({m, answer});
    return answer;
}

int ScriptedPresenter::exec(QDialog& dialog)
{
    Step step;
    const QString what = QStringLiteral("window \"%1\" (%2)").arg(dialog.windowTitle(), dialog.objectName());
    if (!take(Kind::Dialog, what, step))
        return QDialog::Rejected;
    // Unlike message titles, window names must match exactly, case included.
    if (!step.match.isEmpty() && step.match != dialog.objectName() && step.match != dialog.windowTitle()) {
        m_failures << QStringLiteral("expected window \"%1\", got %2").arg(step.match, what);
        return QDialog::Rejected;
    }
    // The window is shown (not exec'd) so that its widgets have their real geometry and state.
    dialog.setModal(false);
    dialog.show();
    // A step with no handler rejects; the window is hidden afterwards if the handler left it open,
    // so it does not linger into later steps.
    const int result = step.handler ? step.handler(dialog) : QDialog::Rejected;
    if (dialog.isVisible())
        dialog.hide();
    return result;
}

QString ScriptedPresenter::chooseFolder(QWidget*, const QString& caption, const QString&)
{
    Step step;
    // On a mismatch the empty string is returned, the same value a scripted cancel gives.
    return take(Kind::Folder, QStringLiteral("folder picker \"%1\"").arg(caption), step) ? step.text : QString();
}

QString ScriptedPresenter::openFileName(QWidget*, const QString& caption, const QString&, const QString&)
{
    Step step;
    return take(Kind::OpenFile, QStringLiteral("open-file picker \"%1\"").arg(caption), step) ? step.text
                                                                                            : QString();
}

QString ScriptedPresenter::saveFileName(QWidget*, const QString& caption, const QString&, const QString&)
{
    Step step;
    return take(Kind::SaveFile, QStringLiteral("save-file picker \"%1\"").arg(caption), step) ? step.text
                                                                                            : QString();
}

QString ScriptedPresenter::problems() const
{
    QStringList all = m_failures;
    if (!m_steps.empty())
        all << QStringLiteral("%1 scripted step(s) never used").arg(m_steps.size());
    return all.join(QLatin1Char('\n'));
}

}  // namespace hal
