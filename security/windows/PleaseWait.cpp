/*
 * Shows a non-modal progress window and lets the caller step its bar while it works. Without a
 * GUI, the window and bar stay null and advance does nothing.
 */
#include "windows/PleaseWait.h"

#include "core/HostGui.h"
#include "core/Messages.h"
#include "windows/Windows.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace hal::security {

PleaseWait::PleaseWait(int steps)
{
    if (!guiAvailable())
        return;
    const QString group = QStringLiteral("ds_PleaseWait");
    m_window = std::make_unique<QWidget>(nullptr, Qt::Dialog);
    m_window->setObjectName(QStringLiteral("PleaseWait"));
    m_window->setWindowTitle(translate(group, QStringLiteral("Please Wait"), QStringLiteral("?Caption")));
    auto* layout = new QVBoxLayout(m_window.get());
    layout->addWidget(
        new QLabel(translate(group, QStringLiteral("Please Wait"), QStringLiteral("?Text")), m_window.get()));
    m_bar = new QProgressBar(m_window.get());
    m_bar->setObjectName(QStringLiteral("progress"));
    // A negative count is clamped to 0. A 0..0 range makes QProgressBar show a busy indicator
    // instead of a fill.
    m_bar->setRange(0, qMax(0, steps));
    m_bar->setValue(0);
    layout->addWidget(m_bar);
    prepareWindow(*m_window);
    m_window->show();
    // Lets the window paint before the caller starts its blocking work.
    QCoreApplication::processEvents();
}

// Defined here, where QWidget is complete, so the unique_ptr can delete the window and, with it,
// the children it parents.
PleaseWait::~PleaseWait() = default;

void PleaseWait::advance(int steps)
{
    if (!m_bar || steps <= 0)
        return;
    // Clamps at the maximum: with maximum 10 and value 9, advance(3) gives 10. User input is held
    // back while the work runs.
    m_bar->setValue(qMin(m_bar->maximum(), m_bar->value() + steps));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace hal::security
