#include "diary/BrowseDIARY.h"

#include "data/DiaryData.h"
#include "data/RELATIONMANAGER.h"
#include "errors/Presenter.h"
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
#include "ui/ListWindow.h"
#include "ui/ViewListSource.h"
#include "ui/WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDateEdit>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScrollBar>
#include <map>
#include <QWheelEvent>
#include <QStyleOptionTab>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

namespace hal::app {

using ui::CellColours;
using ui::ListRow;
using ui::Request;
using ui::Response;

namespace {
constexpr int kWhite = 0xFFFFFF;
constexpr int kRed = 0x0000FF;
constexpr int kOrange = 0x0080FF;
constexpr int kSilver = 0xC0C0C0;
constexpr int kGrey = 0x808080;
constexpr int kLastDay = 2994626;  // 31 December 9999
constexpr int kSelectedForegroundRole = Qt::UserRole + 1;
constexpr int kSelectedBackgroundRole = Qt::UserRole + 2;

const QString kDayFilter = QStringLiteral("(DIA:Type = GLO:Type OR GLO:Type = 'All' OR GLO:Type = 'Clash')");
const QString kRightsItem = QStringLiteral("Diary Window");
const QString kRightsList = QStringLiteral("Access|Change|View|Backup|Security");

QColor toColor(int value) { return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff); }

QString styleFor(int colour)
{
    if (colour < 0)
        return {};
    return QStringLiteral("background-color: %1; padding: 4px;").arg(toColor(colour).name());
}

// The first `count` lines of a multi-line text, each cut to `width` characters.
QString firstLines(const QString& text, int count, int width)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(lineBreak);
    if (lines.size() > count)
        lines = lines.mid(0, count);
    for (QString& l : lines)
        l = l.left(width);
    return lines.join('\n');
}

QString weekdayName(int day)
{
    static const char* const names[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    return QString::fromLatin1(names[store::weekdayOfDay(day)]);
}

// The date as "13 Dec 2026".
QString longDate(int day)
{
    return QLocale::c().toString(store::dateOfDay(day), QStringLiteral("d MMM yyyy"));
}

QString timeText(qint64 time)
{
    const QTime t = store::timeOfNumber(int(time));
    return t.isValid() ? t.toString(QStringLiteral("HH:mm")) : QString();
}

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

// The page of a list with the system's colours: every second screen row shaded where the row
// keeps the normal background, and the selected colours of each cell.
class DayListModel : public ui::ListModel {
public:
    DayListModel(ui::PagedList& list, bool shade, QObject* parent)
        : ui::ListModel(list, parent), m_list(list), m_shade(shade)
    {
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(m_list.rows().size()))
            return {};
        const ListRow& row = m_list.rows()[size_t(index.row())];
        const CellColours c = index.column() < int(row.colours.size()) ? row.colours[size_t(index.column())] : CellColours{};
        switch (role) {
        case Qt::BackgroundRole:
            if (c.background >= 0)
                return toColor(c.background);
            return m_shade && index.row() % 2 == 1 ? QVariant(toColor(ui::kAlternateRowColour)) : QVariant();
        case Qt::ForegroundRole: return c.foreground >= 0 ? QVariant(toColor(c.foreground)) : QVariant();
        case kSelectedForegroundRole: return c.selectedForeground >= 0 ? QVariant(toColor(c.selectedForeground)) : QVariant();
        case kSelectedBackgroundRole: return c.selectedBackground >= 0 ? QVariant(toColor(c.selectedBackground)) : QVariant();
        default: return ui::ListModel::data(index, role);
        }
    }

private:
    ui::PagedList& m_list;
    bool m_shade;
};

// Paints a selected cell in the cell's own selected colours where it has them.
class SelectedColourDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!(option->state & QStyle::State_Selected))
            return;
        const QVariant fg = index.data(kSelectedForegroundRole);
        const QVariant bg = index.data(kSelectedBackgroundRole);
        if (fg.isValid())
            option->palette.setColor(QPalette::HighlightedText, fg.value<QColor>());
        if (bg.isValid())
            option->palette.setColor(QPalette::Highlight, bg.value<QColor>());
    }
};

// The tick-box column: four rows of five cells, each with the caption and colours of its
// hidden column.
class TickGridDelegate : public SelectedColourDelegate {
public:
    using SelectedColourDelegate::SelectedColourDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.column() != BrowseDIARY::ColTickBoxes) {
            SelectedColourDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        base.text.clear();
        QStyle* style = base.widget ? base.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &base, painter, base.widget);
        const bool selected = option.state & QStyle::State_Selected;
        const QRect area = option.rect;
        painter->save();
        for (int i = 0; i < 20; ++i) {
            const int r = i / 5, c = i % 5;
            const QRect cell(area.left() + c * area.width() / 5, area.top() + r * area.height() / 4,
                             area.width() / 5, area.height() / 4);
            const QModelIndex box = index.siblingAtColumn(BrowseDIARY::FirstTickBox + i);
            const QVariant bg = box.data(selected ? kSelectedBackgroundRole : int(Qt::BackgroundRole));
            const QVariant fg = box.data(selected ? kSelectedForegroundRole : int(Qt::ForegroundRole));
            // A cell without colours of its own keeps the row's background (shading or highlight).
            if (bg.isValid() && (selected || box.data(Qt::BackgroundRole) != index.data(Qt::BackgroundRole)))
                painter->fillRect(cell, bg.value<QColor>());
            painter->setPen(fg.isValid() ? fg.value<QColor>()
                                         : option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
            painter->drawText(cell.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                              option.fontMetrics.elidedText(box.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                            cell.width() - 4));
        }
        painter->restore();
    }
};

