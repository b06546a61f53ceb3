/*
 * Drives the main diary window for one day: a paged list of job-days filtered by a type tab, a
 * list of absences, and the day's note with a fully-booked tick. openWindow opens the session,
 * builds the widgets and menus, restores column layouts and placement, and then calls setDate,
 * which every later change of day goes through. setDate saves the note for the day being left,
 * sets the global date, loads the new note, rebuilds the clash marks and restarts both lists. The
 * lists' ranges and filters read GLO:Date and GLO:Type, so selectTab and setDate write those
 * globals before refreshLists runs. m_stage (NotOpen, Open, Closed, Ended) decides whether notes
 * are saved, lists refreshed, and whether closing logs out and asks questions.
 */
#include "diary/BrowseDIARY.h"

#include "activity/BrowseACTIVITY.h"
#include "addressbook/BrowseADDRESSBK.h"
#include "archive/BrowseARCHIVE.h"
#include "archive/EndDateWindow.h"
#include "calendar/ExportCalendar.h"
#include "data/DiaryData.h"
#include "data/JobDays.h"
#include "data/TestJobs.h"
#include "daynote/BrowseDAYNOTE.h"
#include "diary/CalendarPlacement.h"
#include "diary/WholeJobQuestion.h"
#include "diarylist/ExportDIARY.h"
#include "diarylist/ListDIARY.h"
#include "errors/Presenter.h"
#include "mainmenu/HelpMenu.h"
#include "mainmenu/WindowArrange.h"
#include "options/UpdateOPTIONS.h"
#include "platform/MachineSettings.h"
#include "platform/Paths.h"
#include "platform/Shell.h"
#include "qelvix.h"
#include "startup/CompanyName.h"
#include "startup/Globals.h"
#include "store/DayNumbers.h"
#include "tables/Tables.h"
#include "ui/AccessCheck.h"
#include "ui/DateCalendar.h"
#include "ui/ListDelegates.h"
#include "ui/ListPane.h"
#include "ui/ViewListSource.h"
#include "ui/WindowPlacement.h"
#include "update/UpdateCheck.h"
#include "week/BrowseWeekView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

namespace hal::app {

using ui::ListRow;
using ui::Request;
using ui::Response;

namespace {
constexpr int kLastDay = 2994626;  // 31 December 9999

// A job-day passes when its type equals the selected type, or when the All or Clash tab is
// selected; on the Clash tab validateDayRow then narrows the rows by their clash marks.
const QString kDayFilter = QStringLiteral("(DIA:Type = GLO:Type OR GLO:Type = 'All' OR GLO:Type = 'Clash')");
const QString kRightsItem = QStringLiteral("Diary Window");
// The rights list given to the access check for this item; the Ctrl+F8 key pads it with 27 empty
// entries.
const QString kRightsList = QStringLiteral("Access|Change|View|Backup|Security");

// A negative colour gives an empty style, which clears any earlier background; otherwise the value
// is converted by colourFromBgr into a padded background.
QString styleFor(int colour)
{
    if (colour < 0)
        return {};
    return QStringLiteral("background-color: %1; padding: 4px;").arg(ui::colourFromBgr(colour).name());
}

// Returns the presenter's result, which callers compare with ButtonYes or ButtonOk; the text
// passes through expandLineBreaks first.
int askQuestion(const QString& title, const QString& text, int buttons, int defaultButton)
{
    Message m;
    m.title = title;
    m.text = expandLineBreaks(text);
    m.icon = MessageIcon::Question;
    m.buttons = buttons;
    m.defaultButton = defaultButton;
    return presenter().message(m);
}

void inform(const QString& title, const QString& text)
{
    Message m;
    m.title = title;
    m.text = expandLineBreaks(text);
    m.icon = MessageIcon::Information;
    presenter().message(m);
}
}  // namespace

// Type tabs that can carry a colour each.
class ColouredTabBar : public QTabBar {
public:
    using QTabBar::QTabBar;
    void setTabColour(int index, int colour)
    {
        setTabData(index, colour);
        update();
    }
    // Returns -1, meaning no colour, for a tab never given data and for tabs that applyTabs sets
    // to -1 when tab colouring is off.
    int tabColour(int index) const { return tabData(index).isValid() ? tabData(index).toInt() : -1; }

protected:
    // Draws each visible tab in three layers: the style's tab shape, then the colour inset 3
    // pixels on the top and sides and 1 at the bottom, then the label on top so the text is not
    // covered.
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter p(this);
        for (int i = 0; i < count(); ++i) {
            if (!isTabVisible(i))
                continue;
            QStyleOptionTab opt;
            initStyleOption(&opt, i);
            p.drawControl(QStyle::CE_TabBarTabShape, opt);
            const int colour = tabColour(i);
            if (colour >= 0)
                p.fillRect(tabRect(i).adjusted(3, 3, -3, -1), ui::colourFromBgr(colour));
            p.drawControl(QStyle::CE_TabBarTabLabel, opt);
        }
    }
};

BrowseDIARY::BrowseDIARY(DiaryData& data, QWidget* parent)
    : QMainWindow(parent), m_data(data), m_session(std::make_unique<DiarySession>(data)), m_clash(data), m_notes(data)
{
    setObjectName(QStringLiteral("BrowseDIARY"));
    // Made now, so its entries can be installed before the window opens.
    m_dataMenu = new QMenu(QStringLiteral("&Data"), this);
    m_dataMenu->setObjectName(QStringLiteral("DataMenu"));
    m_reportsMenu = new QMenu(QStringLiteral("&Reports"), this);
    m_reportsMenu->setObjectName(QStringLiteral("ReportsMenu"));
    // The default ending: marking the window Ended makes the destructor and closeEvent skip logout
    // and questions, then the window is hidden and the event loop exits with code 0.
    endProgram = [this] {
        m_stage = Stage::Ended;
        hide();
        QCoreApplication::exit(0);
    };
}

BrowseDIARY::~BrowseDIARY()
{
    // A window dropped without being closed still logs out and records it, without questions.
    if (m_stage == Stage::Open) {
        // Closed rather than NotOpen, so the saveDayNote passed to closeSession still writes the
        // note on screen.
        m_stage = Stage::Closed;
        m_daySource->view().close();
        m_absSource->view().close();
        m_session->closeSession([this] { saveDayNote(); });
    }
    // The lists read through the window's tables: drop them before the session closes those.
    delete m_dayPane;
    delete m_absPane;
    // Sources go after their panes, because each pane was built over a reference to its source.
    m_daySource.reset();
    m_absSource.reset();
}

