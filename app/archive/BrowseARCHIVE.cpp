/*
 * Lists the archive newest archiving first. The columns are the archive date, time and user, then
 * the diary list's job columns mapped to their archive fields. While a search is on,
 * validateRecord skips each record that does not match it. Restore brings the highlighted record's
 * block back to the diary, and Delete goes to UpdateARCHIVE after a confirmation. Insert and
 * Change are hidden again after every rights update. The column layout is read from machine
 * settings when the window opens and written back when it closes.
 */
#include "archive/BrowseARCHIVE.h"

#include "archive/ArchiveMessages.h"
#include "archive/ArchiveRestore.h"
#include "archive/EndDateWindow.h"
#include "archive/UpdateARCHIVE.h"
#include "data/DiaryData.h"
#include "diary/ClashChecks.h"
#include "diarylist/JobColumns.h"
#include "platform/MachineSettings.h"
#include "store/DayNumbers.h"
#include "tables/Tables.h"
#include "ui/ListPane.h"
#include "ui/ThumbStep.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace hal::app {

using platform::MachineSettings;

namespace {
// The fields of the columns, in the order of headers(): when and by whom a job-day was archived,
// then the job-day's own columns as the diary list shows them.
const std::vector<int>& columnFields()
{
    // Built once, on the first call. It must keep the same order as headers(), or captions would
    // sit over the wrong fields.
    static const std::vector<int> fields = [] {
        std::vector<int> out = {ARC::DateArchived, ARC::TimeArchived, ARC::UserArchived};
        for (const JobColumn& c : jobColumns())
            out.push_back(ARC::fromDiary(c.field));
        return out;
    }();
    return fields;
}

QString cellText(const store::Record& r, int field)
{
    const store::FieldDef& f = archiveTable().fields[size_t(field)];
    const qint64 n = r.num(field);
    switch (f.type) {
    // A date of zero or below counts as no date and shows as an empty cell.
    case store::FieldType::Date: return n > 0 ? shortDateText(int(n)) : QString();
    case store::FieldType::Time: {
        const QTime t = store::timeOfNumber(int(n));
        return t.isValid() ? QLocale::system().toString(t, QLocale::ShortFormat) : QString();
    }
    case store::FieldType::Text: {
        // Several address lines share one cell.
        QStringList lines = r.text(field).split(QRegularExpression(QStringLiteral("[\\r\\n]+")), Qt::SkipEmptyParts);
        for (QString& l : lines)
            l = l.trimmed();
        lines.removeAll(QString());
        return lines.join(QStringLiteral(", "));
    }
    // Any other type shows as its plain decimal number.
    default: return QString::number(n);
    }
}

// The row of the dialog's layout that holds `button`.
QHBoxLayout* rowOf(QLayout* outer, QWidget* button)
{
    // Looks only at the direct child layouts of `outer`. It returns null when none holds the
    // button, and the constructor then leaves Restore and Bulk Delete out of the layout.
    for (int i = 0; i < outer->count(); ++i)
        if (auto* row = qobject_cast<QHBoxLayout*>(outer->itemAt(i)->layout()); row && row->indexOf(button) >= 0)
            return row;
    return nullptr;
}
}  // namespace

const QStringList& BrowseARCHIVE::headers()
{
    static const QStringList h = [] {
        QStringList out = {QStringLiteral("Archived"), QStringLiteral("Time"), QStringLiteral("Archived by")};
        for (const JobColumn& c : jobColumns())
            out << c.caption;
        return out;
    }();
    return h;
}