// Type tabs that can carry a colour each.
class ColouredTabBar : public QTabBar {
public:
    using QTabBar::QTabBar;
    void setTabColour(int index, int colour)
    {
        setTabData(index, colour);
        update();
    }
    int tabColour(int index) const { return tabData(index).isValid() ? tabData(index).toInt() : -1; }

protected:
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
                p.fillRect(tabRect(i).adjusted(3, 3, -3, -1), toColor(colour));
            p.drawControl(QStyle::CE_TabBarTabLabel, opt);
        }
    }
};

const std::array<int, 20>& BrowseDIARY::tickBoxOrder()
{
    static const std::array<int, 20> order = {1, 12, 10, 9, 2, 4, 5, 6, 13, 3, 7, 8, 11, 14, 15, 17, 18, 19, 16, 20};
    return order;
}

BrowseDIARY::BrowseDIARY(DiaryData& data, QWidget* parent)
    : QMainWindow(parent), m_data(data), m_session(std::make_unique<DiarySession>(data)), m_clash(data)
{
    setObjectName(QStringLiteral("BrowseDIARY"));
    endProgram = [this] {
        m_ended = true;
        hide();
        QCoreApplication::exit(0);
    };
}

BrowseDIARY::~BrowseDIARY()
{
    // A window dropped without being closed still logs out and records it, without questions.
    if (!m_shutDown && m_built && !m_ended) {
        m_shutDown = true;
        m_daySource->view().close();
        m_absSource->view().close();
        m_session->closeSession([this] { saveDayNote(); });
    }
    // The lists read through the window's tables: drop them before the session closes those.
    m_dayList.reset();
    m_absList.reset();
    m_daySource.reset();
    m_absSource.reset();
}

