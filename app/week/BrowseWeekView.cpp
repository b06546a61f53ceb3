/*
 * Shows one week as a grid of seven column groups, one per day. WeekBlockDelegate draws each job
 * row as a four-line block. setDate has the builder fill the work table for the week around a
 * date, sets the title and day headers, and refills the pane. The pane's paged list calls
 * formatRow for each record and formatPage for colours and tips. m_group is the chosen day from 1
 * to 7; it follows the date, a pressed cell and the Left and Right keys. choose returns
 * chosenDay() when the window is accepted, and 0 otherwise.
 */
#include "week/BrowseWeekView.h"

#include "data/DiaryData.h"
#include "diary/CalendarPlacement.h"
#include "diary/DayRowFormat.h"
#include "errors/ErrorManager.h"
#include "errors/Presenter.h"
#include "options/Lightness.h"
#include "startup/Globals.h"
#include "store/DayNumbers.h"
#include "tables/Tables.h"
#include "ui/DateCalendar.h"
#include "ui/ListDelegates.h"
#include "ui/ListPane.h"
#include "ui/WindowPlacement.h"
#include "week/WeekText.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace hal::app {

namespace {
const QString kProcedure = QStringLiteral("BrowseWeekView");
// Each block holds type and customer on its first line and three more lines below. fitColumns
// sizes rows for this many font lines.
constexpr int kLinesPerBlock = 4;
constexpr int kWhite = 0xFFFFFF;

// A column group drawn as a block of four lines: type and customer side by side, then the
// loading address, the unloading address and the summary. The other four columns of the group
// are hidden and lend the block their texts and colours. The chosen group of the highlighted
// row is framed, since OK goes to its day.
class WeekBlockDelegate : public ui::SelectedColourDelegate {
public:
    WeekBlockDelegate(const BrowseWeekView& window, QObject* parent)
        : ui::SelectedColourDelegate(parent), m_window(window)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Days count from 1: columns 0 to CellsPerDay − 1 are day 1, the next CellsPerDay columns
        // are day 2, and so on.
        const int day = index.column() / BrowseWeekView::CellsPerDay + 1;
        const bool selected = option.state & QStyle::State_Selected;
        const QRect area = option.rect;
        // Example: a 68-pixel row gives 17-pixel lines.
        const int lineHeight = area.height() / kLinesPerBlock;
        painter->save();
        auto cell = [&](int part, const QRect& r) {
            const QModelIndex i = index.siblingAtColumn(BrowseWeekView::column(day, part));
            // Selected cells use the model's selected roles. Without a selected background, the
            // palette highlight fills the cell, so the whole block still shows as selected.
            QVariant bg = i.data(selected ? int(ui::ListModel::SelectedBackgroundRole) : int(Qt::BackgroundRole));
            if (!bg.isValid() && selected)
                bg = option.palette.color(QPalette::Highlight);
            if (bg.isValid())
                painter->fillRect(r, bg.value<QColor>());
            const QVariant fg = i.data(selected ? int(ui::ListModel::SelectedForegroundRole) : int(Qt::ForegroundRole));
            painter->setPen(fg.isValid() ? fg.value<QColor>()
                                         : option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
            painter->drawText(
                r.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                option.fontMetrics.elidedText(i.data(Qt::DisplayRole).toString(), Qt::ElideRight, r.width() - 4));
        };
        const int half = area.width() / 2;
        cell(BrowseWeekView::CellType, QRect(area.left(), area.top(), half, lineHeight));
        cell(BrowseWeekView::CellCustomer, QRect(area.left() + half, area.top(), area.width() - half, lineHeight));
        // The three full-width lines take the parts that follow CellCustomer, in order, so those
        // part numbers must stay consecutive.
        for (int line = 1; line < kLinesPerBlock; ++line)
            cell(BrowseWeekView::CellCustomer + line,
                 QRect(area.left(), area.top() + line * lineHeight, area.width(), lineHeight));
        // Only the highlighted row's block in the chosen group gets the frame.
        if (selected && day == m_window.chosenGroup()) {
            painter->setPen(QPen(option.palette.color(QPalette::Text), 2));
            painter->drawRect(area.adjusted(1, 1, -1, -1));
        }
        painter->restore();
    }

private:
    const BrowseWeekView& m_window;
};
}  // namespace

