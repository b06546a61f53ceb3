/*
 * Feeds a report's record loop from a data-layer view. start() opens the view if needed, builds a
 * step object over the first and last values of the free key component, then rewinds. next()
 * advances the view, and progress() places the current record's free value between those limits.
 * readAhead() turns the store's quick scan on, and finish() turns it off and closes a view that
 * start() opened.
 */
#include "report/ViewRecordSource.h"

#include <algorithm>

namespace hal::report {

ViewRecordSource::ViewRecordSource(data::View& view) : m_view(view) {}

ViewRecordSource::~ViewRecordSource() { finish(); }

// The free field is the component of the order key just after the parts the range fixes: with key
// parts (customer, date, number) and one fixed part it is date. It gives -1 when the order is not
// one of the table's keys or the range fixes every part.
int ViewRecordSource::freeField() const
{
    const store::TableDef& d = m_view.file().def();
    const int key = m_view.order();
    if (key < 0 || key >= int(d.keys.size()))
        return -1;
    // The components the range holds to one value each come first; the next one moves.
    const auto& parts = d.keys[size_t(key)].parts;
    const size_t fixed = size_t(m_view.fixedRangeParts());
    return fixed < parts.size() ? parts[fixed].field : -1;
}

QVariant ViewRecordSource::freeValue() const
{
    const int field = freeField();
    if (field < 0)
        return {};
    // Reads the table's current record, so the value follows the view's last next().
    const store::Record& rec = m_view.file().table().rec();
    if (m_view.file().def().fields[size_t(field)].isText())
        return rec.text(field);
    return rec.num(field);
}

int ViewRecordSource::start()
{
    m_code = store::Ok;
    if (!m_view.isOpen()) {
        if (m_view.open() == Level::Fatal)
            return m_code = store::NotOpen;
        m_openedHere = true;
    }
    // open() may return below Fatal and still leave the view closed, hence the second test.
    if (!m_view.isOpen())
        return m_code = store::NotOpen;
    m_step.reset();
    const int field = freeField();
    if (field >= 0) {
        const store::TableDef& d = m_view.file().def();
        const store::KeyDef& key = d.keys[size_t(m_view.order())];
        bool descending = false;
        for (const store::KeyPart& p : key.parts)
            if (p.field == field)
                descending = p.descending;
        if (d.fields[size_t(field)].isText())
            m_step = std::make_unique<ui::TextStep>(ui::TextStep::Letters | ui::TextStep::Digits, key.caseSensitive, descending);
        else
            m_step = std::make_unique<ui::LinearStep>(descending);
        // first and last stay null when the view has no records.
        QVariant first, last;
        m_view.reset();
        if (m_view.next() == store::Ok)
            first = freeValue();
        m_view.reset();
        if (m_view.previous() == store::Ok)
            last = freeValue();
        m_step->setLimits(first, last);
    }
    // Rewound so that the caller's first next() gives the first record and not the one after the
    // last read.
    m_view.reset();
    return store::Ok;
}

int ViewRecordSource::next() { return m_code = m_view.next(); }

int ViewRecordSource::progress() const
{
    if (!m_step)
        return 0;
    return std::clamp(m_step->position(freeValue()), 0, 100);
}

void ViewRecordSource::readAhead(int)
{
    // The store reads ahead in batches of its own size once quick scan is on.
    if (!m_quickScan && m_view.file().isOpened()) {
        m_view.file().table().send(QStringLiteral("QUICKSCAN=on"));
        m_quickScan = true;
    }
}

// The flags make repeated calls, including the destructor's, do nothing more.
void ViewRecordSource::finish()
{
    if (m_quickScan) {
        if (m_view.file().isOpened())
            m_view.file().table().send(QStringLiteral("QUICKSCAN=off"));
        m_quickScan = false;
    }
    if (m_openedHere) {
        m_view.close();
        m_openedHere = false;
    }
}

}  // namespace hal::report