bool BrowseDIARY::openWindow()
{
    if (m_session->open() != DiarySession::Opened::Ready) {
        m_session->closeSession({});
        m_shutDown = true;
        return false;
    }
    setWindowTitle(globals().productName);
    buildWindow();
    buildMenus();
    m_built = true;

    // Column layouts: blank values take the layout as designed; the user's is shown.
    m_designedLayout = columnLayout();
    QString orig = platform::MachineSettings::read(QString::fromLatin1(kOrigBrowseFormat));
    m_userLayout = platform::MachineSettings::read(QString::fromLatin1(kUserBrowseFormat));
    if (orig.trimmed().isEmpty())
        orig = m_designedLayout;
    if (m_userLayout.trimmed().isEmpty())
        m_userLayout = m_designedLayout;
    m_designedLayout = orig;
    applyColumnLayout(m_userLayout);
    m_userLayoutShown = true;

    platform::IniFile ini = ui::programSettings();
    ui::restorePlacement(*this, ini, objectName());
    loadTickBoxes();
    applyRights();
    applyTabs();
    selectTab(TabAll);
    setDate(globals().date);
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
    m_clashRegion = new QLabel(QStringLiteral("⚠ Clashes on this day"), m_topArea);
    m_clashRegion->setObjectName(QStringLiteral("ClashRegion"));
    m_clashRegion->setCursor(Qt::PointingHandCursor);
    m_clashRegion->setStyleSheet(QStringLiteral("color: white; background-color: red; padding: 4px; font-weight: bold;"));
    m_clashRegion->installEventFilter(this);
    top->addWidget(m_clashRegion);
    top->addStretch();
    m_dateText = new QLabel(m_topArea);
    m_dateText->setObjectName(QStringLiteral("DateString"));
    m_dateText->setCursor(Qt::PointingHandCursor);
    m_dateText->installEventFilter(this);
    QFont big = m_dateText->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    m_dateText->setFont(big);
    top->addWidget(m_dateText);
    top->addStretch();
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
    m_dateEdit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    for (QWidget* w : std::initializer_list<QWidget*>{previous, calendarButton, next, m_fullyBooked, m_dateEdit})
        top->addWidget(w);
    layout->addWidget(m_topArea);

    m_tabs = new ColouredTabBar(central);
    m_tabs->setObjectName(QStringLiteral("TypeTabs"));
    m_tabs->setExpanding(false);
    m_tabs->setDrawBase(true);
    for (const char* caption : {"All", "Box Runs", "Pack Ups", "Removals", "User 1", "User 2", "User 3", "Clashes"})
        m_tabs->addTab(QString::fromLatin1(caption));
    layout->addWidget(m_tabs);

    // The day list.
    m_daySource = std::make_unique<ui::ViewListSource>(m_data.access(diaryTable()));
    m_daySource->bindRange(DIA::ByDateTypeCusName, {data::RangeValue::variable(QStringLiteral("GLO:Date"))});
    data::ExpressionVariables& locals = m_daySource->variables();
    static const char* const flagNames[] = {"LOC:DriverClash1", "LOC:TruckClash1", "LOC:DriverClash2",
                                            "LOC:TruckClash2",  "LOC:DriverClash3", "LOC:TruckClash3"};
    for (size_t i = 0; i < 6; ++i)
        locals.bind(QString::fromLatin1(flagNames[i]), &m_marks.flags[i]);
    m_dayList = std::make_unique<ui::PagedList>(*m_daySource);
    m_dayList->validateRecord = [this] { return validateDayRow(); };
    m_dayList->formatRow = [this](ListRow& row, int) { formatDayRow(row); };
    m_dayView = new QTableView(central);
    m_dayView->setObjectName(QStringLiteral("DayList"));
    m_dayModel = new DayListModel(*m_dayList, true, this);
    QStringList headers = {QStringLiteral("Type"), QStringLiteral("Customer Name"), QStringLiteral("Home/Work/Email"),
                           QStringLiteral("Loading Address"), QStringLiteral("Unloading Address"), QStringLiteral("Vol"),
                           QStringLiteral("S"), QStringLiteral("Reference"), QStringLiteral("Special Instruction"),
                           QStringLiteral("Tick Boxes")};
    for (int n : tickBoxOrder())
        headers << QStringLiteral("%1").arg(n);
    headers << QStringLiteral("Depot/Site") << QStringLiteral("Truck 1") << QStringLiteral("Truck 2")
            << QStringLiteral("Truck 3") << QStringLiteral("Driver 1") << QStringLiteral("Driver 2")
            << QStringLiteral("Driver 3") << QStringLiteral("Drv") << QStringLiteral("Crw") << QStringLiteral("Crew");
    m_dayModel->setHeaders(headers);
    m_dayView->setModel(m_dayModel);
    m_dayView->setItemDelegate(new TickGridDelegate(m_dayView));
    m_dayView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_dayView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_dayView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_dayView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_dayView->verticalHeader()->hide();
    m_dayView->setWordWrap(false);
    m_dayView->installEventFilter(this);
    m_dayView->horizontalHeader()->setSectionsMovable(true);
    const int widths[] = {64, 110, 100, 110, 110, 42, 20, 60, 120};
    for (int c = 0; c < ColTickBoxes; ++c)
        m_dayView->setColumnWidth(c, widths[c]);
    m_dayView->setColumnWidth(ColTickBoxes, 5 * 34);
    for (int c = FirstTickBox; c < ColDepotSite; ++c)
        m_dayView->setColumnHidden(c, true);
    for (int c = ColDepotSite; c < ColumnCount; ++c)
        m_dayView->setColumnWidth(c, c == ColDriversInformed || c == ColCrewInformed ? 30 : 70);
    // The list holds one page only: its scroll bar moves the page, as the keys do.
    auto* dayRow = new QHBoxLayout;
    dayRow->addWidget(m_dayView);
    m_dayScroll = new QScrollBar(Qt::Vertical, central);
    m_dayScroll->setObjectName(QStringLiteral("DayScroll"));
    m_dayScroll->setRange(0, 2);
    m_dayScroll->setValue(1);
    dayRow->addWidget(m_dayScroll);
    layout->addLayout(dayRow, 3);
    connect(m_dayScroll, &QScrollBar::actionTriggered, this, [this](int action) {
        static const std::map<int, int> keys = {
            {QAbstractSlider::SliderSingleStepAdd, Qt::Key_Down}, {QAbstractSlider::SliderSingleStepSub, Qt::Key_Up},
            {QAbstractSlider::SliderPageStepAdd, Qt::Key_PageDown}, {QAbstractSlider::SliderPageStepSub, Qt::Key_PageUp},
            {QAbstractSlider::SliderToMinimum, Qt::Key_Home},      {QAbstractSlider::SliderToMaximum, Qt::Key_End}};
        if (const auto it = keys.find(action); it != keys.end())
            pageKey(*m_dayList, it->second);
        m_dayScroll->setSliderPosition(1);
    });

    m_buttonRow = new QWidget(central);
    auto* buttons = new QHBoxLayout(m_buttonRow);
    buttons->setContentsMargins(0, 0, 0, 0);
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
    m_absSource = std::make_unique<ui::ViewListSource>(m_data.access(absenceTable()));
    m_absList = std::make_unique<ui::PagedList>(*m_absSource);
    m_absList->formatRow = [this](ListRow& row, int) { formatAbsenceRow(row); };
    m_absView = new QTableView(central);
    m_absView->setObjectName(QStringLiteral("AbsenceList"));
    m_absModel = new DayListModel(*m_absList, false, this);
    m_absModel->setHeaders({QStringLiteral("Driver / From"), QStringLiteral("Reason / To")});
    m_absView->setModel(m_absModel);
    m_absView->setItemDelegate(new SelectedColourDelegate(m_absView));
    m_absView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_absView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_absView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_absView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_absView->verticalHeader()->hide();
    m_absView->installEventFilter(this);
    m_absView->setColumnWidth(0, 150);
    m_absView->setColumnWidth(1, 120);
    absences->addWidget(m_absView);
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

    connect(previous, &QPushButton::clicked, this, [this] { setDate(date() - 1); });
    connect(next, &QPushButton::clicked, this, [this] { setDate(date() + 1); });
    connect(calendarButton, &QPushButton::clicked, this, &BrowseDIARY::openCalendar);
    connect(m_dateEdit, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (!m_updatingDate && d.isValid())
            setDate(store::dayNumber(d));
    });
    connect(m_fullyBooked, &QCheckBox::clicked, this, [this] {
        saveDayNote();
        colourDateBox();
    });
    connect(m_storageOnly, &QCheckBox::toggled, this, [this](bool on) { setStorageOnly(on); });
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int i) { selectTab(i); });
    connect(view, &QPushButton::clicked, this, [this] { callJobForm(Request::View); });
    connect(insert, &QPushButton::clicked, this, [this] { callJobForm(Request::Insert); });
    connect(change, &QPushButton::clicked, this, [this] { callJobForm(Request::Change); });
    connect(remove, &QPushButton::clicked, this, [this] { callJobForm(Request::Delete); });
    connect(copy, &QPushButton::clicked, this, [this] { callJobForm(Request::Insert, true); });
    connect(absInsert, &QPushButton::clicked, this, [this] { callAbsenceForm(Request::Insert); });
    connect(absChange, &QPushButton::clicked, this, [this] { callAbsenceForm(Request::Change); });
    connect(absDelete, &QPushButton::clicked, this, [this] { callAbsenceForm(Request::Delete); });
    connect(m_dayView, &QTableView::clicked, this, [this](const QModelIndex& i) {
        m_dayList->setChoice(i.row() + 1);
    });
    connect(m_absView, &QTableView::clicked, this, [this](const QModelIndex& i) {
        m_absList->setChoice(i.row() + 1);
    });
}

