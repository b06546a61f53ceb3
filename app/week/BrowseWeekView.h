#pragma once
// "Week View": seven days, Monday to Sunday, side by side, each job a block of four lines, so
// the office sees at a glance how full a week is. The grid pages through the WeekView work
// table, rebuilt for every week shown; OK (or a double-click) sends the main window to the day
// of the chosen block.
#include "ui/ViewListSource.h"
#include "week/WeekBuilder.h"

#include <QDialog>
#include <array>

class QLabel;
class QPushButton;
class QTableView;

namespace hal::ui {
class ListPane;
struct ListRow;
}  // namespace hal::ui

namespace hal::app {

class DiaryData;

namespace detail {
// The grid's source, made before the window that keeps a reference to it.
struct WeekViewSource {
    explicit WeekViewSource(data::FILEMANAGER& file) : m_weekSource(file) {}
    ui::ViewListSource m_weekSource;
};
}  // namespace detail

class BrowseWeekView : private detail::WeekViewSource, public QDialog {
public:
    // The five cells of a block, as the grid's columns hold them.
    enum Cell { CellType, CellCustomer, CellLoading, CellUnloading, CellSummary, CellsPerDay };
    static constexpr int column(int day, int cell) { return (day - 1) * CellsPerDay + cell; }
    static constexpr int kEvenRowColour = 16377565;

    BrowseWeekView(DiaryData& data, int date, QWidget* parent = nullptr);
    ~BrowseWeekView() override;

    // Opens the week holding `date`; the chosen day after OK, 0 after Cancel.
    static int choose(DiaryData& data, int date, QWidget* parent);

    // Shows the week holding `date` (LOC:Date), built afresh.
    void setDate(int date);
    int date() const { return m_date; }
    int base() const { return m_builder.base(); }
    void previousWeek() { setDate(m_date - 7); }
    void nextWeek() { setDate(m_date + 7); }
    // "Select a Date": a chosen date shows its week; closing it without one changes nothing.
    void openCalendar();

    // The day of the column group holding the selected cell (1 = Monday ... 7 = Sunday), and
    // the day number it stands for.
    int chosenGroup() const { return m_group; }
    void setChosenGroup(int group);
    int chosenDay() const { return base() + m_group; }

    const WeekBuilder& builder() const { return m_builder; }
    ui::ListPane& pane() { return *m_pane; }
    QTableView* grid() const;
    QLabel* heading() const { return m_title; }
    QLabel* weekTitleBox() const { return m_weekTitle; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    // A column group's width: (list width - 10) / 7.
    int groupWidth() const { return m_groupWidth; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void formatRow(ui::ListRow& row);
    void formatPage(std::vector<ui::ListRow>& rows);
    void readFullyBooked();
    void fitColumns();
    void refill();

    DiaryData& m_data;
    WeekBuilder m_builder;
    int m_date = 0;
    int m_group = 1;
    int m_groupWidth = 0;
    std::array<bool, 7> m_fullyBooked{};
    ui::ListPane* m_pane = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_weekTitle = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

}  // namespace hal::app