bool BrowseDIARY::openWindow()
{
    // On any result other than Ready the session is closed without a note callback, and the window
    // stays unbuilt with stage NotOpen.
    if (m_session->open() != DiarySession::Opened::Ready) {
        m_session->closeSession({});
        return false;
    }
    setWindowTitle(globals().productName);
    buildWindow();
    buildMenus();
    // From here on saveDayNote and refreshLists do their work; the selectTab and setDate calls
    // below restart the lists.
    m_stage = Stage::Open;

    // Column layouts: blank values take the layout as designed; the user's is shown.
    m_designedLayout = m_dayPane->columnLayout();
    QString orig = platform::MachineSettings::read(QString::fromLatin1(kOrigBrowseFormat));
    m_userLayout = platform::MachineSettings::read(QString::fromLatin1(kUserBrowseFormat));
    if (orig.trimmed().isEmpty())
        orig = m_designedLayout;
    if (m_userLayout.trimmed().isEmpty())
        m_userLayout = m_designedLayout;
    m_designedLayout = orig;
    m_dayPane->applyColumnLayout(m_userLayout);
    m_userLayoutShown = true;

    // The window's placement is restored from the program settings under its object name, matching
    // savePlacement in shutdown.
    platform::IniFile ini = ui::programSettings();
    ui::restorePlacement(*this, ini, objectName());
    loadTickBoxes();
    applyRights();
    applyTabs();
    selectTab(TabAll);
    setDate(globals().date);
    // The last argument is true here and false from the Check for Updates menu item.
    checkForUpdatesFrom(*this, m_data, true);
    return true;
}

void BrowseDIARY::buildWindow()
{
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);

    m_topArea = new QWidget(central);
    auto* top = new QHBoxLayout(m_topArea);
    top->setContentsMargins(0, 0, 0, 0);
    m_title = new QLabel(m_topArea);
    m_title->setObjectName(QStringLiteral("Title"));
    m_title->setMinimumWidth(160);
    top->addWidget(m_title);
    // Shown or hidden by setDate from the day's clash result; clicking it selects the Clashes tab
    // through eventFilter.
    m_clashRegion = new QLabel(QStringLiteral("⚠ Clashes on this day"), m_topArea);
    m_clashRegion->setObjectName(QStringLiteral("ClashRegion"));
    m_clashRegion->setCursor(Qt::PointingHandCursor);
    m_clashRegion->setStyleSheet(
        QStringLiteral("color: white; background-color: red; padding: 4px; font-weight: bold;"));
    m_clashRegion->installEventFilter(this);
    top->addWidget(m_clashRegion);
    auto* archiveArea =
        new QPushButton(style()->standardIcon(QStyle::SP_DirClosedIcon), QStringLiteral("Archive"), m_topArea);
    archiveArea->setObjectName(QStringLiteral("ArchiveArea"));
    archiveArea->setFlat(true);
    archiveArea->setCursor(Qt::PointingHandCursor);
    // Triggers the Data menu's ArchivedJobs action, found by object name, so buildMenus must have
    // run before the button is clicked.
    connect(archiveArea, &QPushButton::clicked, this, [this] { action(QStringLiteral("ArchivedJobs"))->trigger(); });
    top->addWidget(archiveArea);
    top->addStretch();
    m_dateText = new QLabel(m_topArea);
    m_dateText->setObjectName(QStringLiteral("DateString"));
    m_dateText->setCursor(Qt::PointingHandCursor);
    // Clicks on the date caption open the calendar through eventFilter.
    m_dateText->installEventFilter(this);
    QFont big = m_dateText->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    m_dateText->setFont(big);
    top->addWidget(m_dateText);
    top->addStretch();
    auto* listView = new QPushButton(QStringLiteral("List View"), m_topArea);
    listView->setObjectName(QStringLiteral("ListView"));
    auto* weekView = new QPushButton(QStringLiteral("Week View"), m_topArea);
    weekView->setObjectName(QStringLiteral("WeekView"));
    top->addWidget(listView);
    top->addWidget(weekView);
    auto* previous = new QPushButton(QStringLiteral("<"), m_topArea);
    previous->setObjectName(QStringLiteral("PreviousDay"));
    previous->setToolTip(QStringLiteral("Previous day"));
    auto* calendarButton = new QPushButton(QStringLiteral("..."), m_topArea);
    calendarButton->setObjectName(QStringLiteral("Calendar"));
    calendarButton->setToolTip(QStringLiteral("Select a Date"));
    auto* next = new QPushButton(QStringLiteral(">"), m_topArea);
    next->setObjectName(QStringLiteral("NextDay"));
    next->setToolTip(QStringLiteral("Next day"));
    m_fullyBooked = new QCheckBox(QStringLiteral("Fully Booked"), m_topArea);
    m_fullyBooked->setObjectName(QStringLiteral("FullyBooked"));
    m_dateEdit = new QDateEdit(m_topArea);
    m_dateEdit->setObjectName(QStringLiteral("Date"));
    // A fixed format, unlike the day-note form, which takes the system locale's short format.
    m_dateEdit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    for (QWidget* w : std::initializer_list<QWidget*>{previous, calendarButton, next, m_fullyBooked, m_dateEdit})
        top->addWidget(w);
    layout->addWidget(m_topArea);

    m_tabs = new ColouredTabBar(central);
    m_tabs->setObjectName(QStringLiteral("TypeTabs"));
    m_tabs->setExpanding(false);
    m_tabs->setDrawBase(true);
    // Tab positions must match the TabAll to TabClashes indices used by selectTab's arrays and by
    // applyTabs; the three User captions are replaced by applyTabs.
    for (const char* caption : {"All", "Box Runs", "Pack Ups", "Removals", "User 1", "User 2", "User 3", "Clashes"})
        m_tabs->addTab(QString::fromLatin1(caption));
    layout->addWidget(m_tabs);

    buildDayList(central);
    // The day list takes stretch 3 against 1 for the absences and notes row below.
    layout->addWidget(m_dayPane, 3);

    m_buttonRow = new QWidget(central);
    auto* buttons = new QHBoxLayout(m_buttonRow);
    buttons->setContentsMargins(0, 0, 0, 0);
    // Makes a named button in a row; the object names are how applyRights, dayPopup and the other
    // code find the buttons again.
    auto addButton = [&](QHBoxLayout* row, QWidget* owner, const QString& text, const QString& name) {
        auto* b = new QPushButton(text, owner);
        b->setObjectName(name);
        row->addWidget(b);
        return b;
    };
    m_storageOnly = new QCheckBox(QStringLiteral("Show Storage Jobs only"), m_buttonRow);
    m_storageOnly->setObjectName(QStringLiteral("StorageOnly"));
    buttons->addWidget(m_storageOnly);
    buttons->addStretch();
    QPushButton* print = addButton(buttons, m_buttonRow, QStringLiteral("Print..."), QStringLiteral("Print"));
    QPushButton* view = addButton(buttons, m_buttonRow, QStringLiteral("&View"), QStringLiteral("View"));
    QPushButton* copy = addButton(buttons, m_buttonRow, QStringLiteral("&Copy"), QStringLiteral("Copy"));
    QPushButton* insert = addButton(buttons, m_buttonRow, QStringLiteral("&New"), QStringLiteral("Insert"));
    QPushButton* change = addButton(buttons, m_buttonRow, QStringLiteral("&Open"), QStringLiteral("Change"));
    QPushButton* remove = addButton(buttons, m_buttonRow, QStringLiteral("&Delete"), QStringLiteral("Delete"));
    layout->addWidget(m_buttonRow);

    // Absences and the day note, side by side.
    auto* bottom = new QHBoxLayout;
    auto* absences = new QVBoxLayout;
    absences->addWidget(new QLabel(QStringLiteral("Absences:"), central));
    buildAbsenceList(central);
    absences->addWidget(m_absPane);
    auto* absButtons = new QHBoxLayout;
    QPushButton* absInsert = addButton(absButtons, central, QStringLiteral("&New"), QStringLiteral("AbsenceInsert"));
    QPushButton* absChange = addButton(absButtons, central, QStringLiteral("&Open"), QStringLiteral("AbsenceChange"));
    QPushButton* absDelete = addButton(absButtons, central, QStringLiteral("&Delete"), QStringLiteral("AbsenceDelete"));
    absences->addLayout(absButtons);
    bottom->addLayout(absences, 1);
    auto* notes = new QVBoxLayout;
    notes->addWidget(new QLabel(QStringLiteral("Notes:"), central));
    m_note = new QPlainTextEdit(central);
    m_note->setObjectName(QStringLiteral("Note"));
    notes->addWidget(m_note);
    bottom->addLayout(notes, 2);
    layout->addLayout(bottom, 1);
    setCentralWidget(central);
    resize(1200, 760);

    // Previous and next step one day number either side of the shown day; setDate ignores a result
    // below 1.
    connect(previous, &QPushButton::clicked, this, [this] { setDate(date() - 1); });
    connect(next, &QPushButton::clicked, this, [this] { setDate(date() + 1); });
    connect(calendarButton, &QPushButton::clicked, this, &BrowseDIARY::openCalendar);
    connect(listView, &QPushButton::clicked, this, &BrowseDIARY::openDiaryList);
    connect(weekView, &QPushButton::clicked, this, &BrowseDIARY::openWeekView);
    // m_updatingDate is set while setDate writes this edit itself, so that write does not call
    // setDate a second time.
    connect(m_dateEdit, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (!m_updatingDate && d.isValid())
            setDate(store::dayNumber(d));
    });
    // clicked, not toggled, so the setChecked in loadDayNote does not save or recolour; a click by
    // the user saves the tick at once and recolours the date.
    connect(m_fullyBooked, &QCheckBox::clicked, this, [this] {
        saveDayNote();
        colourDateBox();
    });
    connect(m_storageOnly, &QCheckBox::toggled, this, [this](bool on) { setStorageOnly(on); });
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int i) { selectTab(i); });
    connect(print, &QPushButton::clicked, this, [this, print] {
        // The menu is deleted when exec returns, and a new one is built on each press.
        const std::unique_ptr<QMenu> menu(printPopup());
        menu->exec(print->mapToGlobal(QPoint(0, print->height())));
    });
    connect(view, &QPushButton::clicked, this, [this] { callJobForm(Request::View); });
    connect(insert, &QPushButton::clicked, this, [this] { callJobForm(Request::Insert); });
    connect(change, &QPushButton::clicked, this, [this] { callJobForm(Request::Change); });
    connect(remove, &QPushButton::clicked, this, [this] { callJobForm(Request::Delete); });
    // Copy is an insert whose buffer is first loaded from the highlighted job-day.
    connect(copy, &QPushButton::clicked, this, [this] { callJobForm(Request::Insert, true); });
    connect(absInsert, &QPushButton::clicked, this, [this] { callAbsenceForm(Request::Insert); });
    connect(absChange, &QPushButton::clicked, this, [this] { callAbsenceForm(Request::Change); });
    connect(absDelete, &QPushButton::clicked, this, [this] { callAbsenceForm(Request::Delete); });
}

