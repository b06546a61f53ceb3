#pragma once
// Builds a week of the week view: seven key-range reads of DIARY, one per day in depot-time
// order, into seven weekday lists, then the WeekView work table with one row per line number
// (row r holds the r-th job of each day). WeekView is a memory table private to the thread, so
// two windows on two threads, or two workstations, never see each other's week.
#include <QString>
#include <array>
#include <vector>

namespace hal::app {

class DiaryData;

// One job of a weekday list.
struct WeekEntry {
    int id = 0;  // DIA:DiaryID
    QString type;
    QString lineA;   // customer name on one line
    QString lineB;   // loading address on one line
    QString lineB2;  // unloading address on one line
    QString lineC;   // summary line
};

class WeekBuilder {
public:
    explicit WeekBuilder(DiaryData& data);
    ~WeekBuilder();
    WeekBuilder(const WeekBuilder&) = delete;
    WeekBuilder& operator=(const WeekBuilder&) = delete;

    // Opens DIARY and WeekView on this thread; false when either cannot be opened (reported).
    bool open();
    bool isOpen() const { return m_open; }

    // Builds the week holding `day`: the lists and WeekView afresh. False when a read or a
    // write failed (reported); what was built up to then stays.
    bool build(int day);

    int monday() const { return m_base + 1; }
    int base() const { return m_base; }  // the Sunday before the Monday: day n is base + n
    // Weekday lists, Monday first.
    const std::array<std::vector<WeekEntry>, 7>& days() const { return m_days; }
    int rows() const { return m_rows; }  // WeekView rows of the last build

private:
    bool readDay(int n);
    bool fillWorkTable();

    DiaryData& m_data;
    bool m_open = false;
    int m_base = 0;
    int m_readDay = 0;  // LOC:Day, the range of the reads
    int m_rows = 0;
    std::array<std::vector<WeekEntry>, 7> m_days;
};

}  // namespace hal::app
