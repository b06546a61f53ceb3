/*
 * Builds one week of the week view in two passes. `build` opens DIARY and WeekView once and keeps
 * both open until the builder is destroyed. It then reads each of the seven days into a weekday
 * list through a view ordered by date and time and ranged on `m_readDay`, and finally rewrites
 * WeekView with one row per line number. PartialReads limits the reads to the block fields, and
 * only while the days are being read.
 */
#include "week/WeekBuilder.h"

#include "data/DiaryData.h"
#include "data/PartialReads.h"
#include "data/View.h"
#include "errors/StandardMessages.h"
#include "tables/Tables.h"
#include "week/WeekText.h"

#include <algorithm>

namespace hal::app {

namespace {
// What a block shows; the rest of a job-day is not read for the week.
const std::vector<int>& blockFields()
{
    // Built on the first call and shared by every later build.
    static const std::vector<int> fields = {
        DIA::DiaryID, DIA::Type,        DIA::CustomerName, DIA::LoadingAddress, DIA::UnloadingAddress, DIA::Volume,
        DIA::Storage, DIA::TruckRegNo1, DIA::TruckRegNo2,  DIA::TruckRegNo3,    DIA::CrewNumber};
    return fields;
}

}  // namespace

WeekBuilder::WeekBuilder(DiaryData& data) : m_data(data) {}

WeekBuilder::~WeekBuilder()
{
    // `m_open` is true only when both tables opened, because `open` closes DIARY again if WeekView
    // fails.
    if (m_open) {
        m_data.access(weekViewTable()).close();
        m_data.access(diaryTable()).close();
    }
}

bool WeekBuilder::open()
{
    if (m_open)
        return true;
    data::FILEMANAGER& diary = m_data.access(diaryTable());
    if (diary.open() != Level::Benign)
        return false;
    if (m_data.access(weekViewTable()).open() != Level::Benign) {
        diary.close();
        return false;
    }
    m_open = true;
    return true;
}

bool WeekBuilder::build(int day)
{
    if (!open())
        return false;
    // `m_base` is the day before Monday, so day n of the week is `m_base + n`. For example, a
    // Monday of 1000 gives a base of 999, and Sunday is 1006.
    m_base = mondayOf(day) - 1;
    for (auto& list : m_days)
        list.clear();
    m_rows = 0;
    data::FILEMANAGER& diary = m_data.access(diaryTable());
    bool ok = true;
    {
        // The inner scope ends the partial reads before `fillWorkTable` writes to WeekView.
        PartialReads partial(diary.table(), blockFields());
        // The loop stops at the first day that fails, so the later days stay empty.
        for (int n = 1; n <= 7 && ok; ++n)
            ok = readDay(n);
    }
    // WeekView is still filled after a failed read, so whatever was read up to that point is
    // shown.
    return fillWorkTable() && ok;
}

bool WeekBuilder::readDay(int n)
{
    data::FILEMANAGER& diary = m_data.access(diaryTable());
    data::View view(diary);
    view.variables().bind(QStringLiteral("LOC:Day"), &m_readDay);
    view.setOrder(DIA::ByDateTime);
    view.setRange({data::RangeValue::variable(QStringLiteral("LOC:Day"))});
    // This is set before `view.open` so that the bound range picks up this day.
    m_readDay = m_base + n;
    if (view.open() != Level::Benign)
        return false;
    std::vector<WeekEntry>& list = m_days[size_t(n - 1)];
    int rc;
    // Any code other than `Ok` ends the loop, and only `NoRecord` is the normal end of a day.
    while ((rc = view.next()) == store::Ok) {
        const store::Record& r = diary.rec();
        WeekEntry e;
        e.id = int(r.num(DIA::DiaryID));
        e.type = r.text(DIA::Type);
        e.lineA = flattenText(r.text(DIA::CustomerName));
        e.lineB = flattenText(r.text(DIA::LoadingAddress));
        e.lineB2 = flattenText(r.text(DIA::UnloadingAddress));
        e.lineC = weekSummary(r);
        list.push_back(std::move(e));
    }
    view.close();
    if (rc != store::NoRecord) {
        diary.raiseFromTable(msg::RetrievalError);
        return false;
    }
    return true;
}

bool WeekBuilder::fillWorkTable()
{
    data::FILEMANAGER& week = m_data.access(weekViewTable());
    // The table is emptied first so that no rows from the previously shown week remain.
    if (const int rc = week.table().emptyTable(); rc != store::Ok) {
        week.raiseFromTable(msg::DeleteError);
        return false;
    }
    size_t longest = 0;
    for (const auto& list : m_days)
        longest = std::max(longest, list.size());
    store::Record& rec = week.rec();
    // The longest day decides the row count. If Monday has 3 jobs and Tuesday has 5, there are 5
    // rows, and Monday's cells in rows 3 and 4 stay blank.
    for (size_t r = 0; r < longest; ++r) {
        // Clearing here stops a shorter day's cells from keeping the previous row's values.
        rec.clear();
        for (int n = 1; n <= 7; ++n) {
            const std::vector<WeekEntry>& list = m_days[size_t(n - 1)];
            if (r >= list.size())
                continue;
            const WeekEntry& e = list[r];
            rec.setNum(WKV::cellField(n, WKV::PartID), e.id);
            rec.setText(WKV::cellField(n, WKV::PartType), e.type);
            rec.setText(WKV::cellField(n, WKV::PartA), e.lineA);
            rec.setText(WKV::cellField(n, WKV::PartB), e.lineB);
            rec.setText(WKV::cellField(n, WKV::PartB2), e.lineB2);
            rec.setText(WKV::cellField(n, WKV::PartC), e.lineC);
        }
        if (week.insert() != Level::Benign)
            return false;
        // Counts only the rows that were inserted; a failed insert returns before this line.
        ++m_rows;
    }
    return true;
}

}  // namespace hal::app
