#pragma once
// The note and fully-booked mark of the day the main window shows (DAYNOTE). Loading a day
// gives it its record when it has none, so its note can always be rewritten in place; saving
// writes only what differs from what was loaded or last saved.
#include <QString>

namespace hal::app {

class DiaryData;

class DayNotes {
public:
    explicit DayNotes(DiaryData& data) : m_data(data) {}

    // Reads (or creates) the record of `day`.
    void load(int day);
    // Stores the note and mark of the loaded day when they changed; false when the store
    // refused them (they are offered again on the next save).
    bool save(const QString& note, bool fullyBooked);

    int day() const { return m_day; }  // 0 before the first load
    const QString& note() const { return m_note; }
    bool fullyBooked() const { return m_fullyBooked; }

private:
    DiaryData& m_data;
    int m_day = 0;
    QString m_note;
    bool m_fullyBooked = false;
};

}  // namespace hal::app
