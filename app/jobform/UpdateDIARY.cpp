/*
 * Runs the edit window for one DIARY job-day. It builds four tabs of widgets bound to fields,
 * fills the type, truck and driver lists, and copies the record to and from the widgets that
 * binding does not cover. When a record is ready, recordReady primes a new job and lists the days
 * that share its block id. It also sets view mode and marks resources already booked that day. On
 * save, beforeWrite asks for the span and clash questions, applies the box-run rules and sets
 * stamps. It leaves m_span and m_saveChanged for afterWrite, which adds the further days or
 * carries changes to the whole job.
 */
#include "jobform/UpdateDIARY.h"

#include "addressbook/BrowseADDRESSBK.h"
#include "data/CurrentUser.h"
#include "data/DiaryData.h"
#include "data/View.h"
#include "diary/CalendarPlacement.h"
#include "diary/ClashChecks.h"
#include "errors/Presenter.h"
#include "jobform/JobClashQuestions.h"
#include "jobform/JobRecord.h"
#include "jobform/MapLinks.h"
#include "jobform/SpanDays.h"
#include "jobform/TimeSpinBox.h"
#include "diary/WholeJobQuestion.h"
#include "platform/Shell.h"
#include "startup/Globals.h"
#include "store/DayNumbers.h"
#include "tables/Tables.h"
#include "ui/DateCalendar.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace hal::app {