void BrowseDIARY::buildDayList(QWidget* parent)
{
    m_daySource = std::make_unique<ui::ViewListSource>(m_data.access(diaryTable()));
    // The list's range reads GLO:Date, so a new global date takes effect when the list starts
    // again from the top.
    m_daySource->bindRange(DIA::ByDateTypeCusName, {data::RangeValue::variable(QStringLiteral("GLO:Date"))});
    data::ExpressionVariables& locals = m_daySource->variables();
    static const char* const flagNames[] = {"LOC:DriverClash1", "LOC:TruckClash1",  "LOC:DriverClash2",
                                            "LOC:TruckClash2",  "LOC:DriverClash3", "LOC:TruckClash3"};
    // Binds the six clash flags to m_marks, so the list's expressions see the marks of the row
    // last passed to m_clash.mark; validateDayRow and formatRow both refresh m_marks before
    // reading a row.
    for (size_t i = 0; i < 6; ++i)
        locals.bind(QString::fromLatin1(flagNames[i]), &m_marks.flags[i]);
    m_dayPane = new ui::ListPane(*m_daySource, parent);
    m_dayPane->setObjectName(QStringLiteral("DayPane"));
    m_dayPane->view()->setObjectName(QStringLiteral("DayList"));
    m_dayPane->scrollBar()->setObjectName(QStringLiteral("DayScroll"));
    m_dayPane->stepLocator = false;
    ui::PagedList& list = m_dayPane->list();
    // Decides per record whether the day list keeps or skips it.
    list.validateRecord = [this] { return validateDayRow(); };
    list.formatRow = [this](ListRow& row, int) {
        const store::Record& r = m_daySource->rec();
        // Marks are recomputed here as well, because m_marks may hold another record's marks by
        // the time a row is formatted.
        m_marks = m_clash.mark(r);
        formatDayRow(row, r, m_marks, globals(), m_ticks);
    };
    m_dayPane->model().setShading(true);
    m_dayPane->setColumns(dayListHeaders(), dayListColumnNames());
    m_dayPane->pageShown = [this] { updateCopyButton(); };
    // A double-click opens the job-day and the right-click menu mirrors the buttons; both
    // follow the buttons' rights.
    m_dayPane->activated = [this] {
        // Does nothing when Change is disabled, so a double-click needs the same rights as the
        // button.
        if (QPushButton* change = button(QStringLiteral("Change")); change->isEnabled())
            change->click();
    };
    m_dayPane->contextMenu = [this](const QPoint& global) {
        const std::unique_ptr<QMenu> menu(dayPopup());
        menu->exec(global);
    };
    QTableView* view = m_dayPane->view();
    view->setItemDelegate(new ui::CellGridDelegate(ColTickBoxes, FirstTickBox, 4, 5, view));
    view->setWordWrap(false);
    view->horizontalHeader()->setSectionsMovable(true);
    // Nine designed widths, indexed by every column before ColTickBoxes.
    const int widths[] = {64, 110, 100, 110, 110, 42, 20, 60, 120};
    for (int c = 0; c < ColTickBoxes; ++c)
        m_dayPane->setDesignedWidth(c, widths[c]);
    // The tick-box column gets 5 × 34 = 170 pixels.
    m_dayPane->setDesignedWidth(ColTickBoxes, 5 * 34);
    // The columns from FirstTickBox up to ColDepotSite are hidden.
    for (int c = FirstTickBox; c < ColDepotSite; ++c)
        view->setColumnHidden(c, true);
    for (int c = ColDepotSite; c < ColumnCount; ++c)
        m_dayPane->setDesignedWidth(c, c == ColDriversInformed || c == ColCrewInformed ? 30 : 70);
}

