/*
 * Generic list window for trucks, staff and the crew picker, driven entirely by a
 * ResourceListLayout. The constructor opens the table and binds LOC:IncludeArchived to the Show
 * Hidden box. It installs the single sort order and the columns, then sets a row formatter that
 * greys hidden rows, marks crew and formats dates. When the layout has a booking key, the
 * formatter also fills each row's tip through nextBookings, reading the aliasDiary2 table that
 * stays open for the window's life.
 */
#include "resources/ResourceList.h"

#include "data/DiaryData.h"
#include "data/View.h"
#include "diary/ClashChecks.h"
#include "store/DayNumbers.h"
#include "tables/Tables.h"

#include <QCheckBox>
#include <QDate>
#include <limits>
#include <QVBoxLayout>

namespace hal::app {

QString ResourceList::crewMark() { return QStringLiteral("\u2714"); }

ResourceList::ResourceList(DiaryData& data, const ResourceListLayout& layout, QWidget* parent)
    : detail::ResourceListSource(data.access(*layout.def)),
      ui::ListWindow(layout.procedure, m_listSource, parent),
      m_data(data),
      m_layout(layout)
{
    m_listSource.file().open();
    setWindowTitle(layout.title);
    // The layout's filter text names LOC:IncludeArchived, so binding it to m_includeArchived lets
    // the box change what the filter admits.
    m_listSource.variables().bind(QStringLiteral("LOC:IncludeArchived"), &m_includeArchived);
    if (layout.archivedField >= 0) {
        m_showHidden = new QCheckBox(QStringLiteral("Show Hidden (grey)"), this);
        m_showHidden->setObjectName(QStringLiteral("?LOC:INCLUDEARCHIVED"));
        // The box is placed at index 2 of the window's vertical layout.
        static_cast<QVBoxLayout*>(this->layout())->insertWidget(2, m_showHidden);
        connect(m_showHidden, &QCheckBox::toggled, this, [this](bool on) {
            m_includeArchived = on ? 1 : 0;
            // The filter takes effect only when the list is read again, so each toggle rereads
            // from the top.
            reread();
        });
    }
    accessItem = layout.rightsItem;
    if (!accessItem.isEmpty())
        rightsList = QStringLiteral("Access|Change|View") + QString(29, QLatin1Char('|'));  // 32 entries
    addSortOrder({layout.tab, layout.key, 0, layout.filter, {}});
    QStringList names;
    for (int f : layout.fields)
        names << layout.def->fields[size_t(f)].name;
    pane().setColumns(layout.headers, names);
    pane().model().setShading(true);
    list().formatRow = [this](ui::ListRow& row, int) {
        const store::Record& r = m_listSource.rec();
        // A row counts as hidden only when the layout has an archived field and that field is
        // non-zero.
        const bool hidden = m_layout.archivedField >= 0 && r.num(m_layout.archivedField) != 0;
        row.values.clear();
        for (int f : m_layout.fields) {
            // Crew fields show the mark for any non-zero value, and date fields show blank for
            // zero or negative days. All other fields show their text trimmed.
            if (f == m_layout.crewField)
                row.values << (r.num(f) != 0 ? crewMark() : QString());
            else if (m_layout.def->fields[size_t(f)].type == store::FieldType::Date)
                row.values << (r.num(f) > 0 ? shortDateText(int(r.num(f))) : QString());
            else
                row.values << r.asText(f).trimmed();
        }
        ui::CellColours colours;
        if (hidden)
            colours.foreground = kHiddenColour;
        // Every column gets the same colours, so a hidden row is grey across its whole width.
        row.colours.assign(m_layout.fields.size(), colours);
        // The first field listed is taken as the name that the booking key starts with.
        if (m_layout.bookingKey >= 0)
            row.toolTip = nextBookings(r.text(m_layout.fields.front()), store::dayNumber(QDate::currentDate()));
    };
    // The diary alias is opened here for the window's life, and the destructor closes it under the
    // same condition.
    if (layout.bookingKey >= 0)
        m_data.access(aliasDiary2Table()).open();
}

ResourceList::~ResourceList()
{
    if (m_layout.bookingKey >= 0)
        m_data.access(aliasDiary2Table()).close();
    m_listSource.view().close();
    m_listSource.file().close();
}

QString ResourceList::nextBookings(const QString& name, int today, int count)
{
    // Only the rows on the page ask, each through the key that starts with its name, so the
    // cost follows the page and never the size of the diary.
    data::FILEMANAGER& diary = m_data.access(aliasDiary2Table());
    data::View view(diary);
    view.setOrder(m_layout.bookingKey);
    // The name is fixed as the first component, and the days run from today up to the largest
    // 32-bit value, so every booking from today onward qualifies; for example, today 1000 covers
    // 1000 and every later day.
    view.setRange({data::RangeValue::literal(name)}, data::RangeValue::literal(QString::number(today)),
                  data::RangeValue::literal(QString::number(std::numeric_limits<qint32>::max())));
    QStringList lines;
    if (view.open() == Level::Benign) {
        // Stops after `count` lines (three by default) or when the view runs out of rows.
        while (lines.size() < count && view.next() == store::Ok) {
            const store::Record& r = diary.rec();
            lines << shortDateText(int(r.num(DIA::Date))) + QStringLiteral("  ") + r.text(DIA::CustomerName).trimmed();
        }
        view.close();
    }
    return lines.isEmpty() ? QStringLiteral("No bookings from today") : lines.join(QLatin1Char('\n'));
}

void ResourceList::reread()
{
    list().resetFromList();
    pane().showPage();
}

}  // namespace hal::app