void BrowseDIARY::buildMenus()
{
    QMenuBar* bar = menuBar();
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
    m_backupAction = add(file, QStringLiteral("Backup / Restore Data"), QStringLiteral("BackupRestore"), {},
                         [this] { backupRestore(); });
    add(file, QStringLiteral("&Print Setup ..."), QStringLiteral("PrintSetup"), {}, [this] {
        if (!m_printer)
            m_printer = std::make_unique<QPrinter>();
        QPageSetupDialog setup(m_printer.get(), this);
        setup.setObjectName(QStringLiteral("PrintSetup"));
        presenter().exec(setup);
    });
    file->addSeparator();
    add(file, QStringLiteral("E&xit"), QStringLiteral("Exit"), {}, [this] { close(); });

    QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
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
    add(viewMenu, QStringLiteral("&Reset Column Widths"), QStringLiteral("ResetColumnWidths"),
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F12), [this] { resetColumnWidths(); });

    QMenu* tools = bar->addMenu(QStringLiteral("&Tools"));
    m_securityMenu = tools->addMenu(QStringLiteral("&Security"));
    m_securityMenu->setObjectName(QStringLiteral("SecurityMenu"));
    add(m_securityMenu, QStringLiteral("Browse &Users"), QStringLiteral("BrowseUsers"), {},
        [this] { ds_operatorbrowse(m_session->handle()); applyRights(); });
    add(m_securityMenu, QStringLiteral("Change &Password"), QStringLiteral("ChangePassword"), {},
        [this] { ds_changepassword(m_session->handle()); });
    m_companyAction = add(tools, QStringLiteral("Company &Name..."), QStringLiteral("CompanyName"), {},
                          [this] { editCompanyName(this); });
    m_testDataAction = add(tools, QStringLiteral("&Add Test Data"), QStringLiteral("AddTestData"), {}, [this] {
        const int added = addTestData();
        inform(globals().productName, QStringLiteral("%1 records added.").arg(added));
    });
    m_testDataAction->setVisible(false);

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    add(help, QStringLiteral("About ") + globals().productName, QStringLiteral("About"), {}, [] {
        inform(QStringLiteral("About ") + globals().productName,
               globals().productName + QStringLiteral("|Version ") + globals().version);
    });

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

QPushButton* BrowseDIARY::button(const QString& objectName) const { return findChild<QPushButton*>(objectName); }
QAction* BrowseDIARY::action(const QString& objectName) const { return findChild<QAction*>(objectName); }

int BrowseDIARY::date() const { return globals().date; }

// ---- Options, tabs, rights ------------------------------------------------------------------

void BrowseDIARY::loadTickBoxes()
{
    data::FILEMANAGER& options = m_data.access(optionsTable());
    options.setOrder(-1);
    if (options.next() != Level::Benign)
        return;
    for (int n = 1; n <= 20; ++n) {
        m_tickShort[size_t(n - 1)] = options.rec().text(OPT::checkboxShort(n));
        m_tickRequired[size_t(n - 1)] = options.rec().num(OPT::checkboxReq(n)) != 0;
    }
}

void BrowseDIARY::applyTabs()
{
    const Globals& g = globals();
    for (int n = 1; n <= 3; ++n) {
        const int tab = TabUser1 + n - 1;
        const QString type = g.userTypes[size_t(n - 1)].trimmed();
        const QString name = g.userTypeTabNames[size_t(n - 1)].trimmed();
        m_tabs->setTabVisible(tab, !type.isEmpty());
        m_tabs->setTabText(tab, name.isEmpty() ? type : name);
    }
    static const int tabColours[] = {OPT::BoxRunColour, OPT::PackUpColour, OPT::RemovalColour, OPT::User1Colour,
                                     OPT::User2Colour,  OPT::User3Colour,  OPT::ClashColour};
    for (int i = 0; i < 7; ++i)
        m_tabs->setTabColour(TabBoxRuns + i, g.colourTabs ? g.colour(tabColours[i]) : -1);
}

void BrowseDIARY::applyRights()
{
    ui::AccessCheck* check = ui::accessCheck();
    m_rights = check ? check->allowed(kRightsItem) : 0xffffffff;
    const bool change = m_rights & RightChange;
    const bool viewRight = m_rights & RightView;
    for (const char* name : {"Insert", "Change", "Delete", "Copy"})
        button(QString::fromLatin1(name))->setEnabled(change && jobForm);
    for (const char* name : {"AbsenceInsert", "AbsenceChange", "AbsenceDelete"})
        button(QString::fromLatin1(name))->setEnabled(change && absenceForm);
    if (!m_dayList->rows().size())
        button(QStringLiteral("Copy"))->setEnabled(false);
    QPushButton* view = button(QStringLiteral("View"));
    view->setVisible(viewRight);
    view->setEnabled(viewRight && jobForm);
    m_backupAction->setEnabled(m_rights & RightBackup);
    m_securityMenu->setEnabled(m_rights & RightSecurity);
    // Only a Supervisor names the company.
    m_companyAction->setEnabled(m_session->handle() != 0 && ds_CurrentLevel(m_session->handle()) == DS_LEVEL_SUPERVISOR);
}

void BrowseDIARY::selectTab(int tab)
{
    static const char* const types[] = {"All", "Box Run", "Pack Up", "Removal", "", "", "", "Clash"};
    static const char* const titles[] = {"All entries", "Box Runs", "Pack Ups", "Removals", "", "", "", "Clashes"};
    static const int colours[] = {OPT::DefaultColour, OPT::BoxRunColour, OPT::PackUpColour, OPT::RemovalColour,
                                  OPT::User1Colour,   OPT::User2Colour,  OPT::User3Colour,  OPT::ClashColour};
    if (tab < 0 || tab >= TabCount)
        return;
    Globals& g = globals();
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
        const QSignalBlocker block(m_tabs);
        m_tabs->setCurrentIndex(tab);
    }
    if (m_built)
        refreshLists();
}

void BrowseDIARY::setStorageOnly(bool on)
{
    if (m_storageOnly->isChecked() != on) {
        const QSignalBlocker block(m_storageOnly);
        m_storageOnly->setChecked(on);
    }
    refreshLists();
}