void BrowseDIARY::buildAbsenceList(QWidget* parent)
{
    m_absSource = std::make_unique<ui::ViewListSource>(m_data.access(absenceTable()));
    m_absPane = new ui::ListPane(*m_absSource, parent);
    m_absPane->setObjectName(QStringLiteral("AbsencePane"));
    m_absPane->view()->setObjectName(QStringLiteral("AbsenceList"));
    m_absPane->stepLocator = false;
    // A short list: the keys and the wheel page it, without a bar of its own.
    m_absPane->scrollBar()->hide();
    m_absPane->list().formatRow = [this](ListRow& row, int) {
        const store::Record& r = m_absSource->rec();
        // The driver's count from the clash data goes to the row formatter along with the absence
        // record.
        formatAbsenceRow(row, r, m_clash.driverCount(r.utf8(ABS::Driver)));
    };
    const auto& fields = absenceTable().fields;
    // Each header names two values, matching the two-line row height set for this pane in
    // fitPages.
    m_absPane->setColumns({QStringLiteral("Driver / From"), QStringLiteral("Reason / To")},
                          QStringList{fields[ABS::Driver].name, fields[ABS::Reason].name});
    m_absPane->setDesignedWidth(0, 150);
    m_absPane->setDesignedWidth(1, 120);
}

