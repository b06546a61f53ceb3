/*
 * The options form is a FormWindow over the single record of the options table, laid out on three
 * tabs. call rejects insert and delete requests, opens the table and moves to its first record
 * before building the form, then closes the table after the modal run. Most controls are tied to
 * record fields with bindField and moved by the base recordToScreen and screenToRecord. The colour
 * boxes, the two decimal scalers and the lightness preview are handled by the overrides here. Each
 * colour is kept both in the record and in its box's "colour" property. beforeWrite passes the
 * record to the program-wide values before the write.
 */
#include "options/UpdateOPTIONS.h"

#include "data/DiaryData.h"
#include "errors/ErrorManager.h"
#include "errors/Presenter.h"
#include "errors/StandardMessages.h"
#include "jobform/TimeSpinBox.h"
#include "options/Blow64.h"
#include "options/Lightness.h"
#include "startup/Globals.h"
#include "tables/Tables.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <limits>

namespace hal::app {

namespace {

// Colours are stored as 0x00BBGGRR with red in the low byte: 0x0000FF is pure red, 0xFF0000 pure
// blue.
QColor toQColor(int c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
int fromQColor(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

// `field` must be a valid index into the options table's field list.
QString fieldName(int field) { return optionsTable().fields[size_t(field)].name; }

void fill(QWidget* box, int colour)
{
    // The style sheet paints the box; the property keeps the integer so shownColour can read it
    // back without parsing the style sheet.
    box->setStyleSheet(QStringLiteral("background-color: %1;").arg(toQColor(colour).name()));
    box->setProperty("colour", colour);
}

QString withoutTrailingBlanks(QString s)
{
    while (!s.isEmpty() && s.back() == QLatin1Char(' '))
        s.chop(1);
    return s;
}

QLabel* label(const QString& text, QWidget* parent) { return new QLabel(text, parent); }

}  // namespace

const std::array<int, 20>& UpdateOPTIONS::tickBoxRows()
{
    // On-screen order of the tick boxes: each number from 1 to 20 appears exactly once, in this
    // fixed order rather than counting up.
    static const std::array<int, 20> rows = {1, 12, 10, 9, 2, 4, 5, 6, 13, 3, 7, 8, 11, 14, 15, 17, 18, 19, 16, 20};
    return rows;
}

UpdateOPTIONS::UpdateOPTIONS(DiaryData& data, QWidget* parent)
    : detail::OptionsFormTable(ui::DataFormTable(data.access(optionsTable()))),
      ui::FormWindow(QStringLiteral("UpdateOPTIONS"), m_optionsTable, parent)
{
    // Another station's change is shown; Ctrl+H brings the user's values back.
    m_optionsTable.redisplay = true;
    changeCaption = QStringLiteral("Options");
    viewCaption = QStringLiteral("View Options");
    // The cast relies on the form window's own layout being a QVBoxLayout.
    auto* outer = static_cast<QVBoxLayout*>(layout());
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabs"));
    // Inserted at index 0 with stretch 1, so the tabs sit above what the form window already laid
    // out and take any spare height.
    outer->insertWidget(0, m_tabs, 1);
    m_tabs->addTab(buildGeneralTab(), QStringLiteral("General"));
    m_tabs->addTab(buildTickBoxTab(), QStringLiteral("Tick Boxes"));
    m_tabs->addTab(buildAdvancedTab(), QStringLiteral("Advanced"));
    okButton()->setText(QStringLiteral("OK"));
    okButton()->setToolTip(QStringLiteral("Accept data and close the window"));
    cancelButton()->setText(QStringLiteral("Cancel"));
    cancelButton()->setToolTip(QStringLiteral("Cancel operation"));
}

ui::Response UpdateOPTIONS::call(DiaryData& data, QWidget* parent)
{
    const ui::Request request = ui::globalRequest();
    data::FILEMANAGER& options = data.access(optionsTable());
    // This form only changes or views its one record; other requests are answered with an error
    // and a Cancelled response, and the request is cleared.
    if (request == ui::Request::Insert || request == ui::Request::Delete) {
        ui::globalRequest() = ui::Request::None;
        options.errors().raise(request == ui::Request::Insert ? msg::NoInsertForm : msg::NoDeleteForm);
        ui::globalResponse() = ui::Response::Cancelled;
        return ui::Response::Cancelled;
    }
    options.open();
    // The table has no key: its one record is the first.
    if (options.setOrder(-1) != Level::Benign || options.next() != Level::Benign) {
        // When the record cannot be reached the table is closed again and no form is shown.
        ui::globalRequest() = ui::Request::None;
        ui::globalResponse() = ui::Response::Cancelled;
        options.close();
        return ui::Response::Cancelled;
    }
    ui::Response response;
    {
        // Scoped so that the form is destroyed before the table is closed.
        UpdateOPTIONS form(data, parent);
        response = form.run();
    }
    options.close();
    return response;
}

// ---- Building -------------------------------------------------------------------------------

QPushButton* UpdateOPTIONS::makeColourBox(int field, QWidget* parent)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QStringLiteral("?") + fieldName(field));
    b->setFixedSize(40, 20);
    b->setFlat(true);
    b->setAutoFillBackground(true);
    connect(b, &QPushButton::clicked, this, [this, field] { chooseColour(field); });
    // Registered so that recordToScreen fills the box and chooseColour can find it.
    m_colourBoxes[field] = b;
    return b;
}

QLineEdit* UpdateOPTIONS::makeEntry(int field, int width, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(fieldName(field));
    // The field width passed in becomes the entry's maximum length.
    e->setMaxLength(width);
    bindField(e, field);
    return e;
}

QWidget* UpdateOPTIONS::buildGeneralTab()
{
    auto* tab = new QWidget(this);
    auto* layout = new QVBoxLayout(tab);
    auto* types = new QGroupBox(QStringLiteral("Job Types && Colours"), tab);
    auto* grid = new QGridLayout(types);
    grid->addWidget(label(QStringLiteral("Job Type"), types), 0, 0);
    grid->addWidget(label(QStringLiteral("Tab Description"), types), 0, 1);
    grid->addWidget(label(QStringLiteral("Colour"), types), 0, 2);
    grid->addWidget(label(QStringLiteral("Others"), types), 0, 4);
    grid->addWidget(label(QStringLiteral("Colour"), types), 0, 5);
    // Column 3 stays empty as a 20-pixel gap between the job-type columns and the "Others"
    // columns.
    grid->setColumnMinimumWidth(3, 20);

    grid->addWidget(label(QStringLiteral("All entries (default)"), types), 1, 0, 1, 2);
    grid->addWidget(makeColourBox(OPT::DefaultColour, types), 1, 2);
    const struct {
        const char* type;
        const char* tab;
        int colour;
    } fixed[] = {{"Box Run", "Box Runs", OPT::BoxRunColour},
                 {"Pack Up", "Pack Ups", OPT::PackUpColour},
                 {"Removal", "Removals", OPT::RemovalColour}};
    int row = 2;
    for (const auto& f : fixed) {
        grid->addWidget(label(QString::fromLatin1(f.type), types), row, 0);
        grid->addWidget(label(QString::fromLatin1(f.tab), types), row, 1);
        grid->addWidget(makeColourBox(f.colour, types), row, 2);
        ++row;
    }
    // The three user-defined types take rows 5 to 7, under the fixed types on rows 2 to 4, with
    // names typed in rather than labelled.
    static const int userColours[] = {OPT::User1Colour, OPT::User2Colour, OPT::User3Colour};
    for (int n = 1; n <= 3; ++n, ++row) {
        QLineEdit* type = makeEntry(OPT::userType(n), 20, types);
        grid->addWidget(type, row, 0);
        grid->addWidget(makeEntry(OPT::userTypeTabName(n), 20, types), row, 1);
        grid->addWidget(makeColourBox(userColours[n - 1], types), row, 2);
        // Leaving a type name may fill in its tab name; see typeNameLeft.
        connect(type, &QLineEdit::editingFinished, this, [this, n] { typeNameLeft(n); });
    }
    const std::pair<const char*, int> others[] = {
        {"Clashes", OPT::ClashColour}, {"Weekend", OPT::WeekendColour}, {"Fully Booked", OPT::FullyBookedColour}};
    // The "Others" column starts again at row 1, beside the default colour's row.
    row = 1;
    for (const auto& [text, field] : others) {
        grid->addWidget(label(QString::fromLatin1(text), types), row, 4);
        grid->addWidget(makeColourBox(field, types), row, 5);
        ++row;
    }
    auto* defaults = new QPushButton(QStringLiteral("Defaults"), types);
    defaults->setObjectName(QStringLiteral("Defaults"));
    connect(defaults, &QPushButton::clicked, this, &UpdateOPTIONS::colourDefaults);
    grid->addWidget(defaults, 5, 4, 1, 2);
    auto* colourTabs = new QCheckBox(QStringLiteral("Use Coloured Tabs"), types);
    colourTabs->setObjectName(fieldName(OPT::ColourTabs));
    bindField(colourTabs, OPT::ColourTabs);
    grid->addWidget(colourTabs, 6, 4, 1, 2);
    layout->addWidget(types);

    // The lightness preview shows what the week view's shading makes of a colour.
    auto* preview = new QHBoxLayout;
    preview->addWidget(label(QStringLiteral("Lightness:"), tab));
    m_lightness = new QSpinBox(tab);
    m_lightness->setObjectName(QStringLiteral("LOC:Lightness"));
    // Values beyond ±100 are accepted, but the shading counts only the size of the value, capped
    // at 100, so −50 looks like 50 and 1000 like 100.
    m_lightness->setRange(-1000, 1000);
    m_lightness->setValue(50);
    connect(m_lightness, &QSpinBox::valueChanged, this, &UpdateOPTIONS::refreshPreview);
    preview->addWidget(m_lightness);
    m_previewBox = new QPushButton(tab);
    m_previewBox->setObjectName(QStringLiteral("?PreviewColour"));
    m_previewBox->setFixedSize(40, 20);
    m_previewBox->setFlat(true);
    m_previewBox->setAutoFillBackground(true);
    connect(m_previewBox, &QPushButton::clicked, this, &UpdateOPTIONS::choosePreviewColour);
    preview->addWidget(m_previewBox);
    // Pointers to the two members let one loop give both frames the same set-up.
    for (QFrame** box : {&m_lighter, &m_darker}) {
        *box = new QFrame(tab);
        (*box)->setFixedSize(40, 20);
        (*box)->setFrameShape(QFrame::Box);
        (*box)->setAutoFillBackground(true);
        preview->addWidget(*box);
    }
    m_lighter->setObjectName(QStringLiteral("?Lighter"));
    m_darker->setObjectName(QStringLiteral("?Darker"));
    preview->addStretch();
    layout->addLayout(preview);

    auto* times = new QGroupBox(QStringLiteral("Default Start Times"), tab);
    auto* timesRow = new QHBoxLayout(times);
    timesRow->addWidget(label(QStringLiteral("Depot / Site Time:"), times));
    for (int field : {OPT::DefaultDepotTime, OPT::DefaultSiteTime}) {
        auto* t = new TimeSpinBox(times);
        t->setObjectName(fieldName(field));
        bindField(t, field);
        timesRow->addWidget(t);
    }
    timesRow->addStretch();
    layout->addWidget(times);
    layout->addStretch();
    return tab;
}

QWidget* UpdateOPTIONS::buildTickBoxTab()
{
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto* tab = new QWidget(scroll);
    auto* grid = new QGridLayout(tab);
    grid->addWidget(label(QStringLiteral("For each tick box below, enter the following:"), tab), 0, 0, 1, 5);
    // The example row explains the columns with sample values.
    auto example = [&](const QString& name, const QString& value, int column) {
        auto* e = new QLineEdit(value, tab);
        e->setObjectName(name);
        e->setReadOnly(true);
        grid->addWidget(e, 1, column);
    };
    example(QStringLiteral("LOC:DummyMeaning"), QStringLiteral("Meaning (20 chars)"), 1);
    example(QStringLiteral("LOC:DummyAbbreviation"), QStringLiteral("Abbr"), 2);
    example(QStringLiteral("LOC:DummyDescription"), QStringLiteral("Description (50 chars)"), 3);
    auto* tick = new QCheckBox(tab);
    tick->setObjectName(QStringLiteral("LOC:DummyTick"));
    tick->setChecked(true);
    tick->setEnabled(false);
    grid->addWidget(tick, 1, 4);
    grid->addWidget(label(QStringLiteral("(shown in Job Details)"), tab), 2, 1);
    grid->addWidget(label(QStringLiteral("(3 chars)\n(shown in Diary Day View)\nLeave blank if not used."), tab), 2, 2);
    grid->addWidget(label(QStringLiteral("(shown in Key)"), tab), 2, 3);
    grid->addWidget(label(QStringLiteral("Warn if box NOT ticked in Job"), tab), 2, 4);
    int row = 3;
    grid->addWidget(label(QStringLiteral("Meaning"), tab), row, 1);
    grid->addWidget(label(QStringLiteral("Abbreviation"), tab), row, 2);
    grid->addWidget(label(QStringLiteral("Description in Key"), tab), row, 3);
    grid->addWidget(label(QStringLiteral("Warn if not ticked"), tab), row, 4);
    // Rows follow tickBoxRows, and the first column shows each number in two digits, so 7 appears
    // as "07".
    for (int n : tickBoxRows()) {
        ++row;
        grid->addWidget(label(QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')), tab), row, 0);
        grid->addWidget(makeEntry(OPT::checkboxLong(n), 20, tab), row, 1);
        grid->addWidget(makeEntry(OPT::checkboxShort(n), 3, tab), row, 2);
        grid->addWidget(makeEntry(OPT::checkboxDesc(n), 50, tab), row, 3);
        auto* req = new QCheckBox(tab);
        req->setObjectName(fieldName(OPT::checkboxReq(n)));
        bindField(req, OPT::checkboxReq(n));
        grid->addWidget(req, row, 4);
    }
    scroll->setWidget(tab);
    return scroll;
}

QWidget* UpdateOPTIONS::buildAdvancedTab()
{
    auto* tab = new QWidget(this);
    auto* layout = new QVBoxLayout(tab);
    auto* cipher = new QGroupBox(QStringLiteral("Blow64 Test"), tab);
    auto* cipherRow = new QHBoxLayout(cipher);
    cipherRow->addWidget(label(QStringLiteral("LOC : Test String:"), cipher));
    m_testString = new QLineEdit(cipher);
    m_testString->setObjectName(QStringLiteral("LOC:TestString"));
    m_testString->setMaxLength(100);
    cipherRow->addWidget(m_testString, 1);
    auto* test = new QPushButton(QStringLiteral("Test"), cipher);
    test->setObjectName(QStringLiteral("Test"));
    connect(test, &QPushButton::clicked, this, &UpdateOPTIONS::cipherTest);
    cipherRow->addWidget(test);
    layout->addWidget(cipher);

    auto* calendar = new QGroupBox(QStringLiteral("Calendar"), tab);
    auto* grid = new QGridLayout(calendar);
    // These spin boxes are not bound with bindField; recordToScreen and screenToRecord move their
    // values by hand through the record's decimal accessors.
    auto scaler = [&](int field, const QString& caption, int row) {
        auto* s = new QDoubleSpinBox(calendar);
        s->setObjectName(fieldName(field));
        s->setDecimals(2);
        s->setRange(-9.99, 99.99);  // picture n-5.2
        grid->addWidget(label(caption, calendar), row, 0);
        grid->addWidget(s, row, 1);
        return s;
    };
    m_positionScaler = scaler(OPT::CalendarPositionScaler, QStringLiteral("Window Position Scaler:"), 0);
    m_sizeScaler = scaler(OPT::CalendarSizeScaler, QStringLiteral("Window Size Scaler:"), 1);
    const std::pair<int, const char*> offsets[] = {{OPT::CalendarXOffset, "X offset:"}, {OPT::CalendarYOffset, "Y offset:"}};
    int row = 2;
    for (const auto& [field, caption] : offsets) {
        auto* s = new QSpinBox(calendar);
        s->setObjectName(fieldName(field));
        // The full int range lets any stored offset appear without being clipped.
        s->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        bindField(s, field);
        grid->addWidget(label(QString::fromLatin1(caption), calendar), row, 0);
        grid->addWidget(s, row, 1);
        ++row;
    }
    auto* defaults = new QPushButton(QStringLiteral("Defaults"), calendar);
    defaults->setObjectName(QStringLiteral("CalendarDefaults"));
    connect(defaults, &QPushButton::clicked, this, &UpdateOPTIONS::calendarDefaults);
    // The Defaults button goes on the row after the two offsets and the note below it, across both
    // columns.
    grid->addWidget(defaults, row, 1);
    auto* note = label(QStringLiteral("Use these values to fine-tune the position of the pop-up calendar on different "
                                      "screen sizes and resolutions."),
                       calendar);
    note->setWordWrap(true);
    grid->addWidget(note, row + 1, 0, 1, 2);
    layout->addWidget(calendar);
    layout->addStretch();
    return tab;
}

// ---- Record and screen ----------------------------------------------------------------------

void UpdateOPTIONS::recordToScreen()
{
    // The base runs first so the bound controls are filled before the controls kept by hand.
    FormWindow::recordToScreen();
    const store::Record& r = m_optionsTable.rec();
    // Each colour box takes its field's value both as its background and as its stored property.
    for (const auto& [field, box] : m_colourBoxes)
        fill(box, int(r.num(field)));
    m_positionScaler->setValue(r.decimal(OPT::CalendarPositionScaler));
    m_sizeScaler->setValue(r.decimal(OPT::CalendarSizeScaler));
}

void UpdateOPTIONS::screenToRecord()
{
    // Colour boxes are not read back here: chooseColour writes the record directly when a colour
    // is picked.
    FormWindow::screenToRecord();
    store::Record& r = m_optionsTable.rec();
    r.setDecimal(OPT::CalendarPositionScaler, m_positionScaler->value());
    r.setDecimal(OPT::CalendarSizeScaler, m_sizeScaler->value());
}

QPushButton* UpdateOPTIONS::colourBox(int field) const
{
    auto it = m_colourBoxes.find(field);
    return it == m_colourBoxes.end() ? nullptr : it->second;
}

int UpdateOPTIONS::shownColour(int field) const
{
    QPushButton* b = colourBox(field);
    // −1 marks a field with no colour box; fromQColor never produces a negative value, so it
    // cannot be confused with a stored colour.
    return b ? b->property("colour").toInt() : -1;
}

void UpdateOPTIONS::recordReady()
{
    // Each time the record is shown the preview starts again from the default colour.
    m_previewColour = int(m_optionsTable.rec().num(OPT::DefaultColour));
    fill(m_previewBox, m_previewColour);
    refreshPreview();
    // The loops search only inside the tabs, so the form window's own OK and Cancel buttons are
    // untouched; disabling every push button also disables the colour boxes, both Defaults
    // buttons, the preview box and Test.
    if (request() != ui::Request::View)
        return;
    // Viewing: nothing but Cancel can be used.
    for (QLineEdit* e : m_tabs->findChildren<QLineEdit*>())
        e->setReadOnly(true);
    for (QAbstractSpinBox* s : m_tabs->findChildren<QAbstractSpinBox*>())
        s->setReadOnly(true);
    for (QCheckBox* c : m_tabs->findChildren<QCheckBox*>())
        c->setEnabled(false);
    for (QPushButton* b : m_tabs->findChildren<QPushButton*>())
        b->setEnabled(false);
}

bool UpdateOPTIONS::beforeWrite()
{
    // The running program takes the new values even should the write then fail; the job
    // form builds its list of job types from them each time it opens.
    globals().takeOptions(m_optionsTable.rec());
    // Returning true lets the write go ahead.
    return true;
}

// ---- Behaviour ------------------------------------------------------------------------------

bool UpdateOPTIONS::askColour(int& colour)
{
    QColorDialog dialog(toQColor(colour), this);
    dialog.setObjectName(QStringLiteral("Select A Color"));
    dialog.setWindowTitle(QStringLiteral("Select A Color"));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    // Anything but Accepted leaves `colour` as it was and reports false.
    if (presenter().exec(dialog) != QDialog::Accepted)
        return false;
    colour = fromQColor(dialog.currentColor());
    return true;
}

void UpdateOPTIONS::chooseColour(int field)
{
    store::Record& r = m_optionsTable.rec();
    int colour = int(r.num(field));
    if (!askColour(colour))
        return;
    // The record is updated at once rather than at screenToRecord, which does not read colour
    // boxes.
    r.setNum(field, colour);
    fill(m_colourBoxes[field], colour);
}

void UpdateOPTIONS::choosePreviewColour()
{
    // The preview colour lives only on screen and is never written to the record.
    if (!askColour(m_previewColour))
        return;
    fill(m_previewBox, m_previewColour);
    refreshPreview();
}

void UpdateOPTIONS::refreshPreview()
{
    fill(m_lighter, lighten(m_previewColour, m_lightness->value()));
    fill(m_darker, darken(m_previewColour, m_lightness->value()));
}

void UpdateOPTIONS::typeNameLeft(int n)
{
    auto* type = control<QLineEdit>(fieldName(OPT::userType(n)));
    auto* tabName = control<QLineEdit>(fieldName(OPT::userTypeTabName(n)));
    // Example: a type of "Storage  " with a blank tab name gives the tab name "Storages"; a tab
    // name already entered is kept unchanged.
    const QString name = withoutTrailingBlanks(type->text());
    // A blank type is not in use: it gets no tab name of "s".
    if (name.trimmed().isEmpty() || !tabName->text().trimmed().isEmpty())
        return;
    tabName->setText(name + QStringLiteral("s"));
}

void UpdateOPTIONS::colourDefaults()
{
    // The screen is saved to the record first so other edits survive the recordToScreen call at
    // the end, which redraws every control from the record.
    screenToRecord();
    store::Record& r = m_optionsTable.rec();
    // colourFields and defaultColours are parallel lists of ColourCount entries, matched by index.
    for (int i = 0; i < OPT::ColourCount; ++i)
        r.setNum(OPT::colourFields[size_t(i)], OPT::defaultColours[size_t(i)]);
    r.setNum(OPT::ColourTabs, 0);
    recordToScreen();
}

void UpdateOPTIONS::calendarDefaults()
{
    // Only the screen changes here; the record takes these values at screenToRecord.
    m_positionScaler->setValue(1);
    m_sizeScaler->setValue(1);
    control<QSpinBox>(fieldName(OPT::CalendarXOffset))->setValue(0);
    control<QSpinBox>(fieldName(OPT::CalendarYOffset))->setValue(0);
}

void UpdateOPTIONS::cipherTest()
{
    const Blow64& codec = Blow64::program();
    // The test box holds at most 100 characters, which matches the size passed to encrypt;
    // characters outside Latin-1 do not survive the round trip, and the decrypted text also loses
    // trailing blanks.
    const QString encrypted = withoutTrailingBlanks(codec.encrypt(100, m_testString->text()));
    const QString decrypted = withoutTrailingBlanks(codec.decrypt(int(encrypted.size()), encrypted));
    Message m;
    m.title = QStringLiteral("DEBUG");
    m.text = expandLineBreaks(QStringLiteral("Encrypted = ") + encrypted + QStringLiteral("|Decrypted = ") + decrypted);
    m.icon = MessageIcon::Information;
    presenter().message(m);
}

}  // namespace hal::app