BrowseWeekView::BrowseWeekView(DiaryData& data, int date, QWidget* parent)
    : detail::WeekViewSource(data.access(weekViewTable())), QDialog(parent), m_data(data), m_builder(data)
{
    setObjectName(kProcedure);
    setWindowTitle(QStringLiteral("Week View"));
    auto* layout = new QVBoxLayout(this);

    m_title = new QLabel(QStringLiteral("Week View"), this);
    m_title->setObjectName(QStringLiteral("?LOC:TITLE"));
    QFont big = m_title->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    m_title->setFont(big);
    auto* top = new QHBoxLayout;
    top->addWidget(m_title);
    top->addStretch();
    auto* region = new QWidget(this);
    region->setObjectName(QStringLiteral("?DATEREGION"));
    region->setCursor(Qt::PointingHandCursor);
    // The filter turns a mouse release anywhere on the date region into opening the calendar.
    region->installEventFilter(this);
    auto* regionLayout = new QHBoxLayout(region);
    regionLayout->setContentsMargins(0, 0, 0, 0);
    m_weekTitle = new QLabel(region);
    m_weekTitle->setObjectName(QStringLiteral("?LOC:DATESTRING"));
    QFont bold = m_weekTitle->font();
    bold.setBold(true);
    m_weekTitle->setFont(bold);
    regionLayout->addWidget(m_weekTitle);
    top->addWidget(region);
    auto makeButton = [this, top](const QString& text, const QString& name, const QString& tip) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setToolTip(tip);
        // These buttons are not auto-default, so focusing them does not take the default role from
        // OK.
        b->setAutoDefault(false);
        top->addWidget(b);
        return b;
    };
    QPushButton* calendar =
        makeButton(QStringLiteral("..."), QStringLiteral("?CALENDAR:2"), QStringLiteral("Select a Date"));
    QPushButton* minus = makeButton(QStringLiteral("<"), QStringLiteral("?MINUSDAY"), QStringLiteral("Previous week"));
    QPushButton* plus = makeButton(QStringLiteral(">"), QStringLiteral("?PLUSDAY"), QStringLiteral("Next week"));
    layout->addLayout(top);

    auto* prompt =
        new QLabel(QStringLiteral("Select an entry and click OK (or double-click) to go to that day."), this);
    prompt->setObjectName(QStringLiteral("?PROMPT1"));
    layout->addWidget(prompt);

    m_pane = new ui::ListPane(m_weekSource, this);
    m_pane->setObjectName(QStringLiteral("WeekPane"));
    m_pane->view()->setObjectName(QStringLiteral("?LIST"));
    m_pane->stepLocator = false;
    QStringList names;
    for (int n = 1; n <= 7; ++n) {
        for (int part : {WKV::PartType, WKV::PartA, WKV::PartB, WKV::PartB2, WKV::PartC})
            names << weekViewTable().fields[size_t(WKV::cellField(n, part))].name;
    }
    // The headers start blank, and setDate fills in the day names.
    m_pane->setColumns(QStringList(names.size(), QString()), names);
    QTableView* view = m_pane->view();
    view->setItemDelegate(new WeekBlockDelegate(*this, view));
    view->setWordWrap(false);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Only each group's type column stays visible. The delegate paints the whole block in that
    // column, using the hidden sibling columns.
    for (int c = 0; c < int(names.size()); ++c)
        view->setColumnHidden(c, c % CellsPerDay != CellType);
    ui::PagedList& list = m_pane->list();
    list.allowUnfilled = true;  // the week starts at its first line, however few lines it has
    list.formatRow = [this](ui::ListRow& row, int) { formatRow(row); };
    list.formatPage = [this](std::vector<ui::ListRow>& rows) { formatPage(rows); };
    // A double-click goes through OK, so accept and the placement saving in done run just as for a
    // click.
    m_pane->activated = [this] { m_ok->click(); };
    m_pane->keyPressed = [this](QKeyEvent* key) {
        // Other keys return false and stay with the pane.
        if (key->key() != Qt::Key_Left && key->key() != Qt::Key_Right)
            return false;
        setChosenGroup(m_group + (key->key() == Qt::Key_Left ? -1 : 1));
        return true;
    };
    // Pressing a cell chooses its column group; the pane moves the highlight to its row.
    connect(view, &QTableView::pressed, this,
            [this](const QModelIndex& i) { setChosenGroup(i.column() / CellsPerDay + 1); });
    layout->addWidget(m_pane, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("?OK"));
    m_ok->setToolTip(QStringLiteral("Go to selected day in Day View"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("?CANCEL"));
    m_cancel->setToolTip(QStringLiteral("Close this window without changing Day View"));
    m_cancel->setAutoDefault(false);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    resize(1100, 640);

    connect(minus, &QPushButton::clicked, this, [this] { previousWeek(); });
    connect(plus, &QPushButton::clicked, this, [this] { nextWeek(); });
    connect(calendar, &QPushButton::clicked, this, [this] { openCalendar(); });
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The day-note table is opened for readFullyBooked and closed in the destructor.
    m_data.access(dayNoteTable()).open();
    if (m_builder.open()) {
        // Key -1 selects the table's physical order instead of an index. Without an open builder,
        // no order is set and refill never fills the pane.
        ui::SortOrder physical;
        physical.key = -1;
        list.setOrder(physical);
    }
    // A date of 0 or less is ignored, which leaves the pane unfilled.
    setDate(date);
}