void BrowseDIARY::buildMenus()
{
    QMenuBar* bar = menuBar();
    // Adds a named menu item with an optional shortcut; the names let action() find items later.
    auto add = [this](QMenu* menu, const QString& text, const QString& name, const QKeySequence& keys,
                      std::function<void()> act) {
        QAction* a = menu->addAction(text);
        a->setObjectName(name);
        if (!keys.isEmpty())
            a->setShortcut(keys);
        connect(a, &QAction::triggered, this, std::move(act));
        return a;
    };
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    add(file, QStringLiteral("E&xport Diary to CSV"), QStringLiteral("ExportDiary"), {}, [this] { exportDiary(); });
    add(file, QStringLiteral("Export &Calendar..."), QStringLiteral("ExportCalendar"), {},
        [this] { ExportCalendar::run(m_data, this); });
    m_backupAction = add(file, QStringLiteral("Backup / Restore Data"), QStringLiteral("BackupRestore"), {},
                         [this] { backupRestore(); });
    add(file, QStringLiteral("&Archive Jobs..."), QStringLiteral("ArchiveJobs"), {}, [this] {
        bulkArchive(m_data, this);
        // setDate on the same day reloads the note, clashes and both lists after the archive may
        // have changed the data.
        setDate(date());
    });
    add(file, QStringLiteral("&Print Setup ..."), QStringLiteral("PrintSetup"), {}, [this] {
        // The printer is made on first use and kept, so later setups start from earlier choices.
        if (!m_printer)
            m_printer = std::make_unique<QPrinter>();
        QPageSetupDialog setup(m_printer.get(), this);
        setup.setObjectName(QStringLiteral("PrintSetup"));
        presenter().exec(setup);
    });
    file->addSeparator();
    add(file, QStringLiteral("E&xit"), QStringLiteral("Exit"), {}, [this] { close(); });

    QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
    // The edit items act only when a QPlainTextEdit has focus; with any other widget focused they
    // do nothing.
    add(edit, QStringLiteral("Cu&t"), QStringLiteral("Cut"), QKeySequence::Cut, [] {
        if (auto* e = qobject_cast<QPlainTextEdit*>(QApplication::focusWidget()))
            e->cut();
    });
    add(edit, QStringLiteral("&Copy"), QStringLiteral("CopyText"), QKeySequence::Copy, [] {
        if (auto* e = qobject_cast<QPlainTextEdit*>(QApplication::focusWidget()))
            e->copy();
    });
    add(edit, QStringLiteral("&Paste"), QStringLiteral("Paste"), QKeySequence::Paste, [] {
        if (auto* e = qobject_cast<QPlainTextEdit*>(QApplication::focusWidget()))
            e->paste();
    });

    QMenu* viewMenu = bar->addMenu(QStringLiteral("&View"));
    QAction* full = add(viewMenu, QStringLiteral("&Full Screen"), QStringLiteral("FullScreen"),
                        QKeySequence(Qt::CTRL | Qt::Key_F), [this] { toggleFullScreen(); });
    full->setCheckable(true);
    QAction* narrow = add(viewMenu, QStringLiteral("Narrow &Lines"), QStringLiteral("NarrowLines"),
                          QKeySequence(Qt::CTRL | Qt::Key_L), [this] { toggleNarrowLines(); });
    narrow->setCheckable(true);
    // Ctrl+Shift+F12 resets widths, while plain Ctrl+F12 toggles layouts.
    add(viewMenu, QStringLiteral("&Reset Column Widths"), QStringLiteral("ResetColumnWidths"),
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F12), [this] { resetColumnWidths(); });

    bar->addMenu(m_dataMenu);
    add(m_dataMenu, QStringLiteral("Diary &Week View"), QStringLiteral("DiaryWeekView"), {},
        [this] { openWeekView(); });
    add(m_dataMenu, QStringLiteral("Diary &List View"), QStringLiteral("DiaryListView"), {},
        [this] { openDiaryList(); });
    add(m_dataMenu, QStringLiteral("Address Boo&k"), QStringLiteral("AddressBook"), {},
        [this] { BrowseADDRESSBK::browse(m_data, this); });
    add(m_dataMenu, QStringLiteral("Archived Jobs"), QStringLiteral("ArchivedJobs"), {}, [this] {
        BrowseARCHIVE::browse(m_data, this);
        setDate(date());
    });
    add(m_dataMenu, QStringLiteral("DAYNOTE (Debug)"), QStringLiteral("DayNoteDebug"), {}, [this] {
        // The list shows the note on screen; the day is read again afterwards.
        saveDayNote();
        BrowseDAYNOTE::browse(m_data, this);
        setDate(date());
    });
    add(m_dataMenu, QStringLiteral("ACTIVITY (Debug)"), QStringLiteral("ActivityDebug"), {},
        [this] { BrowseACTIVITY::browse(m_data, this); });

    bar->addMenu(m_reportsMenu);
    QMenu* tools = bar->addMenu(QStringLiteral("&Tools"));
    add(tools, QStringLiteral("&Options"), QStringLiteral("Options"), {}, [this] {
        // The options form reads its request from the global request, so it is set before the
        // call.
        ui::globalRequest() = ui::Request::Change;
        UpdateOPTIONS::call(m_data, this);
        // Colours, tab captions and tick-box abbreviations may have changed.
        loadTickBoxes();
        applyTabs();
        selectTab(m_tabs->currentIndex());
        colourDateBox();
        refreshLists();
    });
    add(tools, QStringLiteral("&Check for Updates"), QStringLiteral("CheckForUpdates"), {},
        [this] { checkForUpdatesFrom(*this, m_data, false); });
    m_securityMenu = tools->addMenu(QStringLiteral("&Security"));
    m_securityMenu->setObjectName(QStringLiteral("SecurityMenu"));
    add(m_securityMenu, QStringLiteral("Browse &Users"), QStringLiteral("BrowseUsers"), {}, [this] {
        // Rights are applied again after browsing users, since the current operator's rights may
        // now differ.
        ds_operatorbrowse(m_session->handle());
        applyRights();
    });
    add(m_securityMenu, QStringLiteral("Change &Password"), QStringLiteral("ChangePassword"), {},
        [this] { ds_changepassword(m_session->handle()); });
    m_companyAction = add(tools, QStringLiteral("Company &Name..."), QStringLiteral("CompanyName"), {},
                          [this] { editCompanyName(this); });
    m_testDataAction = add(tools, QStringLiteral("&Add Test Data"), QStringLiteral("AddTestData"), {}, [this] {
        const int added = addTestData();
        inform(globals().productName, QStringLiteral("%1 records added.").arg(added));
    });
    // Hidden until Alt+Shift+D calls showDebugMenu.
    m_testDataAction->setVisible(false);

    fillWindowMenu(bar->addMenu(QStringLiteral("&Window")), this);
    fillHelpMenu(bar->addMenu(QStringLiteral("&Help")), this);

    // Window keys.
    auto key = [this](const QKeySequence& keys, std::function<void()> act) {
        auto* a = new QAction(this);
        a->setShortcut(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, std::move(act));
        addAction(a);
    };
    key(QKeySequence(Qt::CTRL | Qt::Key_F8), [this] {
        if (ui::AccessCheck* check = ui::accessCheck())
            check->setAccess(kRightsItem, kRightsList + QString(27, QLatin1Char('|')));
        applyRights();
    });
    key(QKeySequence(Qt::CTRL | Qt::Key_F12), [this] { toggleLayout(); });
    key(QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_D), [this] { showDebugMenu(); });
}

QTabBar* BrowseDIARY::typeTabs() const { return m_tabs; }
ui::PagedList& BrowseDIARY::dayRows() { return m_dayPane->list(); }
ui::PagedList& BrowseDIARY::absenceRows() { return m_absPane->list(); }
QTableView* BrowseDIARY::dayView() const { return m_dayPane->view(); }
QTableView* BrowseDIARY::absenceView() const { return m_absPane->view(); }

QPushButton* BrowseDIARY::button(const QString& objectName) const { return findChild<QPushButton*>(objectName); }
QAction* BrowseDIARY::action(const QString& objectName) const { return findChild<QAction*>(objectName); }

int BrowseDIARY::date() const { return globals().date; }

// ---- Options, tabs, rights ------------------------------------------------------------------

void BrowseDIARY::loadTickBoxes()
{
    data::FILEMANAGER& options = m_data.access(optionsTable());
    options.setOrder(-1);
    // Reads the first record with order -1; if that read does not come back Benign, the tick-box
    // captions and required flags keep their earlier values.
    if (options.next() != Level::Benign)
        return;
    // Twenty tick boxes, with option n stored at index n − 1.
    for (int n = 1; n <= 20; ++n) {
        m_ticks.shortText[size_t(n - 1)] = options.rec().text(OPT::checkboxShort(n));
        m_ticks.required[size_t(n - 1)] = options.rec().num(OPT::checkboxReq(n)) != 0;
    }
}

void BrowseDIARY::applyTabs()
{
    const Globals& g = globals();
    // A User tab is hidden when its type is blank; its caption is the tab name, else the type. For
    // example, type "Storage" with a blank name shows a tab captioned Storage.
    for (int n = 1; n <= 3; ++n) {
        const int tab = TabUser1 + n - 1;
        const QString type = g.userTypes[size_t(n - 1)].trimmed();
        const QString name = g.userTypeTabNames[size_t(n - 1)].trimmed();
        m_tabs->setTabVisible(tab, !type.isEmpty());
        m_tabs->setTabText(tab, name.isEmpty() ? type : name);
    }
    static const int tabColours[] = {OPT::BoxRunColour, OPT::PackUpColour, OPT::RemovalColour, OPT::User1Colour,
                                     OPT::User2Colour,  OPT::User3Colour,  OPT::ClashColour};
    // The seven tabs from Box Runs to Clashes get colours; the All tab is never coloured here.
    for (int i = 0; i < 7; ++i)
        m_tabs->setTabColour(TabBoxRuns + i, g.colourTabs ? g.colour(tabColours[i]) : -1);
}