// ---- The day --------------------------------------------------------------------------------

void BrowseDIARY::setDate(int day)
{
    if (day <= 0)
        return;
    saveDayNote();
    globals().date = day;
    loadDayNote();
    colourDateBox();
    m_dateText->setText(weekdayName(day) + QLatin1Char(' ') + longDate(day));
    {
        m_updatingDate = true;
        m_dateEdit->setDate(store::dateOfDay(day));
        m_updatingDate = false;
    }
    const bool clash = m_clash.build(day, 0);
    if (m_clashRegion->isVisibleTo(this) != clash)
        m_clashRegion->setVisible(clash);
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
    if (!m_built || m_noteDate == 0)
        return;
    const QString text = m_note->toPlainText();
    const bool booked = m_fullyBooked->isChecked();
    if (text == m_storedNote && booked == m_storedFullyBooked)
        return;
    data::FILEMANAGER& notes = m_data.access(dayNoteTable());
    store::Record& r = notes.rec();
    r.clear();
    r.setNum(DAY::Date, m_noteDate);
    const bool found = notes.fetch(DAY::ByDate) == Level::Benign;
    if (!found) {
        r.clear();
        r.setNum(DAY::Date, m_noteDate);
    }
    r.setText(DAY::Note, text);
    r.setNum(DAY::FullyBooked, booked ? 1 : 0);
    const Level level = found ? notes.update() : notes.insert();
    if (level == Level::Benign) {
        m_storedNote = text;
        m_storedFullyBooked = booked;
    }
}

void BrowseDIARY::loadDayNote()
{
    data::FILEMANAGER& notes = m_data.access(dayNoteTable());
    store::Record& r = notes.rec();
    const int day = globals().date;
    r.clear();
    r.setNum(DAY::Date, day);
    if (notes.fetch(DAY::ByDate) != Level::Benign) {
        // Every day shown gets its record, so the note can always be rewritten in place.
        r.clear();
        r.setNum(DAY::Date, day);
        notes.insert();
    }
    m_noteDate = day;
    m_storedNote = r.text(DAY::Note);
    m_storedFullyBooked = r.num(DAY::FullyBooked) != 0;
    if (m_note->toPlainText() != m_storedNote)
        m_note->setPlainText(m_storedNote);
    m_fullyBooked->setChecked(m_storedFullyBooked);
}

void BrowseDIARY::colourDateBox()
{
    const Globals& g = globals();
    const int weekday = store::weekdayOfDay(g.date);
    m_dateColour = g.colour(weekday >= 1 && weekday <= 5 ? OPT::DefaultColour : OPT::WeekendColour);
    if (m_fullyBooked->isChecked())
        m_dateColour = g.colour(OPT::FullyBookedColour);
    const QString style = styleFor(m_dateColour);
    if (m_dateText->styleSheet() != style)
        m_dateText->setStyleSheet(style);
}

void BrowseDIARY::openCalendar()
{
    const Globals& g = globals();
    ui::DateCalendar calendar(date(), this);
    // Near the mouse, tuned by the calendar settings of OPTIONS.
    constexpr double windowFactor = 1.0;
    constexpr double mouseFactor = 1.0;
    const QPoint mouse = QCursor::pos();
    const int left = int(x() * windowFactor * g.calendarPositionScaler + mouse.x() * mouseFactor * g.calendarSizeScaler)
                     - 100 + g.calendarXOffset;
    const int topEdge = int(y() * windowFactor * g.calendarPositionScaler + mouse.y() * mouseFactor * g.calendarSizeScaler)
                        + 40 + g.calendarYOffset;
    calendar.move(left, topEdge);
    if (presenter().exec(calendar) == QDialog::Accepted)
        setDate(calendar.selectedDay());
}

// ---- Lists ----------------------------------------------------------------------------------

void BrowseDIARY::refreshLists()
{
    if (!m_built)
        return;
    fitPages();
    // The orders are chosen once: their ranges and filters read GLO:Date and GLO:Type afresh
    // each time the lists start again from the top.
    if (!m_ordersSet) {
        ui::SortOrder days;
        days.caption = QStringLiteral("ByDateTypeCusName");
        days.key = DIA::ByDateTypeCusName;
        days.fixedParts = 1;
        days.filter = kDayFilter;
        m_dayList->setOrder(days);

        ui::SortOrder absences;
        absences.caption = QStringLiteral("ByToDate");
        absences.key = ABS::ByToDate;
        absences.filter = QStringLiteral("(ABS:FromDate<=GLO:Date)");
        m_absList->setOrder(absences);
        data::View& view = m_absSource->view();
        view.close();
        view.setRange({}, data::RangeValue::variable(QStringLiteral("GLO:Date")),
                      data::RangeValue::literal(QString::number(kLastDay)));
        view.open();
        m_ordersSet = true;
    }
    m_dayList->top();
    m_absList->top();
    showPages();
}

void BrowseDIARY::showPages()
{
    m_dayModel->refresh();
    m_absModel->refresh();
    const int lines = 4;
    const int lineHeight = m_narrow ? 12 : 15;
    m_dayView->verticalHeader()->setDefaultSectionSize(lines * lineHeight + 4);
    m_absView->verticalHeader()->setDefaultSectionSize(2 * 15 + 4);
    if (m_dayList->currentChoice() > 0)
        m_dayView->selectRow(m_dayList->currentChoice() - 1);
    if (m_absList->currentChoice() > 0)
        m_absView->selectRow(m_absList->currentChoice() - 1);
    button(QStringLiteral("Copy"))->setEnabled(!m_dayList->rows().empty() && (m_rights & RightChange) && jobForm);
}

