/*
 * The diary list window builds on the generic list window with a diary view source. It fills each
 * row from jobColumns(), filters rows through RecordSearch while a search is on, and hands New,
 * Open and Delete to the job form the caller supplies. "Go to Day" writes the highlighted
 * job-day's date into the globals and closes the window, and browse() reports whether that
 * happened. The designed and user column layouts are read from the settings at construction,
 * swapped by Ctrl+F12 and written back in done().
 */
#include "diarylist/ListDIARY.h"

#include "data/DiaryData.h"
#include "diary/WholeJobQuestion.h"
#include "diarylist/DatePictures.h"
#include "diarylist/JobColumns.h"
#include "startup/Globals.h"
#include "tables/Tables.h"
#include "ui/AccessCheck.h"
#include "ui/WindowPlacement.h"
#include "week/WeekText.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace hal::app {

namespace {
// Names the window's section in the settings file and is also passed to the list window as its
// procedure name.
const QString kProcedure = QStringLiteral("ListDIARY");
// The column layouts, as designed and as the user left them, in the window's section of the
// settings file; Ctrl+F12 switches between them, as in the main window.
const QString kDesignedKey = QStringLiteral("OrigBrowseFormat");
const QString kUserKey = QStringLiteral("UserBrowseFormat");
// Layout strings are cut to this many characters before they are written to the settings file.
constexpr int kLayoutLimit = 2000;
}  // namespace

// The captions come in jobColumns() order, matching by position the field names the constructor
// passes alongside them.
QStringList ListDIARY::headers()
{
    QStringList out;
    for (const JobColumn& c : jobColumns())
        out << c.caption;
    return out;
}

// DiaryListSource comes first in the base list, so m_listSource exists before ListWindow is handed
// a reference to it.
ListDIARY::ListDIARY(DiaryData& data, JobForm jobForm, bool allowChange, QWidget* parent)
    : detail::DiaryListSource(data.access(diaryTable())), ui::ListWindow(kProcedure, m_listSource, parent),
      m_data(data), m_jobForm(std::move(jobForm))
{
    // Opened first and closed last in the destructor, after the view and the alias table.
    m_listSource.file().open();
    // The other days of a job, looked for after a delete.
    m_data.access(aliasDiaryTable()).open();
    setWindowTitle(QStringLiteral("Diary List View"));
    addSortOrder({QStringLiteral("&1) ByDateTime"), DIA::ByDateTime, 0, QString(), {}});

    QStringList names;
    for (const JobColumn& c : jobColumns())
        names << diaryTable().fields[size_t(c.field)].name;
    pane().setColumns(headers(), names);
    pane().model().setShading(true);
    // Rebuilds the row from the record in the source's buffer, choosing a text form by the field's
    // declared type: dates and times through their display pictures, text through flattenText, and
    // anything else through the record's own text form. Every cell gets default colours.
    list().formatRow = [this](ui::ListRow& row, int) {
        const store::Record& r = m_listSource.rec();
        row.values.clear();
        for (const JobColumn& c : jobColumns()) {
            const int f = c.field;
            switch (diaryTable().fields[size_t(f)].type) {
            case store::FieldType::Date: row.values << dateD06b(int(r.num(f))); break;
            case store::FieldType::Time: row.values << timeT01b(int(r.num(f))); break;
            case store::FieldType::Text: row.values << flattenText(r.text(f)); break;
            default: row.values << r.asText(f); break;
            }
        }
        row.colours.assign(jobColumns().size(), ui::CellColours{});
    };
    // With no search on, every record is accepted. During a search, records RecordSearch rejects
    // are skipped, so only matching job-days are listed.
    list().validateRecord = [this] {
        return !m_searching || m_search.matches(m_listSource.rec()) ? ui::RecordVerdict::Accept
                                                                    : ui::RecordVerdict::Skip;
    };
    QTableView* view = pane().view();
    view->setWordWrap(false);
    view->horizontalHeader()->setSectionsMovable(true);
    // Widths in pixels, one per jobColumns() entry in the same order. The loop runs over this
    // array, so a column added to jobColumns() without a width here gets no designed width.
    const int widths[] = {70, 80, 75, 160, 90, 90, 140, 200, 200, 50, 70, 90, 45, 45, 70, 70, 70, 80, 80, 80};
    for (int c = 0; c < int(std::size(widths)); ++c)
        pane().setDesignedWidth(c, widths[c]);

    // The buttons the list offers, in its own words; there is no View here.
    button(ui::Request::View)->hide();
    auto caption = [this](ui::Request r, const QString& text, const QString& tip) {
        button(r)->setText(text);
        button(r)->setToolTip(tip);
    };
    caption(ui::Request::Insert, QStringLiteral("New"), QStringLiteral("Insert a Record"));
    caption(ui::Request::Change, QStringLiteral("Open"), QStringLiteral("Change the Record"));
    caption(ui::Request::Delete, QStringLiteral("Delete"), QStringLiteral("Delete the Record"));
    closeButton()->setText(QStringLiteral("Close"));
    closeButton()->setToolTip(QStringLiteral("Close Window"));

    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("Search:"), this));
    m_searchBox = new QLineEdit(this);
    m_searchBox->setObjectName(QStringLiteral("?LOC:Search"));
    m_searchBox->setMaxLength(100);
    search->addWidget(m_searchBox, 1);
    m_searchButton = new QPushButton(QStringLiteral("Search"), this);
    m_searchButton->setObjectName(QStringLiteral("?SearchButton"));
    // Not auto-default, so neither button becomes the default for Enter; Enter in the search box
    // is handled by the returnPressed connection below.
    m_searchButton->setAutoDefault(false);
    search->addWidget(m_searchButton);
    search->addStretch();
    m_goToDay = new QPushButton(QStringLiteral("Go to Day"), this);
    m_goToDay->setObjectName(QStringLiteral("?GoToDay"));
    m_goToDay->setToolTip(QStringLiteral("Go to the day of the highlighted entry"));
    m_goToDay->setAutoDefault(false);
    search->addWidget(m_goToDay);
    // Puts the search row above everything else; the cast relies on the list window's layout being
    // a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->insertLayout(0, search);
    connect(m_searchButton, &QPushButton::clicked, this, [this] { toggleSearch(); });
    // Enter only starts a search. While a search is on it does nothing, so Enter never resets one.
    connect(m_searchBox, &QLineEdit::returnPressed, this, [this] {
        if (!m_searching)
            toggleSearch();
    });
    connect(m_goToDay, &QPushButton::clicked, this, [this] { goToDay(); });

    // Routes the list's New, Open and Delete requests to callJobForm.
    callForm = [this](ui::Request r) { return callJobForm(r); };
    // The main window's Change right, and a job form to call, decide New, Open and Delete.
    const bool canChange = allowChange && bool(m_jobForm);
    // Wraps the pane's earlier rightsApplied handler. When the Change right is missing or no job
    // form was given, RightChange is cleared before that handler sees the rights. For example,
    // rights with RightChange set and allowChange false reach it without that bit.
    pane().rightsApplied = [this, show = pane().rightsApplied, canChange](quint32 rights) {
        show(canChange ? rights : rights & ~quint32(ui::RightChange));
    };

    // The pane's current layout is the fallback designed layout, and a non-blank saved one
    // replaces it. A blank saved user layout falls back to the designed one, and the window opens
    // showing the user layout, matching m_userLayoutShown starting true.
    m_designedLayout = pane().columnLayout();
    platform::IniFile ini = ui::programSettings();
    const QString designed = ini.read(kProcedure, kDesignedKey);
    const QString user = ini.read(kProcedure, kUserKey);
    if (!designed.trimmed().isEmpty())
        m_designedLayout = designed;
    m_userLayout = user.trimmed().isEmpty() ? m_designedLayout : user;
    pane().applyColumnLayout(m_userLayout);
    // With WindowShortcut context and the action added to this window, Ctrl+F12 works from any
    // widget in it.
    auto* swap = new QAction(this);
    swap->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F12));
    swap->setShortcutContext(Qt::WindowShortcut);
    connect(swap, &QAction::triggered, this, [this] { toggleLayout(); });
    addAction(swap);
}

