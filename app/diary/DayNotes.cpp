/*
 * Keeps the note and fully-booked mark of one day from the day-note table, keyed by day number.
 * `load` must run first: it finds or inserts the day's record and caches its fields, and `save`
 * compares against that cache.
 */
#include "diary/DayNotes.h"

#include "data/DiaryData.h"
#include "tables/Tables.h"

namespace hal::app {

void DayNotes::load(int day)
{
    data::FILEMANAGER& notes = m_data.access(dayNoteTable());
    store::Record& r = notes.rec();
    r.clear();
    r.setNum(DAY::Date, day);
    // Any result other than Benign counts as no record. The record is cleared again so the
    // inserted one holds nothing but the date.
    if (notes.fetch(DAY::ByDate) != Level::Benign) {
        r.clear();
        r.setNum(DAY::Date, day);
        notes.insert();
    }
    m_day = day;
    m_note = r.text(DAY::Note);
    m_fullyBooked = r.num(DAY::FullyBooked) != 0;
}

bool DayNotes::save(const QString& note, bool fullyBooked)
{
    // A zero day means nothing was loaded yet, so there is nothing to write to.
    if (m_day == 0 || (note == m_note && fullyBooked == m_fullyBooked))
        return true;
    data::FILEMANAGER& notes = m_data.access(dayNoteTable());
    store::Record& r = notes.rec();
    r.clear();
    r.setNum(DAY::Date, m_day);
    const bool found = notes.fetch(DAY::ByDate) == Level::Benign;
    if (!found) {
        r.clear();
        r.setNum(DAY::Date, m_day);
    }
    r.setText(DAY::Note, note);
    r.setNum(DAY::FullyBooked, fullyBooked ? 1 : 0);
    if ((found ? notes.update() : notes.insert()) != Level::Benign)
        return false;
    // The cache moves on only after a successful write, so refused values still differ from it and
    // are written again next time.
    m_note = note;
    m_fullyBooked = fullyBooked;
    return true;
}

}  // namespace hal::app