void BrowseDIARY::applyRights()
{
    ui::AccessCheck* check = ui::accessCheck();
    // Without an access check every right bit is set.
    m_rights = check ? check->allowed(kRightsItem) : 0xffffffff;
    const bool change = m_rights & RightChange;
    const bool viewRight = m_rights & RightView;
    // Job buttons need the Change right and a job form; absence buttons need the same right and an
    // absence form.
    for (const char* name : {"Insert", "Change", "Delete", "Copy"})
        button(QString::fromLatin1(name))->setEnabled(change && jobForm);
    for (const char* name : {"AbsenceInsert", "AbsenceChange", "AbsenceDelete"})
        button(QString::fromLatin1(name))->setEnabled(change && absenceForm);
    // Copy is set again after the loop, since it also needs a non-empty day list.
    updateCopyButton();
    QPushButton* view = button(QStringLiteral("View"));
    // View is hidden without the View right, not merely disabled.
    view->setVisible(viewRight);
    view->setEnabled(viewRight && jobForm);
    m_backupAction->setEnabled(m_rights & RightBackup);
    m_securityMenu->setEnabled(m_rights & RightSecurity);
    // Only a Supervisor names the company.
    m_companyAction->setEnabled(m_session->handle() != 0
                                && ds_CurrentLevel(m_session->handle()) == DS_LEVEL_SUPERVISOR);
}

void BrowseDIARY::selectTab(int tab)
{
    static const char* const types[] = {"All", "Box Run", "Pack Up", "Removal", "", "", "", "Clash"};
    static const char* const titles[] = {"All entries", "Box Runs", "Pack Ups", "Removals", "", "", "", "Clashes"};
    static const int colours[] = {OPT::DefaultColour, OPT::BoxRunColour, OPT::PackUpColour, OPT::RemovalColour,
                                  OPT::User1Colour,   OPT::User2Colour,  OPT::User3Colour,  OPT::ClashColour};
    // An index out of range is ignored, such as the -1 that currentChanged reports when the bar
    // has no current tab.
    if (tab < 0 || tab >= TabCount)
        return;
    Globals& g = globals();
    // User tabs take the type from the globals and the title from the tab's caption, which
    // applyTabs set.
    if (tab >= TabUser1 && tab <= TabUser3) {
        g.type = g.userTypes[size_t(tab - TabUser1)];
        m_title->setText(m_tabs->tabText(tab));
    } else {
        g.type = QString::fromLatin1(types[tab]);
        m_title->setText(QString::fromLatin1(titles[tab]));
    }
    m_titleColour = g.colour(colours[tab]);
    m_title->setStyleSheet(styleFor(m_titleColour));
    if (m_tabs->currentIndex() != tab) {
        // The blocker keeps currentChanged from calling selectTab again for this same change.
        const QSignalBlocker block(m_tabs);
        m_tabs->setCurrentIndex(tab);
    }
    // Before the window is open there are no orders set, so the lists are not restarted.
    if (m_stage == Stage::Open)
        refreshLists();
}

void BrowseDIARY::setStorageOnly(bool on)
{
    // Blocking the signal stops toggled from calling back here; the lists are refreshed either
    // way.
    if (m_storageOnly->isChecked() != on) {
        const QSignalBlocker block(m_storageOnly);
        m_storageOnly->setChecked(on);
    }
    refreshLists();
}

// ---- The day --------------------------------------------------------------------------------

void BrowseDIARY::setDate(int day)
{
    // A day of zero or less is ignored, leaving the day and lists unchanged.
    if (day <= 0)
        return;
    // The note on screen belongs to the day being left, so it is saved before globals().date
    // moves.
    saveDayNote();
    globals().date = day;
    loadDayNote();
    colourDateBox();
    m_dateText->setText(dayCaption(day));
    {
        m_updatingDate = true;
        // The flag is set and cleared around this one call, so the edit's dateChanged handler
        // ignores only this write.
        m_dateEdit->setDate(store::dateOfDay(day));
        m_updatingDate = false;
    }
    // build reports whether the day has clashes; the warning region and the Clashes tab follow
    // that result.
    const bool clash = m_clash.build(day, 0);
    if (m_clashRegion->isVisibleTo(this) != clash)
        m_clashRegion->setVisible(clash);
    // A day without clashes cannot stay on the Clashes tab: it moves to All, with the signal
    // blocked and selectTab called directly.
    if (!clash && m_tabs->currentIndex() == TabClashes) {
        const QSignalBlocker block(m_tabs);
        m_tabs->setCurrentIndex(TabAll);
        selectTab(TabAll);
    }
    if (m_tabs->isTabVisible(TabClashes) != clash) {
        m_tabs->setTabVisible(TabClashes, clash);
        // A tab shown again while the bar was hidden keeps an empty place until the bar lays
        // its tabs out anew; setting the caption does that.
        m_tabs->setTabText(TabClashes, m_tabs->tabText(TabClashes));
    }
    refreshLists();
}

void BrowseDIARY::saveDayNote()
{
    // Nothing is saved before the window is built, when m_note and m_fullyBooked may not exist
    // yet.
    if (m_stage == Stage::NotOpen)
        return;
    m_notes.save(m_note->toPlainText(), m_fullyBooked->isChecked());
}

void BrowseDIARY::loadDayNote()
{
    m_notes.load(globals().date);
    // The text is replaced only when it differs, since setPlainText resets the cursor and the undo
    // history.
    if (m_note->toPlainText() != m_notes.note())
        m_note->setPlainText(m_notes.note());
    m_fullyBooked->setChecked(m_notes.fullyBooked());
}

void BrowseDIARY::colourDateBox()
{
    const Globals& g = globals();
    const int weekday = store::weekdayOfDay(g.date);
    // Weekdays 1 to 5 take the default colour and any other weekday the weekend colour; a
    // fully-booked tick overrides both.
    m_dateColour = g.colour(weekday >= 1 && weekday <= 5 ? OPT::DefaultColour : OPT::WeekendColour);
    if (m_fullyBooked->isChecked())
        m_dateColour = g.colour(OPT::FullyBookedColour);
    const QString style = styleFor(m_dateColour);
    // The style sheet is reset only when it changes.
    if (m_dateText->styleSheet() != style)
        m_dateText->setStyleSheet(style);
}

void BrowseDIARY::openCalendar()
{
    ui::DateCalendar calendar(date(), this);
    placeCalendar(calendar, *this);
    // The day changes only when the calendar is accepted.
    if (presenter().exec(calendar) == QDialog::Accepted)
        setDate(calendar.selectedDay());
}

// ---- Lists ----------------------------------------------------------------------------------