ListDIARY::~ListDIARY()
{
    // Closes in reverse order of opening: the source's view, then the alias table, then the diary
    // file.
    m_listSource.view().close();
    m_data.access(aliasDiaryTable()).close();
    m_listSource.file().close();
}

bool ListDIARY::browse(DiaryData& data, JobForm jobForm, bool allowChange, QWidget* parent)
{
    ui::globalRequest() = ui::Request::None;
    ListDIARY window(data, std::move(jobForm), allowChange, parent);
    window.run();
    // Read after run() returns, from the flag goToDay() sets.
    return window.wentToDay();
}

ui::Response ListDIARY::callJobForm(ui::Request request)
{
    // Without a job form, every request reports Cancelled and nothing else happens.
    if (!m_jobForm)
        return ui::Response::Cancelled;
    // The main window's job form works on the highlighted job-day, which the list has put in
    // the buffer; a delete of one day of a longer job offers the rest, as the main window does.
    const QString blockId = request == ui::Request::Delete ? m_listSource.rec().text(DIA::BlockID) : QString();
    const ui::Response response = m_jobForm(request);
    // The rest of the job is offered only after a completed delete; a cancelled delete offers
    // nothing.
    if (request == ui::Request::Delete && response == ui::Response::Completed)
        offerWholeJobDelete(m_data, blockId, this);
    return response;
}

void ListDIARY::toggleSearch()
{
    // Starting takes the box's text as the search text, while resetting clears both. The button
    // caption and the box's enabled state flip with it.
    m_searching = !m_searching;
    if (m_searching) {
        m_search.setText(m_searchBox->text());
    } else {
        m_search.setText(QString());
        m_searchBox->clear();
    }
    m_searchButton->setText(m_searching ? QStringLiteral("Reset") : QStringLiteral("Search"));
    m_searchBox->setEnabled(!m_searching);
    // From the top: a search that finds nothing reads the diary once and stops at its end,
    // which on a large diary takes a while.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    list().top();
    QApplication::restoreOverrideCursor();
    pane().showPage();
}

void ListDIARY::goToDay()
{
    // Returns without change when the current choice is 0 or the highlighted record fails to load.
    if (list().currentChoice() == 0 || list().loadCurrent() != store::Ok)
        return;
    // The caller reads this global date after browse() returns true.
    globals().date = int(m_listSource.rec().num(DIA::Date));
    m_wentToDay = true;
    closeWindow();
}

void ListDIARY::toggleLayout()
{
    // Leaving the user layout first saves its current state, so changes made since it was shown
    // survive a round trip through the designed layout.
    if (m_userLayoutShown) {
        m_userLayout = pane().columnLayout();
        pane().applyColumnLayout(m_designedLayout);
    } else {
        pane().applyColumnLayout(m_userLayout);
    }
    m_userLayoutShown = !m_userLayoutShown;
}

void ListDIARY::done(int result)
{
    platform::IniFile ini = ui::programSettings();
    // Both layouts are written on close, each cut to kLayoutLimit characters. The user key takes
    // the pane's current layout, whichever of the two is shown.
    ini.write(kProcedure, kDesignedKey, m_designedLayout.left(kLayoutLimit));
    ini.write(kProcedure, kUserKey, pane().columnLayout().left(kLayoutLimit));
    ui::ListWindow::done(result);
}

}  // namespace hal::app
