/*
 * Asks for the export file and a start and end date. `ask` copies the values back only when the
 * dialog is accepted. Range buttons and proposed dates are worked out from the day the main window
 * shows through `carriedDate`, which lets months and days run past their ends. The end date is
 * pulled up to the start whenever the start is left, calendar-picked, or the dialog is confirmed,
 * so an accepted range never ends before it starts.
 */
#include "diarylist/ExportRangeDialog.h"

#include "diary/CalendarPlacement.h"
#include "errors/Presenter.h"
#include "platform/Paths.h"
#include "store/DayNumbers.h"
#include "ui/DateCalendar.h"

#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace hal::app {

namespace {
const QDate kNoDate(1800, 12, 28);  // day 0, shown blank

void splitDay(int day, int& year, int& month, int& dayOfMonth)
{
    store::dateOfDay(day).getDate(&year, &month, &dayOfMonth);
}
}  // namespace

int carriedDate(int year, int month, int day)
{
    // Months overflow into years before the day is added, and the day may overflow as well. For
    // example, (2026, 13, 0) gives months = 2026*12+12, that is January 2027, and day 0 lands on
    // 31 December 2026.
    const int months = year * 12 + (month - 1);
    // Floor division for negative month counts. For months = -1, y = -12/12 = -1 and m = -1 + 12 +
    // 1 = 12.
    const int y = months >= 0 ? months / 12 : (months - 11) / 12;
    const int m = months - y * 12 + 1;
    return store::dayNumber(QDate(y, m, 1)) + day - 1;
}

QString ExportRangeDialog::defaultFileName()
{
    return platform::toLocalPath(QDir::current().absoluteFilePath(QStringLiteral("Hallorant.CSV")));
}

