#pragma once
// "Diary Entry": one job-day booked, viewed or amended. Besides plain editing it carries what
// makes a booking a removals booking: the job type's colours and address rules, the company's
// tick boxes, trucks and drivers from the fleet and staff, e-mail and map links, and jobs over
// several days, stored as one record per day sharing a block id. Before anything is stored the
// clash questions are asked for every day the job occupies.
#include "jobform/JobDays.h"
#include "ui/DataFormTable.h"
#include "ui/FormWindow.h"

#include <QString>
#include <array>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace hal::app {

class DiaryData;
class TimeSpinBox;

namespace detail {
// The form's table, made before the form window that keeps a reference to it.
struct JobFormTable {
    explicit JobFormTable(ui::DataFormTable table) : m_jobTable(std::move(table)) {}
    ui::DataFormTable m_jobTable;
};
}  // namespace detail

class UpdateDIARY : private detail::JobFormTable, public ui::FormWindow {
public:
    // The request comes from the global request; `copy` when the main window's Copy primed the
    // buffer with the highlighted job-day.
    UpdateDIARY(DiaryData& data, bool copy, QWidget* parent = nullptr);
    ~UpdateDIARY() override;

    // Opens the form for the request in the global request and leaves the response there.
    static ui::Response call(DiaryData& data, bool copy, QWidget* parent);

    // Windows of later parts, offered when the program has them: the address book in select
    // mode (the chosen address; empty when none), the crew picker (a driver's name; empty when
    // none) and the job sheet of a stored job-day. Without one its button stays disabled.
    std::function<QString()> pickAddress;
    std::function<QString()> pickCrewMember;
    std::function<void(int diaryId)> printJob;
    // The truck or person form from a drop list's "Add/Amend..." entry, on the name the list
    // shows (empty: a new one); returns the name stored, empty when nothing was.
    std::function<QString(bool truck, const QString& current)> editResource;

    // Steps run on every form call() opens, before it initialises: how the program hands the
    // windows above to the form. Each part of the program adds its own, once.
    static void addSetup(std::function<void(UpdateDIARY&, DiaryData&)> setup);

    // The job's days: ids in block order, and the position (1-based) of the day on screen.
    const std::vector<int>& dayList() const { return m_dayList; }
    int position() const { return m_position; }
    // "<<" and ">>": asks "Record has changed!" first when the record has changed.
    void previousDay() { moveDay(-1); }
    void nextDay() { moveDay(+1); }
    int headerColour() const { return m_headerColour; }
    // A control by its name (the field or control name without "?"), for tests.
    template <typename T>
    T* control(const char* name) const
    {
        return findChild<T*>(QString::fromLatin1(name));
    }

    void recordToScreen() override;
    void screenToRecord() override;

protected:
    void recordReady() override;
    bool beforeWrite() override;
    void afterWrite(bool inserted) override;

private:
    void buildHeader();
    QWidget* buildGeneralTab();
    QWidget* buildDetailsTab();
    QWidget* buildTruckTab();
    QWidget* buildAuditTab();
    void buildFooter();
    void loadOptions();
    void fillTypeList();
    void fillResourceLists();
    void markBookedResources();
    void applyTypeColour();
    void applyLayout();
    void applyViewMode();
    void rebuildDayList();
    void showDayPosition();
    void showAudit();
    void moveDay(int step);
    void addFurtherDays();
    void changeWholeJob();
    void openMap(bool loading);
    void openRoute();
    void chooseDate();
    void chooseCrew();
    void editResourceOf(QComboBox* list, bool truck);
    void chooseAddress(bool loading);
    std::array<QString, 3> names(const std::array<QComboBox*, 3>& lists) const;

    DiaryData& m_data;
    bool m_copy;
    bool m_view = false;
    bool m_optionsRead = false;
    int m_defaultDepot = 0;
    int m_defaultSite = 0;
    std::array<QString, 20> m_tickLong;
    std::array<QString, 20> m_tickDesc;
    std::array<bool, 20> m_tickRequired{};

    // The job's days and the save in progress.
    std::vector<int> m_dayList;
    int m_position = 1;
    SpanAnswer m_span;
    bool m_saveChanged = false;
    int m_headerColour = -1;

    // Header.
    QFrame* m_box = nullptr;
    QLabel* m_typeTitle = nullptr;
    QLabel* m_storageString = nullptr;
    QTabWidget* m_tabs = nullptr;
    // General.
    QComboBox* m_type = nullptr;
    QRadioButton* m_delivery = nullptr;
    QRadioButton* m_collection = nullptr;
    QCheckBox* m_storage = nullptr;
    QDateEdit* m_date = nullptr;
    QPushButton* m_calendar = nullptr;
    QLineEdit* m_customer = nullptr;
    QLineEdit* m_homeNo = nullptr;
    QLineEdit* m_workNo = nullptr;
    QLineEdit* m_email = nullptr;
    QPushButton* m_emailButton = nullptr;
    QLabel* m_loadingPrompt = nullptr;
    QPlainTextEdit* m_loading = nullptr;
    QPushButton* m_lookupLoading = nullptr;
    QPushButton* m_loadingMap = nullptr;
    QLabel* m_unloadingPrompt = nullptr;
    QPlainTextEdit* m_unloading = nullptr;
    QPushButton* m_lookupUnloading = nullptr;
    QPushButton* m_unloadingMap = nullptr;
    QPushButton* m_route = nullptr;
    QPushButton* m_print = nullptr;
    // Details.
    QSpinBox* m_volume = nullptr;
    QLineEdit* m_reference = nullptr;
    QLineEdit* m_status = nullptr;
    QPlainTextEdit* m_instruction = nullptr;
    std::array<QCheckBox*, 20> m_ticks{};
    std::array<QLabel*, 20> m_keys{};
    TimeSpinBox* m_depotTime = nullptr;
    TimeSpinBox* m_siteTime = nullptr;
    // Truck.
    std::array<QComboBox*, 3> m_trucks{};
    std::array<QComboBox*, 3> m_drivers{};
    QSpinBox* m_crewNumber = nullptr;
    QCheckBox* m_driverInformed = nullptr;
    QCheckBox* m_crewInformed = nullptr;
    QLineEdit* m_crewNames = nullptr;
    QPushButton* m_chooseCrew = nullptr;
    // Audit.
    std::array<QLineEdit*, 6> m_audit{};
    // Footer.
    QLabel* m_multiDay = nullptr;
    QPushButton* m_previous = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_apply = nullptr;
};

}  // namespace hal::app