void BrowseDIARY::fitPages()
{
    // The page holds what the list shows: the lists must have their sizes for this window size.
    if (QLayout* l = centralWidget()->layout())
        l->activate();
    const int rowHeight = 4 * (m_narrow ? 12 : 15) + 4;
    const int dayRows = std::max(1, (m_dayView->viewport()->height()) / rowHeight);
    m_dayList->lastItems = std::max(dayRows, 3);
    m_absList->lastItems = std::max(1, m_absView->viewport()->height() / 34);
}

ui::RecordVerdict BrowseDIARY::validateDayRow()
{
    const store::Record& r = m_daySource->rec();
    m_marks = m_clash.mark(r);
    const bool clashTab = globals().type == QLatin1String("Clash");
    return keepDayRow(m_marks, clashTab, m_storageOnly->isChecked(), r.num(DIA::Storage) != 0)
               ? ui::RecordVerdict::Accept
               : ui::RecordVerdict::Skip;
}

void BrowseDIARY::formatDayRow(ListRow& row)
{
    const store::Record& r = m_daySource->rec();
    const Globals& g = globals();
    m_marks = m_clash.mark(r);
    row.values.clear();
    row.colours.assign(ColumnCount, CellColours{});
    QStringList v;
    v << r.text(DIA::Type) + QLatin1Char('\n') + r.text(DIA::BoxRunType);
    v << firstLines(r.text(DIA::CustomerName), 2, 250);
    v << r.text(DIA::CustomerHomeNo) + QLatin1Char('\n') + r.text(DIA::CustomerWorkNo) + QLatin1Char('\n')
             + r.text(DIA::CustomerEmail);
    v << firstLines(r.text(DIA::LoadingAddress), 4, 100);
    v << firstLines(r.text(DIA::UnloadingAddress), 4, 100);
    v << QString::number(r.num(DIA::Volume));
    const bool storage = r.num(DIA::Storage) != 0;
    v << (storage ? QStringLiteral("S") : QString());
    v << r.text(DIA::Reference);
    v << r.text(DIA::Status) + QLatin1Char('\n') + firstLines(r.text(DIA::SpecialInstruction), 3, 250);
    v << QString();  // the grid draws the twenty cells below
    for (int n : tickBoxOrder())
        v << m_tickShort[size_t(n - 1)];
    v << timeText(r.num(DIA::DepotTime)) + QLatin1Char('\n') + timeText(r.num(DIA::SiteTime));
    for (int n = 1; n <= 3; ++n)
        v << r.text(DIA::truckRegNo(n));
    for (int n = 1; n <= 3; ++n)
        v << r.text(DIA::driver(n));
    v << (r.num(DIA::DriverInformed) ? QStringLiteral("✔") : QStringLiteral("✘"));
    v << (r.num(DIA::CrewInformed) ? QStringLiteral("✔") : QStringLiteral("✘"));
    v << (r.num(DIA::CrewNumber) ? QString::number(r.num(DIA::CrewNumber)) : QString()) + QLatin1Char('\n')
             + firstLines(r.text(DIA::CrewNames), 3, 200);
    row.values = v;

    // The type cell in its type's colour.
    const QString type = r.text(DIA::Type);
    int typeColour = -1;
    if (type == QLatin1String("Pack Up"))
        typeColour = g.colour(OPT::PackUpColour);
    else if (type == QLatin1String("Removal"))
        typeColour = g.colour(OPT::RemovalColour);
    else if (type == QLatin1String("Box Run"))
        typeColour = g.colour(OPT::BoxRunColour);
    else {
        for (int n = 1; n <= 3; ++n) {
            if (!type.isEmpty() && type == g.userTypes[size_t(n - 1)]) {
                typeColour = g.colour(OPT::User1Colour + n - 1);
                break;
            }
        }
    }
    if (typeColour >= 0)
        row.colours[ColType] = CellColours{0, typeColour, 0, typeColour};
    const CellColours clash{kWhite, kRed, kWhite, kRed};
    for (int n = 1; n <= 3; ++n) {
        if (m_marks.truckClash(n))
            row.colours[size_t(ColTruck1 + n - 1)] = clash;
        if (m_marks.driverClash(n))
            row.colours[size_t(ColDriver1 + n - 1)] = clash;
    }
    if (storage)
        row.colours[ColStorage] = CellColours{kWhite, kOrange, kWhite, kOrange};
    for (size_t i = 0; i < 20; ++i) {
        const int n = tickBoxOrder()[i];
        const bool ticked = r.num(DIA::checkbox(n)) != 0;
        if (ticked)
            continue;
        row.colours[FirstTickBox + i] = m_tickRequired[size_t(n - 1)] ? CellColours{kWhite, kOrange, kWhite, kOrange}
                                                                      : CellColours{kSilver, -1, kGrey, -1};
    }
}

void BrowseDIARY::formatAbsenceRow(ListRow& row)
{
    const store::Record& r = m_absSource->rec();
    row.values = {r.text(ABS::Driver) + QLatin1Char('\n') + shortDateText(int(r.num(ABS::FromDate))),
                  r.text(ABS::Reason) + QLatin1Char('\n') + shortDateText(int(r.num(ABS::ToDate)))};
    CellColours c;
    const QString reason = r.text(ABS::Reason);
    if (reason == QLatin1String("HOLIDAY"))
        c = {0x008000, 0xDEF3DE, -1, 0x008000};
    else if (reason == QLatin1String("SICKNESS"))
        c = {0x000080, 0xD2D2FF, -1, 0x000080};
    else if (reason == QLatin1String("OTHER"))
        c = {kGrey, 0xF0F0F0, -1, kGrey};
    if (m_clash.driverCount(r.utf8(ABS::Driver)) > 1)
        c = {kWhite, kRed, kWhite, kRed};
    row.colours.assign(2, c);
}