void BrowseDIARY::refreshLists()
{
    if (m_stage == Stage::NotOpen)
        return;
    // Pages are fitted before the lists restart, so each page holds as many rows as the pane can
    // show.
    fitPages();
    // The orders are chosen once: their ranges and filters read GLO:Date and GLO:Type afresh
    // each time the lists start again from the top.
    if (!m_ordersSet) {
        ui::SortOrder days;
        days.caption = QStringLiteral("ByDateTypeCusName");
        days.key = DIA::ByDateTypeCusName;
        days.fixedParts = 1;
        days.filter = kDayFilter;
        m_dayPane->list().setOrder(days);

        ui::SortOrder absences;
        absences.caption = QStringLiteral("ByToDate");
        absences.key = ABS::ByToDate;
        // With the range from GLO:Date to kLastDay on ByToDate, an absence shows when it covers
        // the day. For example, an absence from day 10 to 14 shows on day 12, but not on day 15,
        // which is beyond its to-date.
        absences.filter = QStringLiteral("(ABS:FromDate<=GLO:Date)");
        m_absPane->list().setOrder(absences);
        data::View& view = m_absSource->view();
        // The view is closed and opened again so the new range takes effect.
        view.close();
        view.setRange({}, data::RangeValue::variable(QStringLiteral("GLO:Date")),
                      data::RangeValue::literal(QString::number(kLastDay)));
        view.open();
        m_ordersSet = true;
    }
    // Both lists start again from the top, so the range and filters read the current date and
    // type.
    m_dayPane->list().top();
    m_absPane->list().top();
    showPages();
}

void BrowseDIARY::showPages()
{
    m_dayPane->showPage();
    m_absPane->showPage();
}

void BrowseDIARY::updateCopyButton()
{
    if (QPushButton* copy = button(QStringLiteral("Copy")))
        copy->setEnabled(!m_dayPane->list().rows().empty() && (m_rights & RightChange) && jobForm);
}

void BrowseDIARY::fitPages()
{
    // The page holds what the list shows: the lists must have their sizes for this window size.
    if (QLayout* l = centralWidget()->layout())
        l->activate();
    // Rows are four lines high: 4 × 15 + 4 = 64 pixels, or 4 × 12 + 4 = 52 with narrow lines.
    m_dayPane->setRowHeight(4 * (m_narrow ? 12 : 15) + 4);
    m_dayPane->fitPage(3);
    m_absPane->setRowHeight(2 * 15 + 4);
    m_absPane->fitPage(1);
}

ui::RecordVerdict BrowseDIARY::validateDayRow()
{
    const store::Record& r = m_daySource->rec();
    m_marks = m_clash.mark(r);
    const bool clashTab = globals().type == QLatin1String("Clash");
    // keepDayRow decides using the marks, whether the Clash tab is selected, the storage-only tick
    // and the row's storage field.
    return keepDayRow(m_marks, clashTab, m_storageOnly->isChecked(), r.num(DIA::Storage) != 0)
               ? ui::RecordVerdict::Accept
               : ui::RecordVerdict::Skip;
}

// ---- Forms ----------------------------------------------------------------------------------

void BrowseDIARY::callJobForm(Request request, bool copy)
{
    if (!jobForm)
        return;
    data::FILEMANAGER& diary = m_data.access(diaryTable());
    // A change, view, delete or copy loads the highlighted job-day into the buffer; a plain insert
    // starts from a cleared record.
    if (request != Request::Insert || copy)
        m_dayPane->list().loadCurrent();  // a copy starts from the highlighted job-day's values
    else
        diary.rec().clear();
    // Read before the form runs, while the buffer still holds the job-day being deleted.
    const QString blockId = request == Request::Delete ? diary.rec().text(DIA::BlockID) : QString();
    ui::globalRequest() = request;
    // Tells the form the buffer holds the highlighted job-day to copy from.
    ui::globalBufferPrimed() = copy;
    const Response response = jobForm(request);
    m_dayPane->list().resetAfterForm(request, response);
    // The whole-job offer follows only a completed delete of a job-day that has a block ID.
    if (request == Request::Delete && response == Response::Completed && !blockId.isEmpty())
        offerWholeJobDelete(blockId);
    // Rereading the same day picks up the form's changes in the note, the clashes and both lists.
    setDate(date());
}

QMenu* BrowseDIARY::dayPopup()
{
    // Each item mirrors its button: disabled with it, and choosing it presses it.
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("DayPopup"));
    const std::pair<const char*, const char*> items[] = {
        {"&Insert", "Insert"}, {"&Change", "Change"}, {"&Delete", "Delete"}, {"&View", "View"}};
    for (const auto& [caption, name] : items) {
        QPushButton* b = button(QString::fromLatin1(name));
        QAction* a = menu->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        // Each item takes its button's enabled state when the menu is built, which happens again
        // for each popup.
        a->setEnabled(b->isEnabled());
        connect(a, &QAction::triggered, b, &QPushButton::click);
    }
    return menu;
}

QMenu* BrowseDIARY::printPopup()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PrintPopup"));
    auto item = [this, menu](const char* caption, const char* name, bool enabled, std::function<void()> act) {
        QAction* a = menu->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        a->setEnabled(enabled);
        connect(a, &QAction::triggered, this, std::move(act));
    };
    item("Day", "PrintDay", bool(printDay), [this] { printDay(); });
    // Single Job needs a printJob handler and at least one row.
    item("Single Job", "PrintJob", printJob && !m_dayPane->list().rows().empty(), [this] {
        // An id of 0 means no job-day could be loaded, so nothing is printed.
        if (const int id = highlightedJobId())
            printJob(id);
    });
    item("Warehouse Sheet", "PrintWarehouse", bool(printWarehouse), [this] { printWarehouse(); });
    menu->addSeparator();
    // Cancel does nothing except close the menu.
    item("Cancel", "PrintCancel", true, [] {});
    return menu;
}

int BrowseDIARY::highlightedJobId()
{
    // Returns 0 when the list is empty or the highlighted record fails to load; otherwise the id
    // read from the diary buffer that loadCurrent filled.
    if (m_dayPane->list().rows().empty() || m_dayPane->list().loadCurrent() != store::Ok)
        return 0;
    return int(m_data.access(diaryTable()).rec().num(DIA::DiaryID));
}

void BrowseDIARY::offerWholeJobDelete(const QString& blockId) { app::offerWholeJobDelete(m_data, blockId, this); }

void BrowseDIARY::callAbsenceForm(Request request)
{
    if (!absenceForm)
        return;
    // Change and delete load the highlighted absence into the buffer first; unlike jobs, there is
    // no copy.
    if (request != Request::Insert)
        m_absPane->list().loadCurrent();
    ui::globalRequest() = request;
    absenceForm(request);
    setDate(date());
}