BrowseWeekView::~BrowseWeekView()
{
    // The grid reads through the work table the builder closes.
    m_weekSource.view().close();
    // The pane is deleted here so it is gone before the builder member is destroyed. Otherwise
    // QDialog would delete it only after that, as one of its children.
    delete m_pane;
    m_data.access(dayNoteTable()).close();
}

int BrowseWeekView::choose(DiaryData& data, int date, QWidget* parent)
{
    ProcedureScope scope(kProcedure);
    BrowseWeekView window(data, date, parent);
    platform::IniFile ini = ui::programSettings();
    // A restored placement overrides the 1100 × 640 size set in the constructor.
    ui::restorePlacement(window, ini, kProcedure);
    // 0 stands for Cancel or a closed window.
    return presenter().exec(window) == QDialog::Accepted ? window.chosenDay() : 0;
}

QTableView* BrowseWeekView::grid() const { return m_pane->view(); }

void BrowseWeekView::setDate(int date)
{
    if (date <= 0)
        return;
    m_date = date;
    m_builder.build(date);
    // Example: with base() 1000 and date 1003, the chosen group is 3. base() + n is day n's date,
    // as the headers use it.
    m_group = date - m_builder.base();
    m_weekTitle->setText(weekTitle(m_builder.monday()));
    QStringList headers;
    for (int n = 1; n <= 7; ++n) {
        for (int c = 0; c < CellsPerDay; ++c)
            headers << (c == CellType ? weekDayHeader(base() + n) : QString());
    }
    m_pane->model().setHeaders(headers);
    refill();
}

void BrowseWeekView::refill()
{
    if (!m_builder.isOpen())
        return;
    ui::PagedList& list = m_pane->list();
    list.top();
    m_pane->showPage();
}

void BrowseWeekView::openCalendar()
{
    ui::DateCalendar calendar(m_date, this);
    placeCalendar(calendar, *this);
    // A cancelled calendar leaves the week as it was.
    if (presenter().exec(calendar) == QDialog::Accepted)
        setDate(calendar.selectedDay());
}

void BrowseWeekView::setChosenGroup(int group)
{
    // Example: Left on day 1 stays at 1, and Right on day 7 stays at 7.
    m_group = std::clamp(group, 1, 7);
    // A repaint is enough, because the delegate draws the frame from chosenGroup.
    m_pane->view()->viewport()->update();
}

void BrowseWeekView::formatRow(ui::ListRow& row)
{
    const store::Record& r = m_weekSource.rec();
    // The texts go in the same day-then-part order as the column names, one per column.
    row.values.clear();
    for (int n = 1; n <= 7; ++n) {
        for (int part : {WKV::PartType, WKV::PartA, WKV::PartB, WKV::PartB2, WKV::PartC})
            row.values << r.text(WKV::cellField(n, part));
    }
    // The job ids follow the shown columns, for the tips made when the page is loaded.
    for (int n = 1; n <= 7; ++n)
        row.values << QString::number(r.num(WKV::cellField(n, WKV::PartID)));
}

void BrowseWeekView::readFullyBooked()
{
    data::FILEMANAGER& notes = m_data.access(dayNoteTable());
    for (int n = 1; n <= 7; ++n) {
        store::Record& r = notes.rec();
        r.clear();
        r.setNum(DAY::Date, base() + n);
        // A day with no note record counts as not fully booked.
        m_fullyBooked[size_t(n - 1)] = notes.fetch(DAY::ByDate) == Level::Benign && r.num(DAY::FullyBooked) != 0;
    }
}

