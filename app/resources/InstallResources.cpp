/*
 * Wires the resource windows into the main diary window and the job form. installResources sets
 * the absence form hook and adds three Data menu actions. After any of those lists closes, the
 * action re-reads the day. It also registers, once per process, a setup step that gives each job
 * form a crew picker and a drop-list editor for trucks and drivers.
 */
#include "resources/InstallResources.h"

#include "diary/BrowseDIARY.h"
#include "jobform/UpdateDIARY.h"
#include "resources/BrowseABSENCE.h"
#include "resources/BrowseDRIVER.h"
#include "resources/BrowseTRUCK.h"
#include "resources/SelectALIAS_DRIVER.h"
#include "resources/UpdateABSENCE.h"
#include "resources/UpdateDRIVER.h"
#include "resources/UpdateTRUCK.h"

#include <QAction>
#include <QMenu>
#include <utility>

namespace hal::app {

void installJobFormResources(UpdateDIARY& form, DiaryData& data)
{
    form.pickCrewMember = [&data, &form] { return SelectALIAS_DRIVER::pick(data, &form); };
    // `truck` chooses the truck layout, and otherwise the driver layout is used. The result is the
    // name addOrAmend stored, or empty when nothing was stored.
    form.editResource = [&data, &form](bool truck, const QString& current) {
        return addOrAmend(data, truck ? UpdateTRUCK::layout() : UpdateDRIVER::layout(), current, &form);
    };
}

void installResources(BrowseDIARY& window, DiaryData& data)
{
    window.absenceForm = [&window, &data](ui::Request) { return UpdateABSENCE::call(data, &window); };
    // Each list can change names, hide people and add absences: the day and its clash marks
    // are read again afterwards.
    auto add = [&window, &data](const QString& text, const QString& name, ui::Response (*open)(DiaryData&, QWidget*)) {
        QAction* a = window.dataMenu()->addAction(text);
        a->setObjectName(name);
        QObject::connect(a, &QAction::triggered, &window, [&window, &data, open] {
            // The list starts with no request pending, so a request left over from earlier work
            // does not carry into it.
            ui::globalRequest() = ui::Request::None;
            open(data, &window);
            window.setDate(window.date());
        });
    };
    add(QStringLiteral("&Absence List"), QStringLiteral("AbsenceList"), &BrowseABSENCE::call);
    add(QStringLiteral("&Trucks"), QStringLiteral("Trucks"), &BrowseTRUCK::call);
    add(QStringLiteral("&Drivers"), QStringLiteral("Drivers"), &BrowseDRIVER::call);

    static bool formSetUp = false;
    // std::exchange returns the old flag and sets it to true, so the job-form setup is registered
    // only once however many times installResources runs.
    if (!std::exchange(formSetUp, true))
        UpdateDIARY::addSetup(&installJobFormResources);
    // Only a window that is already built has its rights applied again here.
    if (window.built())
        window.applyRights();
}

}  // namespace hal::app