// ArchiveListSource is the first base, so m_listSource exists before ListWindow is given a
// reference to it.
BrowseARCHIVE::BrowseARCHIVE(DiaryData& data, QWidget* parent)
    : detail::ArchiveListSource(data.access(archiveTable())), ui::ListWindow(QStringLiteral("BrowseARCHIVE"),
                                                                             m_listSource, parent),
      m_data(data)
{
    // Opened here and closed in the destructor, after the view.
    m_listSource.file().open();
    setWindowTitle(QStringLiteral("Archived Jobs"));

    auto* outer = static_cast<QVBoxLayout*>(layout());
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("Search:"), this));
    m_searchBox = new QLineEdit(this);
    m_searchBox->setObjectName(QStringLiteral("LOC:Search"));
    m_searchBox->setMaxLength(100);
    searchRow->addWidget(m_searchBox, 1);
    m_searchButton = new QPushButton(QStringLiteral("Search"), this);
    m_searchButton->setObjectName(QStringLiteral("SearchButton"));
    searchRow->addWidget(m_searchButton);
    // Index 0 puts the search row above the list.
    outer->insertLayout(0, searchRow);

    // Restore and Bulk Delete sit with the list's own buttons.
    m_restore = new QPushButton(QStringLiteral("Restore"), this);
    m_restore->setObjectName(QStringLiteral("Restore"));
    m_restore->setToolTip(QStringLiteral("Restore the job to the diary"));
    m_bulkDelete = new QPushButton(QStringLiteral("Bulk Delete..."), this);
    m_bulkDelete->setObjectName(QStringLiteral("BulkDelete"));
    if (QHBoxLayout* buttons = rowOf(outer, closeButton())) {
        buttons->insertWidget(0, m_restore);
        // Restore was inserted first, so this index already allows for it. If Delete is not in
        // this row, indexOf gives -1 and Bulk Delete goes to the front.
        buttons->insertWidget(buttons->indexOf(button(ui::Request::Delete)) + 1, m_bulkDelete);
    }
    closeButton()->setText(QStringLiteral("Close"));
    closeButton()->setToolTip(QStringLiteral("Close Window"));

    ui::SortOrder order;
    order.caption = QStringLiteral("&1) ByDateTime");
    order.key = ARC::ByDateTimeArchived;
    order.thumb = std::make_shared<ui::LinearStep>(true);  // newest archiving at the top
    addSortOrder(order);

    QStringList names;
    for (int f : columnFields())
        names << archiveTable().fields[size_t(f)].name;
    pane().setColumns(headers(), names);
    pane().model().setShading(true);
    list().formatRow = [this](ui::ListRow& row, int) { formatRow(row); };
    list().validateRecord = [this] {
        // The record is skipped only while a search is on and it fails to match. An empty search
        // text matches every record.
        return m_searching && !m_search.matches(m_listSource.rec()) ? ui::RecordVerdict::Skip
                                                                    : ui::RecordVerdict::Accept;
    };
    // An archived job-day is restored or deleted, never opened: a double-click does nothing.
    pane().activated = [] {};
    callForm = [this](ui::Request request) { return openDetails(request); };
    // New and Open would only be refused: the archive takes no new or amended job-days.
    auto shown = pane().rightsApplied;
    // Wraps the handler already there and calls it first. The hiding therefore comes after
    // whatever that handler shows for the rights, so each rights update ends with Insert and
    // Change hidden.
    pane().rightsApplied = [this, shown](quint32 rights) {
        if (shown)
            shown(rights);
        for (ui::Request r : {ui::Request::Insert, ui::Request::Change})
            button(r)->hide();
        for (QAction* a : popup()->actions())
            if (a->objectName() == QLatin1String("Insert") || a->objectName() == QLatin1String("Change"))
                a->setVisible(false);
    };

    connect(m_searchButton, &QPushButton::clicked, this, &BrowseARCHIVE::searchOrReset);
    connect(m_restore, &QPushButton::clicked, this, &BrowseARCHIVE::restoreJob);
    connect(m_bulkDelete, &QPushButton::clicked, this, &BrowseARCHIVE::bulkDelete);

    // Column layouts as the main window keeps its own: the designed one, and the user's.
    const QString designed = pane().columnLayout();
    const QString user = MachineSettings::read(QString::fromLatin1(kUserFormat));
    // A blank saved layout leaves the designed one in place.
    if (!user.trimmed().isEmpty())
        pane().applyColumnLayout(user);
    // The designed layout is stored only while the setting is blank, so the first value written is
    // the one kept. It is cut to 2000 characters, the same limit done() uses.
    if (MachineSettings::read(QString::fromLatin1(kOrigFormat)).trimmed().isEmpty())
        MachineSettings::write(QString::fromLatin1(kOrigFormat), designed.left(2000));
}

BrowseARCHIVE::~BrowseARCHIVE()
{
    m_listSource.view().close();
    m_listSource.file().close();
}

ui::Response BrowseARCHIVE::browse(DiaryData& data, QWidget* parent)
{
    // Cleared before the window runs; openDetails sets it again just before each call to
    // UpdateARCHIVE.
    ui::globalRequest() = ui::Request::None;
    BrowseARCHIVE window(data, parent);
    return window.run();
}

void BrowseARCHIVE::done(int result)
{
    // Saved on every close, whatever the result.
    MachineSettings::write(QString::fromLatin1(kUserFormat), pane().columnLayout().left(2000));
    ui::ListWindow::done(result);
}

void BrowseARCHIVE::formatRow(ui::ListRow& row)
{
    const store::Record& r = m_listSource.rec();
    row.values.clear();
    for (int f : columnFields())
        row.values << cellText(r, f);
}

ui::Response BrowseARCHIVE::openDetails(ui::Request request)
{
    // Only Delete asks first. Declining returns Cancelled without calling UpdateARCHIVE, and every
    // other request goes straight through.
    if (request == ui::Request::Delete
        && !confirmArchiveStep(QStringLiteral("Confirm Delete"),
                               QStringLiteral("Are you sure you want to PERMANENTLY delete this archive record?")))
        return ui::Response::Cancelled;
    ui::globalRequest() = request;
    return UpdateARCHIVE::call(m_data, this);
}

void BrowseARCHIVE::reread()
{
    list().resetFromList();
    pane().showPage();
}

void BrowseARCHIVE::searchOrReset()
{
    // Search and Reset share one button. Searching disables the entry so the text in use stays on
    // show; Reset clears and re-enables it. Either way the list goes back to the top so the filter
    // applies from the first record.
    if (m_searching) {
        m_searching = false;
        m_searchBox->clear();
        m_searchBox->setEnabled(true);
        m_searchButton->setText(QStringLiteral("Search"));
    } else {
        m_search.setText(m_searchBox->text());
        m_searching = true;
        m_searchBox->setEnabled(false);
        m_searchButton->setText(QStringLiteral("Reset"));
    }
    list().top();
    pane().showPage();
}

void BrowseARCHIVE::restoreJob()
{
    // With nothing chosen (choice 0), or a record that fails to load, nothing happens and no
    // question is asked.
    if (list().currentChoice() == 0 || list().loadCurrent() != store::Ok)
        return;
    if (!confirmArchiveStep(QStringLiteral("Confirm Restore"),
                            QStringLiteral("Are you sure you want to restore this archived job to the diary?")))
        return;
    // The list carries on from where the restored job-day stood.
    store::Record kept = m_listSource.rec();
    // The outcome is not checked here; the restore reports its own failures. The position is used
    // only when the block id is empty.
    restoreArchivedJob(m_data, kept.text(ARC::BlockID), m_listSource.position());
    m_listSource.rec().swapValues(kept);
    list().resetFromBuffer();
    pane().showPage();
}

void BrowseARCHIVE::bulkDelete()
{
    // The list is read again whether or not anything was deleted.
    bulkDeleteArchive(m_data, this);
    reread();
}

}  // namespace hal::app