namespace {

// The red value used in the style sheet for required tick boxes.
constexpr int kRed = 255;
// The tick boxes as they stand in four rows of five.
constexpr std::array<int, 20> kTickOrder = {1, 12, 10, 9, 2, 4, 5, 6, 13, 3, 7, 8, 11, 14, 15, 17, 18, 19, 16, 20};

QString boxName(const char* stem, int n)
{
    // The number is padded to two digits. For example, "KEY_" and 7 give "KEY_07".
    return QString::fromLatin1(stem) + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

template <typename T>
T* named(T* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

QLineEdit* lineEdit(QWidget* parent, const char* name, int width)
{
    auto* e = named(new QLineEdit(parent), QString::fromLatin1(name));
    e->setMaxLength(width);
    return e;
}

QPushButton* button(QWidget* parent, const QString& caption, const char* name, const QString& tip = {})
{
    auto* b = named(new QPushButton(caption, parent), QString::fromLatin1(name));
    if (!tip.isEmpty())
        b->setToolTip(tip);
    b->setAutoDefault(false);
    return b;
}

// Multi-line fields are stored with CR LF line breaks; the editor shows plain line feeds.
QString storedLines(const QString& shown)
{
    // CR LF is collapsed to LF first, so line breaks that are already stored are not doubled. For
    // example, "a\r\nb\nc" becomes "a\r\nb\r\nc".
    QString s = shown;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return s;
}

// Two texts that differ only in line-break form count as the same.
bool sameLines(const QString& a, const QString& b) { return storedLines(a) == storedLines(b); }

void showLines(QPlainTextEdit* edit, const QString& stored)
{
    QString s = stored;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    edit->setPlainText(s);
}

// The text of a multi-line field goes into the record only when it really differs, so that
// showing a record never changes it.
void readLines(QPlainTextEdit* edit, store::Record& rec, int field)
{
    const QString shown = edit->toPlainText();
    if (!sameLines(shown, rec.text(field)))
        rec.setText(field, storedLines(shown));
}

// The lookup uses the item data, which is the plain name, not the shown text. An empty name
// matches the blank first item.
void setListName(QComboBox* list, const QString& name)
{
    int i = list->findData(name);
    if (i < 0) {
        // A name the list does not offer (an archived truck, a crew-only driver, one that was
        // renamed) is kept as the job has it.
        list->addItem(name, name);
        i = list->count() - 1;
    }
    list->setCurrentIndex(i);
}

QString listName(const QComboBox* list)
{
    // An index of -1 means nothing is chosen. It gives an empty name, just as the blank first item
    // does.
    return list->currentIndex() < 0 ? QString() : list->currentData().toString();
}

// Day 0 means no date and shows as blank.
QString dateText(int day) { return day ? shortDateText(day) : QString(); }

// A time number that gives no valid time shows as blank here, unlike in TimeSpinBox.
QString timeText(int time)
{
    const QTime t = store::timeOfNumber(time);
    return t.isValid() ? t.toString(QStringLiteral("HH:mm")) : QString();
}

}  // namespace

// loadOptions must run before the tabs are built, because the Details tab takes its captions and
// the red flags from the options it reads. The diary and its alias stay open for the life of the
// form.
UpdateDIARY::UpdateDIARY(DiaryData& data, bool copy, QWidget* parent)
    : detail::JobFormTable(ui::DataFormTable(data.relate(diaryTable()))),
      ui::FormWindow(QStringLiteral("UpdateDIARY"), m_jobTable, parent),
      m_data(data),
      m_copy(copy)
{
    // The other station's values are shown on a conflict; Ctrl+H brings the user's back.
    m_jobTable.redisplay = true;
    m_data.access(diaryTable()).open();
    m_data.access(aliasDiaryTable()).open();
    loadOptions();

    // The base window's layout is treated as a vertical box. The header goes in at 0, above
    // everything else, and the tabs at 1 with all the stretch.
    auto* outer = static_cast<QVBoxLayout*>(layout());
    auto* header = new QWidget(this);
    outer->insertWidget(0, header);
    m_tabs = named(new QTabWidget(this), QStringLiteral("tabs"));
    outer->insertWidget(1, m_tabs, 1);
    buildHeader();
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->addWidget(m_box);
    headerLayout->addWidget(m_typeTitle);
    headerLayout->addWidget(m_storageString);
    headerLayout->addStretch();
    m_tabs->addTab(buildGeneralTab(), QStringLiteral("General"));
    m_tabs->addTab(buildDetailsTab(), QStringLiteral("Details"));
    m_tabs->addTab(buildTruckTab(), QStringLiteral("Truck"));
    m_tabs->addTab(buildAuditTab(), QStringLiteral("Audit Info"));
    buildFooter();
    okButton()->setText(QStringLiteral("OK"));
    okButton()->setToolTip(QStringLiteral("Save changes and close window"));
    cancelButton()->setText(QStringLiteral("Cancel"));
    cancelButton()->setToolTip(QStringLiteral("Close window without saving"));
    // The type list is filled after the tabs, because m_type is created in the General tab.
    fillTypeList();
    fillResourceLists();
    // By default addresses come from the address book. The hook can be replaced, and applyLayout
    // disables the lookup buttons when it is empty.
    pickAddress = [this] { return BrowseADDRESSBK::pickAddress(m_data, this); };
}

UpdateDIARY::~UpdateDIARY()
{
    // Closed in the reverse order of opening.
    m_data.access(aliasDiaryTable()).close();
    m_data.access(diaryTable()).close();
}

namespace {
std::vector<std::function<void(UpdateDIARY&, DiaryData&)>>& setups()
{
    // A single list shared by every form. Each setup added applies to every later call, in the
    // order it was added.
    static std::vector<std::function<void(UpdateDIARY&, DiaryData&)>> s;
    return s;
}
}  // namespace

void UpdateDIARY::addSetup(std::function<void(UpdateDIARY&, DiaryData&)> setup) { setups().push_back(std::move(setup)); }

// The setups run after construction and before run. This lets them set hooks such as printJob,
// pickCrewMember and editResource before the record is shown.
ui::Response UpdateDIARY::call(DiaryData& data, bool copy, QWidget* parent)
{
    UpdateDIARY form(data, copy, parent);
    for (const auto& setup : setups())
        setup(form, data);
    return form.run();
}

// ---- Building -------------------------------------------------------------------------------

void UpdateDIARY::buildHeader()
{
    m_box = named(new QFrame(this), QStringLiteral("BOX1"));
    m_box->setFixedSize(28, 28);
    m_box->setFrameShape(QFrame::Box);
    // Without auto-fill, the palette colour that applyTypeColour sets would not be painted.
    m_box->setAutoFillBackground(true);
    m_typeTitle = named(new QLabel(this), QStringLiteral("DIA:TYPE:2"));
    QFont big = m_typeTitle->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    m_typeTitle->setFont(big);
    m_storageString = named(new QLabel(QStringLiteral("(Storage)"), this), QStringLiteral("STORAGESTRING"));
    m_storageString->setFont(big);
}

QWidget* UpdateDIARY::buildGeneralTab()
{
    auto* tab = new QWidget(this);
    auto* form = new QFormLayout(tab);
    m_type = named(new QComboBox(tab), QStringLiteral("DIA:TYPE"));
    form->addRow(QStringLiteral("Type:"), m_type);

    auto* boxRun = named(new QGroupBox(QStringLiteral("Box Run Type"), tab), QStringLiteral("DIA:BOXRUNTYPE"));
    auto* boxRunRow = new QHBoxLayout(boxRun);
    m_delivery = named(new QRadioButton(QStringLiteral("Delivery"), boxRun), QStringLiteral("Delivery"));
    m_collection = named(new QRadioButton(QStringLiteral("Collection"), boxRun), QStringLiteral("Collection"));
    boxRunRow->addWidget(m_delivery);
    boxRunRow->addWidget(m_collection);
    form->addRow(boxRun);
    m_storage = named(new QCheckBox(QStringLiteral("Storage"), tab), QStringLiteral("DIA:STORAGE"));
    form->addRow(m_storage);

    auto* dateRow = new QHBoxLayout;
    m_date = named(new QDateEdit(tab), QStringLiteral("DIA:DATE"));
    m_date->setDisplayFormat(QStringLiteral("dddd, d MMMM yyyy"));
    // The minimum date, shown as blank, stands for no date. screenToRecord stores NoDate when the
    // date is at the minimum.
    m_date->setMinimumDate(store::dateOfDay(4));
    m_date->setSpecialValueText(QStringLiteral(" "));
    m_calendar = button(tab, QStringLiteral("..."), "CALENDAR", QStringLiteral("Select a Date"));
    dateRow->addWidget(m_date, 1);
    dateRow->addWidget(m_calendar);
    form->addRow(QStringLiteral("Date:"), dateRow);

    m_customer = lineEdit(tab, "DIA:CUSTOMERNAME", 250);
    form->addRow(QStringLiteral("Customer Name:"), m_customer);
    auto* phones = new QHBoxLayout;
    m_homeNo = lineEdit(tab, "DIA:CUSTOMERHOMENO", 20);
    m_workNo = lineEdit(tab, "DIA:CUSTOMERWORKNO", 20);
    phones->addWidget(m_homeNo);
    phones->addWidget(m_workNo);
    form->addRow(QStringLiteral("Home/Work Tel No:"), phones);
    auto* emailRow = new QHBoxLayout;
    m_email = lineEdit(tab, "DIA:CUSTOMEREMAIL", 100);
    m_emailButton = button(tab, QStringLiteral("Send Email..."), "EMAILBUTTON");
    emailRow->addWidget(m_email, 1);
    emailRow->addWidget(m_emailButton);
    form->addRow(QStringLiteral("Customer Email:"), emailRow);

    // Builds one address row: a prompt, an editor four lines tall, and a side column holding the
    // address-book and map buttons. The prompt text is set later by applyLayout.
    auto addressRow = [&](QLabel*& prompt, QPlainTextEdit*& edit, QPushButton*& lookup, QPushButton*& map,
                          const char* field, const char* lookupName, const char* mapName, const QString& mapTip) {
        prompt = new QLabel(tab);
        edit = named(new QPlainTextEdit(tab), QString::fromLatin1(field));
        edit->setTabChangesFocus(true);
        edit->setFixedHeight(edit->fontMetrics().lineSpacing() * 4 + 12);
        lookup = button(tab, QStringLiteral("..."), lookupName, QStringLiteral("Choose from Address Book"));
        map = button(tab, QStringLiteral("Map >>"), mapName, mapTip);
        auto* row = new QHBoxLayout;
        row->addWidget(edit, 1);
        auto* side = new QVBoxLayout;
        side->addWidget(lookup);
        side->addWidget(map);
        side->addStretch();
        row->addLayout(side);
        form->addRow(prompt, row);
    };
    addressRow(m_loadingPrompt, m_loading, m_lookupLoading, m_loadingMap, "DIA:LOADINGADDRESS", "LOOKUPLOADINGBUTTON",
               "LOADINGMAPBUTTON", QStringLiteral("Show Loading Address on Google Maps"));
    addressRow(m_unloadingPrompt, m_unloading, m_lookupUnloading, m_unloadingMap, "DIA:UNLOADINGADDRESS",
               "LOOKUPUNLOADINGBUTTON", "UNLOADINGMAPBUTTON", QStringLiteral("Show Unloading Address on Google Maps"));
    m_loadingPrompt->setObjectName(QStringLiteral("LoadingPrompt"));
    m_unloadingPrompt->setObjectName(QStringLiteral("UnloadingPrompt"));

    auto* lastRow = new QHBoxLayout;
    m_route = button(tab, QStringLiteral(">> Route >>"), "ROUTEMAPBUTTON",
                     QStringLiteral("Plot a route from the Loading Address to the Unloading Address on Google Maps"));
    m_print = button(tab, QStringLiteral("Print Job"), "BUTTON6");
    lastRow->addWidget(m_route);
    lastRow->addStretch();
    lastRow->addWidget(m_print);
    form->addRow(lastRow);

    // Only the plain fields are bound. Type, box-run type, date, addresses and the six lists are
    // copied by hand in recordToScreen and screenToRecord.
    bindField(m_storage, DIA::Storage);
    bindField(m_customer, DIA::CustomerName);
    bindField(m_homeNo, DIA::CustomerHomeNo);
    bindField(m_workNo, DIA::CustomerWorkNo);
    bindField(m_email, DIA::CustomerEmail);

    // A new type changes the title, the colour box and which address fields are enabled.
    connect(m_type, &QComboBox::currentTextChanged, this, [this] {
        m_typeTitle->setText(m_type->currentText());
        applyTypeColour();
        applyLayout();
    });
    connect(m_delivery, &QRadioButton::toggled, this, [this] { applyLayout(); });
    connect(m_collection, &QRadioButton::toggled, this, [this] { applyLayout(); });
    connect(m_storage, &QCheckBox::toggled, m_storageString, &QLabel::setVisible);
    connect(m_calendar, &QPushButton::clicked, this, &UpdateDIARY::chooseDate);
    connect(m_emailButton, &QPushButton::clicked, this,
            [this] { platform::shellOpen(QStringLiteral("mailto:") + store::fitText(m_email->text(), 0)); });
    connect(m_loadingMap, &QPushButton::clicked, this, [this] { openMap(true); });
    connect(m_unloadingMap, &QPushButton::clicked, this, [this] { openMap(false); });
    connect(m_route, &QPushButton::clicked, this, &UpdateDIARY::openRoute);
    connect(m_lookupLoading, &QPushButton::clicked, this, [this] { chooseAddress(true); });
    connect(m_lookupUnloading, &QPushButton::clicked, this, [this] { chooseAddress(false); });
    // Prints by the stored DiaryID. Nothing happens when no printJob hook has been set.
    connect(m_print, &QPushButton::clicked, this, [this] {
        if (printJob)
            printJob(int(formTable().rec().num(DIA::DiaryID)));
    });
    return tab;
}

QWidget* UpdateDIARY::buildDetailsTab()
{
    auto* tab = new QWidget(this);
    auto* layout = new QVBoxLayout(tab);
    auto* form = new QFormLayout;
    m_volume = named(new QSpinBox(tab), QStringLiteral("DIA:VOLUME"));
    // The full int range, so any stored volume can be shown without being clamped.
    m_volume->setRange(-2147483647, 2147483647);
    m_volume->setToolTip(QStringLiteral("Volume in Cu.Ft."));
    form->addRow(QStringLiteral("Volume:"), m_volume);
    m_reference = lineEdit(tab, "DIA:REFERENCE", 20);
    form->addRow(QStringLiteral("Reference:"), m_reference);
    m_status = lineEdit(tab, "DIA:STATUS", 100);
    form->addRow(QStringLiteral("Status:"), m_status);
    m_instruction = named(new QPlainTextEdit(tab), QStringLiteral("DIA:SPECIALINSTRUCTION"));
    m_instruction->setTabChangesFocus(true);
    form->addRow(QStringLiteral("Special Instruction:"), m_instruction);
    layout->addLayout(form);

    auto* grid = new QGridLayout;
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    for (size_t i = 0; i < kTickOrder.size(); ++i) {
        const int n = kTickOrder[i];
        auto* cell = new QVBoxLayout;
        auto* box = named(new QCheckBox(tab), boxName("DIA:CHECKBOX_", n));
        auto* key = named(new QLabel(tab), boxName("KEY_", n));
        key->setFont(small);
        key->setWordWrap(true);
        cell->addWidget(box);
        cell->addWidget(key);
        cell->addStretch();
        grid->addLayout(cell, int(i / 5), int(i % 5));
        // Boxes are kept by box number, not by position on screen.
        m_ticks[size_t(n - 1)] = box;
        m_keys[size_t(n - 1)] = key;
    }
    // Bound in box-number order so the history follows the record's layout.
    for (int n = 1; n <= 20; ++n) {
        bindField(m_ticks[size_t(n - 1)], DIA::checkbox(n));
        const QString caption = m_tickLong[size_t(n - 1)].trimmed();
        m_ticks[size_t(n - 1)]->setText(caption);
        m_keys[size_t(n - 1)]->setText(m_tickDesc[size_t(n - 1)].trimmed());
        // A box without a caption is not in use: it is hidden, and its stored value stays.
        m_ticks[size_t(n - 1)]->setVisible(!caption.isEmpty());
        m_keys[size_t(n - 1)]->setVisible(!caption.isEmpty());
        // Boxes that the options mark as required show their caption in red, as the warning label
        // below explains.
        if (m_tickRequired[size_t(n - 1)])
            m_ticks[size_t(n - 1)]->setStyleSheet(QStringLiteral("QCheckBox { color: #%1; }")
                                                      .arg(QColor(kRed & 0xFF, 0, 0).name().mid(1)));
    }
    layout->addLayout(grid);
    auto* warning = named(new QLabel(QStringLiteral("Items in RED will show a warning if not ticked"), tab),
                          QStringLiteral("REDWARNINGPROMPT"));
    warning->setStyleSheet(QStringLiteral("color: red;"));
    layout->addWidget(warning);

    auto* times = new QHBoxLayout;
    m_depotTime = named(new TimeSpinBox(tab), QStringLiteral("DIA:DEPOTTIME"));
    m_siteTime = named(new TimeSpinBox(tab), QStringLiteral("DIA:SITETIME"));
    times->addWidget(new QLabel(QStringLiteral("Depot / Site Time:"), tab));
    times->addWidget(m_depotTime);
    times->addWidget(m_siteTime);
    times->addStretch();
    layout->addLayout(times);

    bindField(m_volume, DIA::Volume);
    bindField(m_reference, DIA::Reference);
    bindField(m_status, DIA::Status);
    bindField(m_depotTime, DIA::DepotTime);
    bindField(m_siteTime, DIA::SiteTime);
    return tab;
}

QWidget* UpdateDIARY::buildTruckTab()
{
    auto* tab = new QWidget(this);
    auto* form = new QFormLayout(tab);
    static const char* truckNames[] = {"TRU:TRUCKREGNO", "DIA:TRUCKREGNO2", "DIA:TRUCKREGNO3"};
    static const char* driverNames[] = {"DRI:DRIVER", "DIA:DRIVER2", "DIA:DRIVER3"};
    auto* trucks = new QGridLayout;
    auto* drivers = new QGridLayout;
    for (int i = 0; i < 3; ++i) {
        m_trucks[size_t(i)] = named(new QComboBox(tab), QString::fromLatin1(truckNames[i]));
        m_drivers[size_t(i)] = named(new QComboBox(tab), QString::fromLatin1(driverNames[i]));
        trucks->addWidget(new QLabel(QStringLiteral("Truck %1").arg(i + 1), tab), 0, i);
        trucks->addWidget(m_trucks[size_t(i)], 1, i);
        drivers->addWidget(m_drivers[size_t(i)], 0, i);
        // Each list can add or amend its truck or person, from its own right-click menu.
        for (auto [list, truck] : {std::pair{m_trucks[size_t(i)], true}, std::pair{m_drivers[size_t(i)], false}}) {
            auto* edit = new QAction(QStringLiteral("&Add/Amend..."), list);
            edit->setObjectName(list->objectName() + QStringLiteral(":Edit"));
            list->addAction(edit);
            list->setContextMenuPolicy(Qt::ActionsContextMenu);
            // The list and its kind are captured for each menu action, so each action edits the
            // name in its own list.
            connect(edit, &QAction::triggered, this, [this, list, truck] { editResourceOf(list, truck); });
        }
    }
    form->addRow(QStringLiteral("Trucks:"), trucks);
    form->addRow(QStringLiteral("Drivers:"), drivers);
    m_crewNumber = named(new QSpinBox(tab), QStringLiteral("DIA:CREWNUMBER"));
    // The crew count is limited to 0 to 99.
    m_crewNumber->setRange(0, 99);
    form->addRow(QStringLiteral("No. of Crew:"), m_crewNumber);
    auto* checks = new QGroupBox(QStringLiteral("Confirmation Checks"), tab);
    auto* checksLayout = new QVBoxLayout(checks);
    m_driverInformed = named(new QCheckBox(QStringLiteral("All Drivers Informed of Start Time"), checks),
                             QStringLiteral("DIA:DRIVERINFORMED"));
    m_crewInformed = named(new QCheckBox(QStringLiteral("All Crew Informed of Start TIme"), checks),
                           QStringLiteral("DIA:CREWINFORMED"));
    checksLayout->addWidget(m_driverInformed);
    checksLayout->addWidget(m_crewInformed);
    form->addRow(checks);
    m_crewNames = lineEdit(tab, "DIA:CREWNAMES", 250);
    form->addRow(QStringLiteral("Crew Names:"), m_crewNames);
    form->addRow(new QLabel(QStringLiteral("(Note: crew names will NOT be checked for clashes)"), tab));
    m_chooseCrew = button(tab, QStringLiteral("Select from Drivers..."), "CHOOSECREWBUTTON");
    form->addRow(m_chooseCrew);
    connect(m_chooseCrew, &QPushButton::clicked, this, &UpdateDIARY::chooseCrew);

    bindField(m_crewNumber, DIA::CrewNumber);
    bindField(m_driverInformed, DIA::DriverInformed);
    bindField(m_crewInformed, DIA::CrewInformed);
    bindField(m_crewNames, DIA::CrewNames);
    return tab;
}

QWidget* UpdateDIARY::buildAuditTab()
{
    auto* tab = new QWidget(this);
    auto* form = new QFormLayout(tab);
    static const char* captions[] = {"Date Created:",      "Time Created:",      "User Created:",
                                     "Date Last Amended:", "Time Last Amended:", "User Last Amended:"};
    static const char* names[] = {"DIA:DATECREATED",      "DIA:TIMECREATED",      "DIA:USERCREATED",
                                  "DIA:DATELASTAMENDED", "DIA:TIMELASTAMENDED", "DIA:USERLASTAMENDED"};
    // Six read-only fields, in stamp order. showAudit fills them, because they are not bound and
    // cannot be edited.
    for (size_t i = 0; i < m_audit.size(); ++i) {
        m_audit[i] = named(new QLineEdit(tab), QString::fromLatin1(names[i]));
        m_audit[i]->setReadOnly(true);
        form->addRow(QString::fromLatin1(captions[i]), m_audit[i]);
    }
    return tab;
}

void UpdateDIARY::buildFooter()
{
    QHBoxLayout* row = buttonRow();
    m_multiDay = named(new QLabel(this), QStringLiteral("MULTIDAYSTRING"));
    m_previous = button(this, QStringLiteral("<<"), "VCR_PREVIOUSBUTTON", QStringLiteral("Previous day of job"));
    m_next = button(this, QStringLiteral(">>"), "VCR_NEXTBUTTON", QStringLiteral("Next day of job"));
    // The day label and the previous and next buttons go before the base window's own buttons.
    // Apply goes after them.
    row->insertWidget(0, m_multiDay);
    row->insertWidget(1, m_previous);
    row->insertWidget(2, m_next);
    m_apply = button(this, QStringLiteral("Apply"), "SAVE", QStringLiteral("Save changes and keep window open"));
    row->addWidget(m_apply);
    connect(m_previous, &QPushButton::clicked, this, &UpdateDIARY::previousDay);
    connect(m_next, &QPushButton::clicked, this, &UpdateDIARY::nextDay);
    // Saves without closing the window.
    connect(m_apply, &QPushButton::clicked, this, [this] { applyForm(); });
}

// ---- Lists and options ----------------------------------------------------------------------

void UpdateDIARY::loadOptions()
{
    data::FILEMANAGER& options = m_data.access(optionsTable());
    // If the options cannot be opened or hold no record, m_optionsRead stays false. Every tick
    // caption then stays empty, so all twenty tick boxes are hidden, and recordReady uses the
    // built-in default times.
    if (options.open() != Level::Benign)
        return;
    options.setOrder(-1);
    if (options.next() == Level::Benign) {
        const store::Record& r = options.rec();
        for (int n = 1; n <= 20; ++n) {
            m_tickLong[size_t(n - 1)] = r.text(OPT::checkboxLong(n));
            m_tickDesc[size_t(n - 1)] = r.text(OPT::checkboxDesc(n));
            m_tickRequired[size_t(n - 1)] = r.num(OPT::checkboxReq(n)) != 0;
        }
        m_defaultDepot = int(r.num(OPT::DefaultDepotTime));
        m_defaultSite = int(r.num(OPT::DefaultSiteTime));
        m_optionsRead = true;
    }
    options.close();
}

void UpdateDIARY::fillTypeList()
{
    // The three fixed types come first. User types follow, trimmed, and blank ones are left out.
    m_type->addItems({QStringLiteral("Box Run"), QStringLiteral("Pack Up"), QStringLiteral("Removal")});
    for (const QString& t : globals().userTypes) {
        if (!t.trimmed().isEmpty())
            m_type->addItem(t.trimmed());
    }
}

void UpdateDIARY::fillResourceLists()
{
    // Each list reads its own alias, so the six lists page independently of each other and of
    // the windows that browse the fleet and the staff.
    struct Source {
        QComboBox* list;
        const store::TableDef* def;
        int nameField;
        int key;
        QString filter;
    };
    // Archived trucks and drivers are left out of every list, and crew-only people are left out of
    // the driver lists. setListName still shows them when a job already names them.
    const Source sources[] = {
        {m_trucks[0], &truckTable(), TRU::TruckRegNo, TRU::ByTruckRegNo, QStringLiteral("TRU:Archived=0")},
        {m_trucks[1], &aliasTruck2Table(), TRU::TruckRegNo, TRU::ByTruckRegNo, QStringLiteral("A_TRU2:Archived=0")},
        {m_trucks[2], &aliasTruck3Table(), TRU::TruckRegNo, TRU::ByTruckRegNo, QStringLiteral("A_TRU3:Archived=0")},
        {m_drivers[0], &driverTable(), DRI::Driver, DRI::ByDriver, QStringLiteral("DRI:CrewOnly=0 AND DRI:Archived=0")},
        {m_drivers[1], &aliasDriver2Table(), DRI::Driver, DRI::ByDriver,
         QStringLiteral("A_DRI2:CrewOnly=0 AND A_DRI2:Archived=0")},
        {m_drivers[2], &aliasDriver3Table(), DRI::Driver, DRI::ByDriver,
         QStringLiteral("A_DRI3:CrewOnly=0 AND A_DRI3:Archived=0")},
    };
    for (const Source& s : sources) {
        s.list->clear();
        // The blank first item lets a job have no truck or driver in that slot.
        s.list->addItem(QString(), QString());
        data::FILEMANAGER& file = m_data.access(*s.def);
        // A table that cannot be opened leaves its list with only the blank item.
        if (file.open() != Level::Benign)
            continue;
        data::View view(file);
        view.setOrder(s.key);
        view.setFilter(s.filter);
        if (view.open() == Level::Benign) {
            while (view.next() == store::Ok) {
                const QString name = file.rec().text(s.nameField);
                s.list->addItem(name, name);
            }
            view.close();
        }
        file.close();
    }
}

void UpdateDIARY::markBookedResources()
{
    // Which trucks and drivers are already taken on the day on screen (by other jobs or by an
    // absence): marked in the lists, never hidden or blocked.
    const int date = int(formTable().rec().num(DIA::Date));
    const int ownId = int(formTable().rec().num(DIA::DiaryID));
    ClashChecks tally(m_data);
    // Counts what is taken on the form's date by every record except this one, so the job does not
    // clash with itself.
    tally.build(date, ownId);
    const bool anyTaken = !tally.drivers().empty() || !tally.trucks().empty();
    // The booking descriptions are read only when the tally found something taken.
    const DayBookings bookings = anyTaken ? JobClashQuestions(m_data).bookingsOn(date, ownId) : DayBookings{};
    auto mark = [&](QComboBox* list, bool driver) {
        const auto& named = driver ? bookings.drivers : bookings.trucks;
        // Starts at 1 to skip the blank item.
        for (int i = 1; i < list->count(); ++i) {
            // The key is the name cut to 20 characters as UTF-8, the form the booking and tally
            // maps are looked up by.
            const QByteArray key = store::fitText(list->itemData(i).toString(), 20).toUtf8();
            const auto it = named.find(key);
            if (it == named.end()) {
                // Names that are free lose any earlier mark, so a change of date also clears marks
                // that no longer apply.
                list->setItemData(i, QVariant(), Qt::ForegroundRole);
                list->setItemData(i, QVariant(), Qt::ToolTipRole);
                continue;
            }
            const DriverTally* d = driver ? tally.findDriver(key) : nullptr;
            // A driver who is only absent, with no booking, shows dark yellow. Any other taken
            // truck or driver shows red, and the tooltip lists the bookings joined by "; ".
            list->setItemData(i, QColor(d && d->isAbsent && !d->isBooked ? Qt::darkYellow : Qt::red), Qt::ForegroundRole);
            list->setItemData(i, it->second.join(QStringLiteral("; ")), Qt::ToolTipRole);
        }
    };
    for (QComboBox* list : m_trucks)
        mark(list, false);
    for (QComboBox* list : m_drivers)
        mark(list, true);
}

// ---- Record and screen ----------------------------------------------------------------------

void UpdateDIARY::recordToScreen()
{
    // The base class fills the bound widgets first, then this method fills the rest by hand.
    ui::FormWindow::recordToScreen();
    const store::Record& r = formTable().rec();
    const QString type = r.text(DIA::Type);
    {
        // Signals are blocked so that the colour and layout handlers do not run half-way through.
        // They are called once at the end. A stored type that the list does not offer is added, so
        // it is kept. An empty type leaves no item chosen.
        const QSignalBlocker block(m_type);
        int i = m_type->findText(type);
        if (i < 0 && !type.isEmpty()) {
            m_type->addItem(type);
            i = m_type->count() - 1;
        }
        m_type->setCurrentIndex(i);
    }
    m_typeTitle->setText(type);
    {
        const QSignalBlocker b1(m_delivery);
        const QSignalBlocker b2(m_collection);
        // Exclusive radio buttons cannot all be unchecked. Exclusivity is turned off for a moment
        // so that an empty box-run type can show with both buttons clear.
        m_delivery->setAutoExclusive(false);
        m_collection->setAutoExclusive(false);
        m_delivery->setChecked(r.text(DIA::BoxRunType) == QLatin1String("Delivery"));
        m_collection->setChecked(r.text(DIA::BoxRunType) == QLatin1String("Collection"));
        m_delivery->setAutoExclusive(true);
        m_collection->setAutoExclusive(true);
    }
    {
        const QSignalBlocker block(m_date);
        const QDate d = store::dateOfDay(int(r.num(DIA::Date)));
        // A date number that gives no valid date shows as the blank minimum.
        m_date->setDate(d.isValid() ? d : m_date->minimumDate());
    }
    showLines(m_loading, r.text(DIA::LoadingAddress));
    showLines(m_unloading, r.text(DIA::UnloadingAddress));
    showLines(m_instruction, r.text(DIA::SpecialInstruction));
    for (int n = 1; n <= 3; ++n) {
        setListName(m_trucks[size_t(n - 1)], r.text(DIA::truckRegNo(n)));
        setListName(m_drivers[size_t(n - 1)], r.text(DIA::driver(n)));
    }
    m_storageString->setVisible(r.num(DIA::Storage) != 0);
    showAudit();
    applyTypeColour();
    applyLayout();
}

void UpdateDIARY::screenToRecord()
{
    ui::FormWindow::screenToRecord();
    store::Record& r = formTable().rec();
    // Copies back the widgets that are not bound. Neither radio button checked stores an empty
    // box-run type.
    r.setText(DIA::Type, m_type->currentText());
    r.setText(DIA::BoxRunType, m_delivery->isChecked()     ? QStringLiteral("Delivery")
                               : m_collection->isChecked() ? QStringLiteral("Collection")
                                                           : QString());
    const QDate d = m_date->date();
    r.setNum(DIA::Date, d == m_date->minimumDate() ? store::NoDate : store::dayNumber(d));
    // Addresses and instructions are written only when their text really differs. This keeps a
    // record that was only looked at from counting as changed.
    readLines(m_loading, r, DIA::LoadingAddress);
    readLines(m_unloading, r, DIA::UnloadingAddress);
    readLines(m_instruction, r, DIA::SpecialInstruction);
    for (int n = 1; n <= 3; ++n) {
        r.setText(DIA::truckRegNo(n), listName(m_trucks[size_t(n - 1)]));
        r.setText(DIA::driver(n), listName(m_drivers[size_t(n - 1)]));
    }
}

void UpdateDIARY::showAudit()
{
    const store::Record& r = formTable().rec();
    m_audit[0]->setText(dateText(int(r.num(DIA::DateCreated))));
    m_audit[1]->setText(timeText(int(r.num(DIA::TimeCreated))));
    m_audit[2]->setText(r.text(DIA::UserCreated));
    m_audit[3]->setText(dateText(int(r.num(DIA::DateLastAmended))));
    m_audit[4]->setText(timeText(int(r.num(DIA::TimeLastAmended))));
    m_audit[5]->setText(r.text(DIA::UserLastAmended));
}

void UpdateDIARY::applyTypeColour()
{
    // A type with no colour field keeps the previous colour.
    const int field = typeColourField(m_type->currentText(), globals().userTypes);
    if (field < 0)
        return;  // a type that matches none leaves the box as it was
    m_headerColour = globals().colour(field);
    QPalette p = m_box->palette();
    // The stored colour holds red in the low byte, then green, then blue. For example, 0x0000FF
    // paints the box pure red.
    p.setColor(QPalette::Window, QColor(m_headerColour & 0xFF, (m_headerColour >> 8) & 0xFF, (m_headerColour >> 16) & 0xFF));
    m_box->setPalette(p);
}

void UpdateDIARY::applyLayout()
{
    const bool boxRun = m_type->currentText() == QLatin1String("Box Run");
    const bool edit = !m_view;
    // The delivery and collection group can only be changed for a Box Run in edit mode.
    m_delivery->parentWidget()->setEnabled(boxRun && edit);
    // Any other type clears both buttons, so screenToRecord stores no box-run type.
    if (!boxRun) {
        const QSignalBlocker b1(m_delivery);
        const QSignalBlocker b2(m_collection);
        m_delivery->setAutoExclusive(false);
        m_collection->setAutoExclusive(false);
        m_delivery->setChecked(false);
        m_collection->setChecked(false);
        m_delivery->setAutoExclusive(true);
        m_collection->setAutoExclusive(true);
    } else if (!m_delivery->isChecked() && !m_collection->isChecked()) {
        const QSignalBlocker block(m_delivery);
        m_delivery->setChecked(true);
    }
    // A delivery uses only the first address and a collection only the second. The same rule
    // applies when applyBoxRunRules clears the other address on save.
    const bool loadingOn = !boxRun || m_delivery->isChecked();
    const bool unloadingOn = !boxRun || m_collection->isChecked();
    m_loadingPrompt->setText(boxRun ? QStringLiteral("Delivery Address:") : QStringLiteral("Loading Address:"));
    m_unloadingPrompt->setText(boxRun ? QStringLiteral("Collection Address:") : QStringLiteral("Unloading Address:"));
    m_loadingPrompt->setEnabled(loadingOn);
    m_loading->setEnabled(loadingOn);
    m_unloadingPrompt->setEnabled(unloadingOn);
    m_unloading->setEnabled(unloadingOn);
    m_lookupLoading->setEnabled(loadingOn && edit && bool(pickAddress));
    m_lookupUnloading->setEnabled(unloadingOn && edit && bool(pickAddress));
}

void UpdateDIARY::applyViewMode()
{
    // Picking crew and printing depend on their hooks being set, so hooks added by setups take
    // effect here.
    m_chooseCrew->setEnabled(!m_view && bool(pickCrewMember));
    m_print->setEnabled(bool(printJob));
    if (!m_view)
        return;
    // In view mode the text fields become read-only instead of disabled, so their text can still
    // be selected and copied.
    for (QLineEdit* e : {m_customer, m_homeNo, m_workNo, m_email, m_reference, m_status, m_crewNames})
        e->setReadOnly(true);
    for (QPlainTextEdit* e : {m_loading, m_unloading, m_instruction})
        e->setReadOnly(true);
    const QList<QWidget*> disabled = {m_type, m_delivery->parentWidget(), m_storage, m_date, m_calendar, m_volume,
                                      m_depotTime, m_siteTime, m_crewNumber, m_driverInformed, m_crewInformed,
                                      m_emailButton, m_lookupLoading, m_lookupUnloading, m_loadingMap, m_chooseCrew};
    for (QWidget* w : disabled)
        w->setEnabled(false);
    for (QCheckBox* box : m_ticks)
        box->setEnabled(false);
    for (QComboBox* list : m_trucks)
        list->setEnabled(false);
    for (QComboBox* list : m_drivers)
        list->setEnabled(false);
    m_apply->hide();
}

// ---- Opening and days -----------------------------------------------------------------------

void UpdateDIARY::recordReady()
{
    // m_view must be set before applyViewMode and applyLayout read it.
    m_view = request() == ui::Request::View;
    store::Record& r = formTable().rec();
    // Priming happens only for an insert that has not been written yet. After Apply has stored it,
    // moving or reloading does not prime it again. A copy loses the original's stamps first.
    if (request() == ui::Request::Insert && !written()) {
        if (m_copy)
            clearStamps(r);
        const Globals& g = globals();
        // When the options could not be read, the built-in default times are used.
        primeJob(r, {g.type, g.date, m_optionsRead ? m_defaultDepot : OPT::DefaultDepotTimeValue,
                     m_optionsRead ? m_defaultSite : OPT::DefaultSiteTimeValue, newBlockId()});
    }
    rebuildDayList();
    applyViewMode();
    markBookedResources();
}

void UpdateDIARY::rebuildDayList()
{
    const store::Record& r = formTable().rec();
    const int ownId = int(r.num(DIA::DiaryID));
    m_dayList.clear();
    m_position = 1;
    const QString blockId = r.text(DIA::BlockID);
    // An unsaved new job, or one without a block id, is a job of one day.
    if ((request() == ui::Request::Insert && !written()) || blockId.isEmpty()) {
        m_dayList.push_back(ownId);
        showDayPosition();
        return;
    }
    // Read through the alias so the diary file's current record, the one on the form, stays where
    // it is.
    data::FILEMANAGER& alias = m_data.access(aliasDiaryTable());
    data::View view(alias);
    view.setOrder(DIA::ByBlockIDDate);
    view.setRange({data::RangeValue::literal(blockId)});
    if (view.open() == Level::Benign) {
        while (view.next() == store::Ok) {
            const int id = int(alias.rec().num(DIA::DiaryID));
            m_dayList.push_back(id);
            // The position counts from 1. For example, ids 40, 41 and 42 with this record at 41
            // show "Day 2 of 3". If this record's id is not among them, the position stays 1.
            if (id == ownId)
                m_position = int(m_dayList.size());
        }
        view.close();
    }
    if (m_dayList.empty())
        m_dayList.push_back(ownId);
    showDayPosition();
}

void UpdateDIARY::showDayPosition()
{
    m_multiDay->setText(QStringLiteral("Day %1 of %2").arg(m_position).arg(m_dayList.size()));
    // Previous needs a day before this one, and Next needs a day after it.
    m_previous->setEnabled(m_position >= 2);
    m_next->setEnabled(m_position < int(m_dayList.size()));
}

void UpdateDIARY::moveDay(int step)
{
    const int target = m_position + step;
    // A step outside the job's days is ignored.
    if (target < 1 || target > int(m_dayList.size()))
        return;
    if (!m_view && recordChanged()) {
        platform::beep();
        const int answer = presenter().message({QStringLiteral("Record has changed!"),
                                                QStringLiteral("Do you want to save your changes before changing day?"),
                                                MessageIcon::Warning, ButtonYes | ButtonNo | ButtonCancel, ButtonNo});
        if (answer == ButtonYes)
            applyForm();
        // Only No goes on to the other day without saving. Cancel stays on this day, and so does
        // Yes after applyForm has run.
        if (answer != ButtonNo)
            return;
    }
    data::FILEMANAGER& diary = m_data.access(diaryTable());
    const int id = m_dayList[size_t(target - 1)];
    // The current record is kept so that a failed fetch can restore it.
    const store::Record keep = diary.rec();
    diary.rec().clear();
    diary.rec().setNum(DIA::DiaryID, id);
    if (diary.fetch(DIA::ByDiaryID) != Level::Benign) {
        // The day has gone (another station deleted it): stay, and show the job as it is now.
        diary.rec() = keep;
        rebuildDayList();
        return;
    }
    // In this order: prime and list the days, take a new copy as the baseline for change checks,
    // then show the record.
    recordReady();
    takeCopy();
    recordToScreen();
}

// ---- Saving ---------------------------------------------------------------------------------

std::array<QString, 3> UpdateDIARY::names(const std::array<QComboBox*, 3>& lists) const
{
    return {listName(lists[0]), listName(lists[1]), listName(lists[2])};
}

bool UpdateDIARY::beforeWrite()
{
    store::Record& r = formTable().rec();
    const bool insert = request() == ui::Request::Insert && !written();
    // Compared with the copy taken when the record was shown, so m_saveChanged is true only after
    // real edits. afterWrite reads it.
    m_saveChanged = r != original();
    // Reset on each save, so a later save of the same form does not add days again.
    m_span = SpanAnswer{};
    if (m_saveChanged) {
        if (insert) {
            const std::optional<SpanAnswer> span = askSpanDays(this);
            // Closing the span window stops the save.
            if (!span)
                return false;
            m_span = *span;
        }
        const int ownId = int(r.num(DIA::DiaryID));
        const int date = int(r.num(DIA::Date));
        // This day is checked with the names now on screen.
        std::vector<JobDayCheck> days{{date, ownId, names(m_drivers), names(m_trucks)}};
        if (insert) {
            const std::vector<int> dates = jobDates(date, m_span);
            // Each further day of a new job has no id yet (0) and takes the same trucks and
            // drivers.
            for (size_t i = 1; i < dates.size(); ++i)
                days.push_back({dates[i], 0, names(m_drivers), names(m_trucks)});
        } else {
            // The other days are asked about with their own stored names.
            data::FILEMANAGER& alias = m_data.access(aliasDiaryTable());
            for (int id : m_dayList) {
                if (id == ownId)
                    continue;
                alias.rec().clear();
                alias.rec().setNum(DIA::DiaryID, id);
                if (alias.fetch(DIA::ByDiaryID) != Level::Benign)
                    continue;
                const store::Record& o = alias.rec();
                days.push_back({int(o.num(DIA::Date)), id,
                                {o.text(DIA::Driver1), o.text(DIA::Driver2), o.text(DIA::Driver3)},
                                {o.text(DIA::TruckRegNo1), o.text(DIA::TruckRegNo2), o.text(DIA::TruckRegNo3)}});
            }
        }
        JobClashQuestions questions(m_data);
        // If the user stops at a clash question, nothing is stored.
        if (questions.ask(days) == ClashAnswer::Stop)
            return false;
    }
    // The box-run rules run on every save, even one without edits.
    applyBoxRunRules(r);
    const store::DayAndTime now = store::stampNow();
    // Every stored job says who created it, even one saved without a single edit.
    if (insert)
        stampCreated(r, currentUserName(), now.day, now.time);
    else if (m_saveChanged)
        stampAmended(r, currentUserName(), now.day, now.time);
    return true;
}

void UpdateDIARY::afterWrite(bool inserted)
{
    // A new job with more than one day gets its further days. A changed day of a job with several
    // days can carry its changes to the others.
    if (inserted && m_span.days > 1)
        addFurtherDays();
    else if (!inserted && m_saveChanged && m_dayList.size() > 1)
        changeWholeJob();
    // The day list is read again because the stored job may now have more days. The audit tab
    // shows the stamps just set.
    rebuildDayList();
    showAudit();
}

void UpdateDIARY::addFurtherDays()
{
    data::FILEMANAGER& diary = m_data.access(diaryTable());
    // Every further day is a copy of the first, including its block id and stamps, with only the
    // date changed. For example, three days from a Friday, without weekends, add a Monday and a
    // Tuesday.
    const store::Record first = diary.rec();
    const std::vector<int> dates = jobDates(int(first.num(DIA::Date)), m_span);
    int stored = 1;
    // Each day is added on its own: a failure is reported by the data layer, the days already
    // added stay, and the remaining days are still tried.
    for (size_t i = 1; i < dates.size(); ++i) {
        diary.rec() = first;
        diary.rec().setNum(DIA::Date, dates[i]);
        if (diary.insert() == Level::Benign)
            ++stored;
    }
    // Back to the first day, read again so that later saves rewrite it.
    diary.rec() = first;
    // Fetched by the first record's DiaryID, so the file's current record is the first day again.
    diary.fetch(DIA::ByDiaryID);
    if (stored < int(dates.size())) {
        // For example, "Only 2 of the 3 days of this job were stored." when one insert failed.
        presenter().message({QStringLiteral("Multi-day Job"),
                             QStringLiteral("Only %1 of the %2 days of this job were stored.").arg(stored).arg(dates.size()),
                             MessageIcon::Warning, ButtonOk, ButtonOk});
    }
}

void UpdateDIARY::changeWholeJob()
{
    // Saying just this day leaves the other days as they are. This day has already been stored.
    if (!askWholeJob(QStringLiteral("MultiDayUpdate"), QStringLiteral("Update multi-day job?"),
                     QStringLiteral("Do you want to save these changes to the whole job, or just this day's entry?||"
                                    "(NB: Only the changes you've made will be saved; older changes will not be "
                                    "overwritten.)"),
                     false, this))
        return;
    const store::Record& now = formTable().rec();
    const int ownId = int(now.num(DIA::DiaryID));
    data::FILEMANAGER& alias = m_data.access(aliasDiaryTable());
    for (int id : m_dayList) {
        if (id == ownId)
            continue;
        alias.rec().clear();
        alias.rec().setNum(DIA::DiaryID, id);
        if (alias.fetch(DIA::ByDiaryID) != Level::Benign)
            continue;
        // original() is the record as it was shown, so only fields edited now reach the other
        // days. A day is updated only when at least one field changed.
        if (copyChangedFields(original(), now, alias.rec()))
            alias.update();  // reports its own failure; the other days still follow
    }
}

// ---- Buttons --------------------------------------------------------------------------------

void UpdateDIARY::openMap(bool loading)
{
    // The editor's text is put into stored CR LF form before encoding, the same form as the
    // record.
    const QString address = store::fitText(storedLines((loading ? m_loading : m_unloading)->toPlainText()), 0);
    platform::shellOpen(mapSearchUrl(mapHost(), address));
}

void UpdateDIARY::openRoute()
{
    // The route uses the two addresses as they stand in the editors, even when a box-run layout
    // has one of them disabled.
    platform::shellOpen(mapRouteUrl(mapHost(), storedLines(m_loading->toPlainText()),
                                    storedLines(m_unloading->toPlainText())));
}

void UpdateDIARY::chooseDate()
{
    const int day = store::dayNumber(m_date->date());
    ui::DateCalendar calendar(day, this);
    placeCalendar(calendar, *this);
    if (presenter().exec(calendar) != QDialog::Accepted)
        return;
    const int chosen = calendar.selectedDay();
    // Choosing the same day does nothing. A new day goes into the widget and straight into the
    // record, then the booked marks are worked out for that day.
    if (chosen != day) {
        m_date->setDate(store::dateOfDay(chosen));
        formTable().rec().setNum(DIA::Date, chosen);
        markBookedResources();
    }
}

void UpdateDIARY::chooseCrew()
{
    // Needs the pickCrewMember hook and edit mode. A blank pick inserts nothing.
    if (!pickCrewMember || m_view)
        return;
    const QString name = pickCrewMember();
    if (name.trimmed().isEmpty())
        return;
    int cursor = m_crewNames->cursorPosition();
    m_crewNames->setText(insertCrewName(m_crewNames->text(), cursor, name));
    // Focus is set before the cursor is placed, so the cursor ends up just after the inserted
    // name.
    m_crewNames->setFocus();
    m_crewNames->setCursorPosition(cursor);
}

void UpdateDIARY::editResourceOf(QComboBox* list, bool truck)
{
    // An empty name from the hook means nothing was added or changed.
    if (!editResource || m_view)
        return;
    const QString name = editResource(truck, listName(list));
    if (name.isEmpty())
        return;
    // The lists are read again (a rename or a new entry changes them all); each keeps its name.
    const std::array<QString, 3> trucks = names(m_trucks);
    const std::array<QString, 3> drivers = names(m_drivers);
    fillResourceLists();
    for (size_t i = 0; i < 3; ++i) {
        setListName(m_trucks[i], trucks[i]);
        setListName(m_drivers[i], drivers[i]);
    }
    // The list that was edited then shows the returned name, whether new or renamed.
    setListName(list, name);
    markBookedResources();
}

void UpdateDIARY::chooseAddress(bool loading)
{
    if (!pickAddress || m_view)
        return;
    const QString address = pickAddress();
    // The picked address only goes into the editor. screenToRecord puts it into the record.
    if (!address.isEmpty())
        showLines(loading ? m_loading : m_unloading, address);
}

}  // namespace hal::app
