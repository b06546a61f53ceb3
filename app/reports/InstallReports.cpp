/*
 * Gives the main window its print hooks and its Reports menu entries, each of which calls a sheet
 * function with the window as parent. It also registers, once only, a setup step that gives job
 * forms their own job-sheet hook. The lambdas hold the window and the data by reference, so both
 * must outlive the window's actions.
 */
#include "reports/InstallReports.h"

#include "diary/BrowseDIARY.h"
#include "jobform/UpdateDIARY.h"
#include "reports/AbsenceReport.h"
#include "reports/DaySheet.h"
#include "reports/JobSheet.h"
#include "reports/WarehouseSheet.h"
#include "ui/Requests.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <utility>

namespace hal::app {

namespace {
void installJobFormPrint(UpdateDIARY& form, DiaryData& data)
{
    // The sheet prints the job as stored: a job being added has nothing stored to print yet.
    if (ui::globalRequest() == ui::Request::Insert)
        return;
    form.printJob = [&data, &form](int diaryId) { printJobSheet(data, diaryId, &form); };
}
}  // namespace

void installReports(BrowseDIARY& window, DiaryData& data)
{
    window.printDay = [&window, &data] {
        printDaySheet(data, window.clashChecks(), window.storageOnlyBox()->isChecked(), &window);
    };
    window.printJob = [&window, &data](int diaryId) { printJobSheet(data, diaryId, &window); };
    window.printWarehouse = [&window, &data] { printWarehouseSheet(data, &window); };

    auto add = [&window](const QString& text, const QString& name, std::function<void()> act) {
        QAction* a = window.reportsMenu()->addAction(text);
        a->setObjectName(name);
        // Each action runs its handler with the window as context object, so the connection ends
        // when the window is destroyed.
        QObject::connect(a, &QAction::triggered, &window, std::move(act));
    };
    add(QStringLiteral("Print &Day"), QStringLiteral("PrintDayMenu"), [&window] { window.printDay(); });
    add(QStringLiteral("Print &Warehouse Sheet"), QStringLiteral("PrintWarehouseMenu"),
        [&window] { window.printWarehouse(); });
    add(QStringLiteral("Print &Absences"), QStringLiteral("PrintAbsencesMenu"),
        [&window, &data] { printAbsences(data, &window); });

    // std::exchange returns the old flag and sets it, so addSetup runs on the first call only and
    // a second window adds no second job-form step.
    static bool formSetUp = false;
    if (!std::exchange(formSetUp, true))
        UpdateDIARY::addSetup(&installJobFormPrint);
}

}  // namespace hal::app