// ---- Other views of the diary ---------------------------------------------------------------

void BrowseDIARY::openWeekView()
{
    saveDayNote();  // a day just marked fully booked shows so in the week
    const int chosen = BrowseWeekView::choose(m_data, date(), this);
    // A result of 0 or less means no day was chosen, so the current day is read again.
    setDate(chosen > 0 ? chosen : date());
}

void BrowseDIARY::openDiaryList()
{
    saveDayNote();
    ListDIARY::browse(m_data, jobForm, (m_rights & RightChange) != 0, this);
    setDate(date());  // "Go to Day" has set the day to show
}

void BrowseDIARY::exportDiary()
{
    saveDayNote();
    ExportDIARY::run(m_data, this);
    setDate(date());
}

// ---- Layouts --------------------------------------------------------------------------------

void BrowseDIARY::toggleLayout()
{
    if (m_userLayoutShown) {
        // The current columns are kept as the user layout before switching, so changes made while
        // it was shown survive the switch back.
        m_userLayout = m_dayPane->columnLayout();
        m_dayPane->applyColumnLayout(m_designedLayout);
    } else {
        m_dayPane->applyColumnLayout(m_userLayout);
    }
    m_userLayoutShown = !m_userLayoutShown;
}

void BrowseDIARY::writeLayouts()
{
    // Both layouts are cut to 2000 characters before they are written.
    platform::MachineSettings::write(QString::fromLatin1(kOrigBrowseFormat), m_designedLayout.left(2000));
    platform::MachineSettings::write(QString::fromLatin1(kUserBrowseFormat), m_dayPane->columnLayout().left(2000));
}

void BrowseDIARY::resetColumnWidths()
{
    if (askQuestion(QStringLiteral("Reset Column Widths"),
                    QStringLiteral("Are you sure you wish to reset all column widths?"), ButtonYes | ButtonNo, ButtonNo)
        != ButtonYes)
        return;
    // Blank values make the next openWindow fall back to the layout as designed; the program then
    // ends without the usual closing steps.
    platform::MachineSettings::write(QString::fromLatin1(kOrigBrowseFormat), QString());
    platform::MachineSettings::write(QString::fromLatin1(kUserBrowseFormat), QString());
    inform(globals().productName, QStringLiteral("The program will now close."));
    m_stage = Stage::Ended;
    endProgram();
}

// ---- View toggles, debug --------------------------------------------------------------------

void BrowseDIARY::toggleFullScreen()
{
    m_fullScreen = !m_fullScreen;
    // Full screen hides the top area and the button row; the refresh then fits more rows into the
    // freed space.
    m_topArea->setVisible(!m_fullScreen);
    m_buttonRow->setVisible(!m_fullScreen);
    if (QAction* a = action(QStringLiteral("FullScreen")))
        a->setChecked(m_fullScreen);
    refreshLists();
}

void BrowseDIARY::toggleNarrowLines()
{
    m_narrow = !m_narrow;
    if (QAction* a = action(QStringLiteral("NarrowLines")))
        a->setChecked(m_narrow);
    refreshLists();
}

void BrowseDIARY::showDebugMenu()
{
    inform(globals().productName, QStringLiteral("Debug menu available"));
    m_testDataAction->setVisible(true);
}

// ---- Closing --------------------------------------------------------------------------------

void BrowseDIARY::backupRestore()
{
    const QString product = globals().productName;
    const QString text = QStringLiteral("You will now be logged out of ") + product + QStringLiteral(" so that you")
                         + QStringLiteral("|can perform a Backup or Restore.  When complete,")
                         + QStringLiteral("|you will be asked to log back in to ") + product + QStringLiteral(" again.")
                         + QStringLiteral("||Do you want to continue?");
    if (askQuestion(QStringLiteral("Backup / Restore Data"), text, ButtonOk | ButtonCancel, ButtonOk) != ButtonOk)
        return;
    const QString self = QCoreApplication::applicationFilePath();
    // Starts quilsave.exe from the program folder with this program's path as CHAIN, then ends
    // this program.
    platform::startProgram(platform::executablePath(platform::programFolder(), QStringLiteral("quilsave.exe")),
                           {QStringLiteral("CHAIN=\"%1\"").arg(self)});
    m_stage = Stage::Ended;
    endProgram();
}

void BrowseDIARY::shutdown()
{
    // Closed before closeSession, so the saveDayNote callback still writes the note.
    m_stage = Stage::Closed;
    // The lists read through the tables the session is about to close.
    m_daySource->view().close();
    m_absSource->view().close();
    // Cleared so that a later refreshLists sets the orders and reopens the absence view again.
    m_ordersSet = false;
    // Placement, layouts and the closing questions follow only when closeSession reports success.
    if (m_session->closeSession([this] { saveDayNote(); })) {
        platform::IniFile ini = ui::programSettings();
        ui::savePlacement(*this, ini, objectName());
        writeLayouts();
        DiarySession::closingQuestions();
    }
}

void BrowseDIARY::closeEvent(QCloseEvent* event)
{
    // A window that is not open, or has been ended through endProgram, closes without a question.
    if (m_stage != Stage::Open) {
        event->accept();
        return;
    }
    if (askQuestion(globals().productName, QStringLiteral("Are you sure you want to exit?"), ButtonYes | ButtonNo,
                    ButtonNo)
        != ButtonYes) {
        event->ignore();
        return;
    }
    shutdown();
    event->accept();
}

void BrowseDIARY::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Rights are read again whenever this window becomes active, so changes made while another
    // window was active take effect.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_stage == Stage::Open)
        applyRights();
}

bool BrowseDIARY::eventFilter(QObject* watched, QEvent* event)
{
    // A mouse release on the date caption opens the calendar, and on the clash region selects the
    // Clashes tab; both events are consumed.
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == m_dateText) {
            openCalendar();
            return true;
        }
        if (watched == m_clashRegion) {
            selectTab(TabClashes);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void BrowseDIARY::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // After a resize the pages are fitted again and the lists restart, so the day list fills the
    // new size.
    if (m_stage == Stage::Open)
        refreshLists();
}

// ---- Test data ------------------------------------------------------------------------------

int BrowseDIARY::addTestData(int jobs)
{
    // A wait cursor is shown while the jobs are added, and the day is then reread so the new jobs
    // appear.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int added = addTestJobs(m_data, jobs, *QRandomGenerator::global());
    QApplication::restoreOverrideCursor();
    setDate(date());
    return added;
}

}  // namespace hal::app