void BrowseWeekView::formatPage(std::vector<ui::ListRow>& rows)
{
    if (rows.empty())
        return;
    readFullyBooked();
    const Globals& g = globals();
    const int weekend = g.colour(OPT::WeekendColour);
    const int booked = g.colour(OPT::FullyBookedColour);
    data::FILEMANAGER& diary = m_data.access(diaryTable());
    const int columns = 7 * CellsPerDay;
    for (size_t i = 0; i < rows.size(); ++i) {
        ui::ListRow& row = rows[i];
        const bool odd = i % 2 == 0;  // the page's first row is row 1
        row.colours.assign(size_t(columns), ui::CellColours{});
        row.cellTips = QStringList(columns, QString());
        for (int n = 1; n <= 7; ++n) {
            ui::CellColours shade;
            // -1 leaves the default background, and even rows use kEvenRowColour.
            shade.background = odd ? -1 : kEvenRowColour;
            // Rules in order, a later one winning: weekend shading, then a fully-booked day.
            if (n >= 6) {
                // Odd rows are lightened by 90 and even rows by 75, so the stripes stay visible
                // under the shading. Days 6 and 7 of the group order get weekend shading.
                shade.background = lighten(weekend, odd ? 90 : 75);
                shade.selectedBackground = darken(weekend, 90);
            }
            if (m_fullyBooked[size_t(n - 1)]) {
                shade.background = lighten(booked, odd ? 90 : 75);
                shade.selectedBackground = darken(booked, 90);
            }
            for (int c = 0; c < CellsPerDay; ++c)
                row.colours[size_t(column(n, c))] = shade;
            // The ids sit after the 7 × CellsPerDay texts that formatRow stored, so day n's id is
            // at index columns + n − 1. An id of 0 means the group has no job on this row, and it
            // keeps only the shade.
            const int id = row.values.value(columns + n - 1).toInt();
            if (id == 0)
                continue;
            const int typeColourValue = typeColour(row.values.value(column(n, CellType)).trimmed(), g);
            // A negative typeColour means the type has no colour, and the cell keeps the day's
            // shade.
            if (typeColourValue >= 0) {
                ui::CellColours& type = row.colours[size_t(column(n, CellType))];
                // The type cell keeps the same background whether selected or not; only its text
                // switches between 0 and white.
                type.background = type.selectedBackground = typeColourValue;
                type.foreground = 0;
                type.selectedForeground = kWhite;
            }
            // The tip is read afresh, so it shows the job as it is now; a job gone since the
            // week was built has none.
            diary.rec().clear();
            diary.rec().setNum(DIA::DiaryID, id);
            if (diary.fetch(DIA::ByDiaryID) == Level::Benign) {
                const QString tip = weekTip(diary.rec());
                for (int c = 0; c < CellsPerDay; ++c)
                    row.cellTips[column(n, c)] = tip;
            }
        }
    }
}

void BrowseWeekView::fitColumns()
{
    QTableView* view = m_pane->view();
    // Example: a 1010-pixel view gives 142-pixel groups, since 10 pixels are held back before
    // dividing by 7.
    m_groupWidth = std::max(0, (view->width() - 10) / 7);
    for (int n = 1; n <= 7; ++n)
        view->setColumnWidth(column(n, CellType), m_groupWidth);
    // Example: a 16-pixel font height gives 68-pixel rows.
    m_pane->setRowHeight(kLinesPerBlock * view->fontMetrics().height() + 4);
}

void BrowseWeekView::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Activating the layout first gives the view its final width before fitColumns measures it.
    if (QLayout* l = layout())
        l->activate();
    fitColumns();
    m_pane->fitPage(1);
    refill();
}

void BrowseWeekView::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Resizes before the first show are skipped, because showEvent does the same fitting then.
    if (!isVisible())
        return;
    if (QLayout* l = layout())
        l->activate();
    fitColumns();
    m_pane->fitPage(1);
    // Unlike showEvent, this does not call refill, so the list does not go back to its top; it is
    // reset through resetFromList and shown again.
    m_pane->list().resetFromList();
    m_pane->showPage();
}

bool BrowseWeekView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease && watched->objectName() == QLatin1String("?DATEREGION")) {
        openCalendar();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void BrowseWeekView::done(int result)
{
    platform::IniFile ini = ui::programSettings();
    // done runs for OK, Cancel and closing alike, so the placement is saved on every way out.
    ui::savePlacement(*this, ini, kProcedure);
    QDialog::done(result);
}

}  // namespace hal::app