void BrowseDIARY::pageKey(ui::PagedList& list, int key)
{
    switch (key) {
    case Qt::Key_Up: list.up(); break;
    case Qt::Key_Down: list.down(); break;
    case Qt::Key_PageUp: list.pageUp(); break;
    case Qt::Key_PageDown: list.pageDown(); break;
    case Qt::Key_Home: list.top(); break;
    case Qt::Key_End: list.bottom(); break;
    default: return;
    }
    showPages();
}

// ---- Forms ----------------------------------------------------------------------------------

void BrowseDIARY::callJobForm(Request request, bool copy)
{
    if (!jobForm)
        return;
    data::FILEMANAGER& diary = m_data.access(diaryTable());
    if (request != Request::Insert)
        m_dayList->loadCurrent();
    else if (copy)
        m_dayList->loadCurrent();  // the new job-day starts from the highlighted one's values
    else
        diary.rec().clear();
    const QString blockId = request == Request::Delete ? diary.rec().text(DIA::BlockID) : QString();
    ui::globalRequest() = request;
    const Response response = jobForm(request);
    m_dayList->resetAfterForm(request, response);
    if (request == Request::Delete && response == Response::Completed && !blockId.isEmpty())
        offerWholeJobDelete(blockId);
    setDate(date());
}

namespace {
// The first job-day of a block still stored, in the alias's buffer; false when none is left.
bool firstOfBlock(data::FILEMANAGER& alias, const QString& blockId)
{
    alias.rec().clear();
    alias.rec().setText(DIA::BlockID, blockId);
    if (alias.setOrderFrom(DIA::ByBlockIDDate) != Level::Benign)
        return false;
    return alias.next() == Level::Benign && alias.rec().text(DIA::BlockID) == blockId;
}
}  // namespace

void BrowseDIARY::offerWholeJobDelete(const QString& blockId)
{
    data::FILEMANAGER& alias = m_data.access(aliasDiaryTable());
    if (!firstOfBlock(alias, blockId))
        return;  // the last day of the job is gone: nothing to ask

    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("MultiDayDelete"));
    dialog.setWindowTitle(QStringLiteral("Delete multi-day job?"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(
        expandLineBreaks(QStringLiteral("This is a multi-day job.||Do you want to delete the whole job, or just this day's entry?")),
        &dialog));
    auto* row = new QHBoxLayout;
    auto* whole = new QPushButton(QStringLiteral("Whole Job"), &dialog);
    whole->setObjectName(QStringLiteral("WholeJob"));
    auto* thisDay = new QPushButton(QStringLiteral("This Day"), &dialog);
    thisDay->setObjectName(QStringLiteral("ThisDay"));
    row->addWidget(whole);
    row->addWidget(thisDay);
    layout->addLayout(row);
    constexpr int kWholeJob = 10;
    constexpr int kThisDay = 11;
    connect(whole, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(kWholeJob); });
    connect(thisDay, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(kThisDay); });
    if (presenter().exec(dialog) != kWholeJob)
        return;

    // Each day goes under the job-day's delete rules (archived first), without more questions.
    data::RELATIONMANAGER& relate = m_data.relate(aliasDiaryTable());
    if (relate.open() != Level::Benign)
        return;
    for (int guard = 0; guard < 10000 && firstOfBlock(alias, blockId); ++guard) {
        if (relate.deleteRecord(false) != Level::Benign)
            break;
    }
    relate.close();
}

void BrowseDIARY::callAbsenceForm(Request request)
{
    if (!absenceForm)
        return;
    if (request != Request::Insert)
        m_absList->loadCurrent();
    ui::globalRequest() = request;
    absenceForm(request);
    setDate(date());
}

// ---- Layouts --------------------------------------------------------------------------------

QString BrowseDIARY::columnLayout() const
{
    QStringList parts;
    const QHeaderView* h = m_dayView->horizontalHeader();
    for (int visual = 0; visual < h->count(); ++visual) {
        const int logical = h->logicalIndex(visual);
        parts << QStringLiteral("%1:%2").arg(logical).arg(h->sectionSize(logical));
    }
    return parts.join(',');
}

void BrowseDIARY::applyColumnLayout(const QString& layout)
{
    QHeaderView* h = m_dayView->horizontalHeader();
    const QStringList parts = layout.split(',', Qt::SkipEmptyParts);
    // Only a layout that names every column says where each one goes.
    const bool order = parts.size() == h->count();
    int visual = 0;
    for (const QString& part : parts) {
        const QStringList fw = part.split(':');
        bool okColumn = false, okWidth = false;
        const int column = fw.value(0).toInt(&okColumn);
        const int width = fw.value(1).toInt(&okWidth);
        if (!okColumn || !okWidth || column < 0 || column >= h->count() || width < 0)
            continue;
        h->resizeSection(column, width);
        const int from = h->visualIndex(column);
        if (order && from != visual)
            h->moveSection(from, visual);
        ++visual;
    }
}

void BrowseDIARY::toggleLayout()
{
    if (m_userLayoutShown) {
        m_userLayout = columnLayout();
        applyColumnLayout(m_designedLayout);
    } else {
        applyColumnLayout(m_userLayout);
    }
    m_userLayoutShown = !m_userLayoutShown;
}

void BrowseDIARY::writeLayouts()
{
    platform::MachineSettings::write(QString::fromLatin1(kOrigBrowseFormat), m_designedLayout.left(2000));
    platform::MachineSettings::write(QString::fromLatin1(kUserBrowseFormat), columnLayout().left(2000));
}

void BrowseDIARY::resetColumnWidths()
{
    if (askQuestion(QStringLiteral("Reset Column Widths"), QStringLiteral("Are you sure you wish to reset all column widths?"),
                    ButtonYes | ButtonNo, ButtonNo)
        != ButtonYes)
        return;
    platform::MachineSettings::write(QString::fromLatin1(kOrigBrowseFormat), QString());
    platform::MachineSettings::write(QString::fromLatin1(kUserBrowseFormat), QString());
    inform(globals().productName, QStringLiteral("The program will now close."));
    m_ended = true;
    endProgram();
}

