#include "resources/SelectALIAS_DRIVER.h"

#include "tables/Tables.h"

#include <QPushButton>

namespace hal::app {

SelectALIAS_DRIVER::SelectALIAS_DRIVER(DiaryData& data, QWidget* parent) : ResourceList(data, layout(), parent)
{
    // A picker only: no forms behind it.
    button(ui::Request::View)->hide();
}

const ResourceListLayout& SelectALIAS_DRIVER::layout()
{
    // Its own alias, so picking a crew name moves no buffer the job form's lists read from.
    static const ResourceListLayout l{
        QStringLiteral("SelectALIAS_DRIVER"),
        QStringLiteral("Select from Drivers"),
        &aliasDriverTable(),
        DRI::ByDriver,
        QStringLiteral("ByDriver"),
        QStringLiteral("(A_DRI:Archived=0)"),
        -1,
        {QStringLiteral("Name"), QStringLiteral("Comment")},
        {DRI::Driver, DRI::Comment},
        -1,
        QString(),
    };
    return l;
}

QString SelectALIAS_DRIVER::pick(DiaryData& data, QWidget* parent)
{
    SelectALIAS_DRIVER window(data, parent);
    ui::globalRequest() = ui::Request::Select;
    if (window.run() != ui::Response::Completed)
        return {};
    return window.file().rec().text(DRI::Driver).trimmed();
}

}  // namespace hal::app
