#pragma once
// Double bookings on one date: for every driver and truck, how many job slots (and, for a
// driver, absences) use it. The job form asks about each of a job's names before it stores
// the job; the main window and the day sheet mark the clashing names in each row.
//
// The tally describes the last date it was built for. Names are compared exactly as stored
// (letter case counts, trailing blanks do not); blank names are never counted.
#include <QByteArray>
#include <QString>
#include <array>
#include <vector>

namespace hal::data {
class FILEMANAGER;
}
namespace hal::store {
class Record;
}

namespace hal::app {

class DiaryData;

struct DriverTally {
    QByteArray driver;  // DRQ:Driver
    int count = 0;      // DRQ:Count
    bool isAbsent = false;
    bool isBooked = false;
};

struct TruckTally {
    QByteArray truckRegNo;  // TRQ:TruckRegNo
    int count = 0;          // TRQ:Count
};

// The six flags of a job row, in slot order: Driver1, Truck1, Driver2, Truck2, Driver3, Truck3
// (bound as LOC:DriverClash1, LOC:TruckClash1, ...).
struct JobClashMarks {
    std::array<int, 6> flags{};  // 0 or 1, bound to expressions as numbers
    bool any() const;
    int driverClash(int n) const { return flags[2 * (n - 1)]; }
    int truckClash(int n) const { return flags[2 * (n - 1) + 1]; }
};

enum class ClashAnswer { GoOn, Stop };

class ClashChecks {
public:
    // Reads job-days through ALIAS_DIARY_2 and absences through ALIAS_ABSENCE of `data`; both
    // are opened and closed around each build.
    explicit ClashChecks(DiaryData& data);

    // Builds the tally for `date`, leaving out the job-day `leaveOutId` (0: none); true when a
    // clash was found.
    bool build(int date, int leaveOutId = 0);
    int date() const { return m_date; }
    bool clashFound() const { return m_clash; }

    // Asks about a driver / truck of the tally's date when it is in the tally; Stop when the
    // user declines to save. A `detail` line (the other bookings) is shown beneath the question.
    ClashAnswer askDriver(const QString& name, int date, const QString& detail = {}) const;
    ClashAnswer askTruck(const QString& truckRegNo, int date, const QString& detail = {}) const;

    // The flags of the DIARY (or alias) record `rec`.
    JobClashMarks mark(const store::Record& rec) const;

    const DriverTally* findDriver(const QByteArray& name) const;
    const TruckTally* findTruck(const QByteArray& reg) const;
    const std::vector<DriverTally>& drivers() const { return m_drivers; }
    const std::vector<TruckTally>& trucks() const { return m_trucks; }
    // Count of a driver in the tally (0 when not listed).
    int driverCount(const QByteArray& name) const;

    // The texts of the two questions (without the caption).
    static QString driverQuestion(const QString& name, const DriverTally& tally, int date);
    static QString truckQuestion(const QString& truckRegNo, int date);

private:
    bool countDriver(const QByteArray& name, bool absence);
    bool countTruck(const QByteArray& reg);
    bool readJobs(data::FILEMANAGER& jobs, int date, int leaveOutId);
    bool readAbsences(data::FILEMANAGER& absences, int date);

    DiaryData& m_data;
    std::vector<DriverTally> m_drivers;  // sorted by name
    std::vector<TruckTally> m_trucks;    // sorted by registration
    int m_date = 0;
    bool m_clash = false;
};

// The two row rules of the day list and the day sheet: on the Clashes tab only rows with a
// flag set; with "Show Storage Jobs only" only storage jobs.
bool keepDayRow(const JobClashMarks& marks, bool clashTab, bool storageOnly, bool storage);

// The date in the system's short date format, as the questions show it.
QString shortDateText(int date);

}  // namespace hal::app