// ---- View toggles, debug --------------------------------------------------------------------

void BrowseDIARY::toggleFullScreen()
{
    m_fullScreen = !m_fullScreen;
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
    platform::startProgram(platform::executablePath(platform::programFolder(), QStringLiteral("quilsave.exe")),
                           {QStringLiteral("CHAIN=\"%1\"").arg(self)});
    m_ended = true;
    endProgram();
}

void BrowseDIARY::shutdown()
{
    m_shutDown = true;
    // The lists read through the tables the session is about to close.
    m_daySource->view().close();
    m_absSource->view().close();
    m_ordersSet = false;
    if (m_session->closeSession([this] { saveDayNote(); })) {
        platform::IniFile ini = ui::programSettings();
        ui::savePlacement(*this, ini, objectName());
        writeLayouts();
        DiarySession::closingQuestions();
    }
}

void BrowseDIARY::closeEvent(QCloseEvent* event)
{
    if (m_ended || m_shutDown || !m_built) {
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
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_built && !m_shutDown)
        applyRights();
}

bool BrowseDIARY::eventFilter(QObject* watched, QEvent* event)
{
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
    if (event->type() == QEvent::KeyPress && (watched == m_dayView || watched == m_absView)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown
            || key == Qt::Key_Home || key == Qt::Key_End) {
            pageKey(watched == m_dayView ? *m_dayList : *m_absList, key);
            return true;
        }
    }
    if (event->type() == QEvent::Wheel && (watched == m_dayView || watched == m_absView)) {
        const bool up = static_cast<QWheelEvent*>(event)->angleDelta().y() > 0;
        pageKey(watched == m_dayView ? *m_dayList : *m_absList, up ? Qt::Key_Up : Qt::Key_Down);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void BrowseDIARY::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (m_built && !m_shutDown)
        refreshLists();
}

// ---- Test data ------------------------------------------------------------------------------

int BrowseDIARY::addTestData(int jobs)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QRandomGenerator* rng = QRandomGenerator::global();
    static const char* const firstNames[] = {"Alan", "Barry", "Colin", "Dave", "Eddie", "Frank", "Gary", "Harry",
                                             "Ian", "Jack", "Keith", "Lee", "Mick", "Nigel", "Owen", "Pete",
                                             "Ray", "Steve", "Terry", "Vince", "Wayne", "Andy", "Brian", "Carl"};
    QStringList trucks;
    QStringList people;
    // Registrations and names are unique keys: a repeated random pick is drawn again.
    data::FILEMANAGER& truck = m_data.access(truckTable());
    if (truck.open() == Level::Benign) {
        for (int tries = 0; trucks.size() < 20 && tries < 500; ++tries) {
            truck.rec().clear();
            const QString reg = QStringLiteral("HAL %1").arg(rng->bounded(100, 1000));
            truck.rec().setText(TRU::TruckRegNo, reg);
            if (truck.tryInsert() == store::Ok)
                trucks << reg;
        }
        truck.close();
    }
    data::FILEMANAGER& driver = m_data.access(driverTable());
    if (driver.open() == Level::Benign) {
        for (int tries = 0; people.size() < 20 && tries < 500; ++tries) {
            driver.rec().clear();
            const QString name = QString::fromLatin1(firstNames[rng->bounded(int(std::size(firstNames)))]);
            driver.rec().setText(DRI::Driver, name);
            if (driver.tryInsert() == store::Ok)
                people << name;
        }
        driver.close();
    }
    static const char* const types[] = {"Box Run", "Removal", "Pack Up"};
    data::FILEMANAGER& diary = m_data.access(diaryTable());
    const int today = store::today();
    const QString fourLines = QStringLiteral("Line 1\r\nLine 2\r\nLine 3\r\nLine 4");
    int added = 0;
    for (int i = 0; i < jobs; ++i) {
        if (diary.prime() != Level::Benign)
            break;
        store::Record& r = diary.rec();
        r.setText(DIA::BlockID, platform::newGuidText());
        r.setText(DIA::Type, QString::fromLatin1(types[rng->bounded(3)]));
        r.setNum(DIA::Date, today + rng->bounded(31));
        r.setText(DIA::CustomerName, QStringLiteral("CusName%1").arg(rng->bounded(10, 100)));
        r.setText(DIA::CustomerHomeNo, QStringLiteral("020 8%1 %2").arg(rng->bounded(100, 1000)).arg(rng->bounded(1000, 10000)));
        r.setText(DIA::Reference, QStringLiteral("Ref%1").arg(rng->bounded(10, 100)));
        r.setText(DIA::LoadingAddress, fourLines);
        r.setText(DIA::UnloadingAddress, fourLines);
        r.setNum(DIA::Volume, rng->bounded(1001));
        r.setText(DIA::Status, QStringLiteral("Status ") + QChar(QLatin1Char(char('A' + rng->bounded(26)))));
        r.setText(DIA::SpecialInstruction, QStringLiteral("Line 1\r\nLine 2\r\nLine 3"));
        const int time = store::timeNumber(9, 0) + rng->bounded(8 * 4 + 1) * store::TimeSpinStep;
        r.setNum(DIA::DepotTime, time);
        r.setNum(DIA::SiteTime, time);
        if (!trucks.isEmpty())
            r.setText(DIA::TruckRegNo1, trucks[rng->bounded(int(trucks.size()))]);
        if (!people.isEmpty())
            r.setText(DIA::Driver1, people[rng->bounded(int(people.size()))]);
        for (int n = 1; n <= 20; ++n)
            r.setNum(DIA::checkbox(n), rng->bounded(2));
        if (diary.insert() == Level::Benign)
            ++added;
    }
    QApplication::restoreOverrideCursor();
    setDate(date());
    return added;
}

}  // namespace hal::app