ExportRangeDialog::ExportRangeDialog(const QString& fileName, int from, int to, int today, QWidget* parent)
    : QDialog(parent), m_today(today)
{
    setObjectName(QStringLiteral("ExportRange"));
    setWindowTitle(QStringLiteral("Select a Driver & Date Range"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    auto makeButton = [this](const QString& text, const QString& name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        // No auto-default, so Enter in a field reaches only OK, not the focused range or browse
        // button.
        b->setAutoDefault(false);
        return b;
    };
    auto makeDate = [this](const QString& name) {
        auto* d = new QDateEdit(this);
        d->setObjectName(name);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setMinimumDate(kNoDate);
        // `QDateEdit` shows the special text when its date equals the minimum, so `kNoDate`
        // appears blank.
        d->setSpecialValueText(QStringLiteral(" "));  // no date
        return d;
    };
    grid->addWidget(new QLabel(QStringLiteral("Filename:"), this), 0, 0);
    m_file = new QLineEdit(this);
    m_file->setObjectName(QStringLiteral("?GLO:ExportFileName"));
    m_file->setMaxLength(255);
    grid->addWidget(m_file, 0, 1, 1, 3);
    QPushButton* browseButton = makeButton(QStringLiteral("..."), QStringLiteral("Browse"));
    grid->addWidget(browseButton, 0, 4);
    grid->addWidget(new QLabel(QStringLiteral("Start:"), this), 1, 0);
    m_start = makeDate(QStringLiteral("?LOC:FromDate"));
    grid->addWidget(m_start, 1, 1);
    QPushButton* startCalendar = makeButton(QStringLiteral("..."), QStringLiteral("StartCalendar"));
    grid->addWidget(startCalendar, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("End:"), this), 2, 0);
    m_end = makeDate(QStringLiteral("?LOC:ToDate"));
    grid->addWidget(m_end, 2, 1);
    QPushButton* endCalendar = makeButton(QStringLiteral("..."), QStringLiteral("EndCalendar"));
    grid->addWidget(endCalendar, 2, 2);
    layout->addLayout(grid);

    // The range buttons, from the day the main window shows.
    auto* ranges = new QHBoxLayout;
    int y = 0, m = 0, d = 0;
    splitDay(today, y, m, d);
    // Each range is worked out once, from `today`. From 15 Mar 2026, Last Month runs from 16 Feb
    // to 15 Mar, and Next Year runs from 15 Mar 2026 to 14 Mar 2027.
    const struct {
        const char* caption;
        const char* name;
        int from;
        int to;
    } choices[] = {
        {"All Dates", "AllDates", store::dayNumber(QDate(2000, 1, 1)), store::dayNumber(QDate(2099, 12, 31))},
        {"Last Year", "LastYear", carriedDate(y - 1, m, d + 1), today},
        {"Next Year", "NextYear", today, carriedDate(y + 1, m, d - 1)},
        {"Last Month", "LastMonth", carriedDate(y, m - 1, d + 1), today},
        {"Next Month", "NextMonth", today, carriedDate(y, m + 1, d - 1)},
    };
    for (const auto& c : choices) {
        QPushButton* b = makeButton(QString::fromLatin1(c.caption), QString::fromLatin1(c.name));
        ranges->addWidget(b);
        // Both ends are copied into the lambda, so each button always sets the range it was built
        // with.
        connect(b, &QPushButton::clicked, this, [this, from = c.from, to = c.to] {
            setFromDate(from);
            setToDate(to);
        });
    }
    layout->addLayout(ranges);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* cancel = makeButton(QStringLiteral("Cancel"), QStringLiteral("Cancel"));
    QPushButton* ok = makeButton(QStringLiteral("&OK"), QStringLiteral("OK"));
    ok->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    layout->addLayout(buttons);

    // Proposed values: the range ends on the day shown and starts a month before it.
    if (to == 0)
        to = today;
    if (from == 0) {
        splitDay(to, y, m, d);
        // The proposed start is a month before the end, plus a day: an end of 15 Mar gives a start
        // of 16 Feb.
        from = carriedDate(y, m - 1, d + 1);
    }
    m_file->setText(fileName.trimmed().isEmpty() ? defaultFileName() : fileName);
    setFromDate(from);
    setToDate(to);

    connect(browseButton, &QPushButton::clicked, this, [this] { browse(); });
    connect(startCalendar, &QPushButton::clicked, this,
            [this] { pickDate(m_start, QStringLiteral("Select Start Date")); });
    connect(endCalendar, &QPushButton::clicked, this, [this] { pickDate(m_end, QStringLiteral("Select End Date")); });
    connect(m_start, &QDateEdit::editingFinished, this, [this] { startLeft(); });
    // Running `startLeft` before `accept` ensures the accepted range never ends before it starts.
    connect(ok, &QPushButton::clicked, this, [this] {
        startLeft();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool ExportRangeDialog::ask(QString& fileName, int& from, int& to, int today, QWidget* parent)
{
    ExportRangeDialog dialog(fileName, from, to, today, parent);
    // On Cancel or a closed window, the caller's values stay as they were.
    if (presenter().exec(dialog) != QDialog::Accepted)
        return false;
    fileName = dialog.fileName();
    from = dialog.fromDate();
    to = dialog.toDate();
    return true;
}

QPushButton* ExportRangeDialog::button(const QString& objectName) const { return findChild<QPushButton*>(objectName); }

QString ExportRangeDialog::fileName() const { return m_file->text().trimmed(); }
int ExportRangeDialog::fromDate() const { return store::dayNumber(m_start->date()); }
int ExportRangeDialog::toDate() const { return store::dayNumber(m_end->date()); }
void ExportRangeDialog::setFromDate(int day) { m_start->setDate(day > 0 ? store::dateOfDay(day) : kNoDate); }
void ExportRangeDialog::setToDate(int day) { m_end->setDate(day > 0 ? store::dateOfDay(day) : kNoDate); }

void ExportRangeDialog::startLeft()
{
    // Only the end moves; the start the user chose is kept.
    if (toDate() < fromDate())
        setToDate(fromDate());
}

void ExportRangeDialog::browse()
{
    const QString chosen = presenter().saveFileName(this, QStringLiteral("Destination Folder"), fileName(),
                                                    QStringLiteral("CSV Files (*.csv)"));
    // An empty choice means the file dialog was cancelled, and the typed name stays.
    if (!chosen.isEmpty())
        m_file->setText(platform::toLocalPath(QFileInfo(chosen).absoluteFilePath()));
}

void ExportRangeDialog::pickDate(QDateEdit* box, const QString& title)
{
    ui::DateCalendar calendar(store::dayNumber(box->date()), this);
    calendar.setWindowTitle(title);
    placeCalendar(calendar, *this);
    if (presenter().exec(calendar) == QDialog::Accepted) {
        box->setDate(store::dateOfDay(calendar.selectedDay()));
        // A start picked from the calendar raises the end exactly as leaving the start box does.
        if (box == m_start)
            startLeft();
    }
}

}  // namespace hal::app
