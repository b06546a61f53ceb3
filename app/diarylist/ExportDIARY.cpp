/*
 * Exports diary job-days to a comma-separated file. `run` leads the user through the range dialog,
 * the overwrite question and the removal of any old file; `write` then opens the diary, options
 * and export tables. It writes a header line and copies each job-day in the range through a record
 * process, optionally behind a progress window, counting lines. The response it leaves tells `run`
 * whether the file was made at all, or whether the export completed or was cancelled.
 */
#include "diarylist/ExportDIARY.h"

#include "data/DiaryData.h"
#include "data/PartialReads.h"
#include "data/View.h"
#include "diary/TwoChoiceQuestion.h"
#include "diarylist/DatePictures.h"
#include "diarylist/ExportRangeDialog.h"
#include "errors/ErrorManager.h"
#include "errors/Presenter.h"
#include "platform/Paths.h"
#include "platform/Shell.h"
#include "report/RecordProcess.h"
#include "report/ViewRecordSource.h"
#include "startup/Globals.h"
#include "store/DayNumbers.h"
#include "tables/Tables.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <utility>
#include <vector>

namespace hal::app {

namespace {
const QString kCaption = QStringLiteral("Export Diary");

enum FinalAnswer { OpenFile = 10, Finish = 11 };

// DIA: field for each XDIA: field of the same name; the date and the two times are written in
// their pictures instead.
struct FieldCopy {
    int from;
    int to;
    store::FieldType type;
};

// Pairs each export field with the diary field of the same bare name. Export fields without a
// match are skipped and keep whatever the line holds.
std::vector<FieldCopy> fieldCopies()
{
    std::vector<FieldCopy> copies;
    const store::TableDef& x = exportDiaryTable();
    const store::TableDef& d = diaryTable();
    for (int i = 0; i < int(x.fields.size()); ++i) {
        const int from = d.fieldIndex(x.fields[size_t(i)].bareName());
        if (from >= 0)
            copies.push_back({from, i, d.fields[size_t(from)].type});
    }
    return copies;
}

// A day number with its month moved on by one, less a day (31 January gives 2 March, as a
// month of 31 days carries over).
int monthOnLessADay(int day)
{
    int y = 0, m = 0, d = 0;
    store::dateOfDay(day).getDate(&y, &m, &d);
    return carriedDate(y, m + 1, d - 1);
}

bool askOverwrite(const QString& fileName)
{
    platform::beep();
    Message m;
    m.title = kCaption;
    m.text = expandLineBreaks(fileName.trimmed() + QStringLiteral(" already exists.||OK to overwrite?"));
    m.icon = MessageIcon::Question;
    m.buttons = ButtonYes | ButtonNo;
    m.defaultButton = ButtonNo;
    return presenter().message(m) == ButtonYes;
}

void tellFailure(const QString& text)
{
    Message m;
    m.title = kCaption;
    m.text = expandLineBreaks(text);
    m.icon = MessageIcon::Warning;
    presenter().message(m);
}

void showResult(int count, const QString& fileName, QWidget* parent)
{
    const QString text = QString::number(count) + QStringLiteral(" records exported to: ") + fileName.trimmed()
                         + QStringLiteral("||Click 'Open File...' to view the contents of the generated mailmerge ")
                         + QStringLiteral("file, or just click 'Finish' to close this message.");
    // False makes Finish the default button.
    TwoChoiceQuestion question(QStringLiteral("ExportDone"), kCaption, text,
                               {QStringLiteral("Open File..."), QStringLiteral("OpenFile"), OpenFile},
                               {QStringLiteral("Finish"), QStringLiteral("Finish"), Finish}, false, parent);
    if (presenter().exec(question) == OpenFile)
        platform::shellOpen(fileName.trimmed());
}
}  // namespace

QStringList ExportDIARY::headerFields(const QStringList& captions)
{
    QStringList fields;
    for (const store::FieldDef& f : exportDiaryTable().fields)
        fields << f.bareName();
    // Replaces the twenty tick-box field names with the company's captions. When OPTIONS had no
    // record, `value` returns empty strings for those fields.
    for (int n = 1; n <= 20; ++n)
        fields[XDIA::checkbox(n)] = captions.value(n - 1);
    return fields;
}

void ExportDIARY::run(DiaryData& data, QWidget* parent)
{
    Globals& g = globals();
    int from = g.date;
    int to = monthOnLessADay(g.date);
    QString fileName = g.exportFileName;
    if (!ExportRangeDialog::ask(fileName, from, to, g.date, parent))
        return;
    // The name is remembered before the overwrite question, so it is kept even after No.
    g.exportFileName = fileName;
    const QString local = platform::toLocalPath(fileName);
    if (QFileInfo::exists(local)) {
        if (!askOverwrite(fileName))
            return;
        // The old file is deleted first because `write` expects a file that does not exist yet.
        if (!QFile::remove(local)) {
            tellFailure(QStringLiteral("The file ") + fileName + QStringLiteral(" could not be replaced.|")
                        + QStringLiteral("It may be open in another program."));
            return;
        }
    }
    ExportDIARY job(data);
    const int count = job.write(local, from, to, true, parent);
    // `write` leaves None only when a table failed to open; Cancelled and Completed both go on to
    // the result message.
    if (job.response() == ui::Response::None)
        return;  // the file could not be made: reported already
    showResult(count, fileName, parent);
}

int ExportDIARY::write(const QString& fileName, int from, int to, bool showProgress, QWidget* parent)
{
    // Cleanup mirrors the opening order: each failure closes only the tables already opened.
    m_response = ui::Response::None;
    data::FILEMANAGER& diary = m_data.access(diaryTable());
    data::FILEMANAGER& options = m_data.access(optionsTable());
    data::FILEMANAGER& out = m_data.access(exportDiaryTable());
    if (diary.open() != Level::Benign)
        return 0;
    if (options.open() != Level::Benign) {
        diary.close();
        return 0;
    }
    out.table().setName(fileName);
    if (out.open() != Level::Benign) {
        options.close();
        diary.close();
        return 0;
    }
    int count = 0;
    // From here on the file exists, so the response is at least Cancelled. If the header insert
    // fails, it stays Cancelled.
    m_response = ui::Response::Cancelled;

    QStringList captions;
    options.setOrder(-1);
    // Only the first OPTIONS record in file order supplies the captions.
    if (options.next() == Level::Benign) {
        for (int n = 1; n <= 20; ++n)
            captions << options.rec().text(OPT::checkboxLong(n));
    }
    store::Record& line = out.rec();
    line.clear();
    const QStringList header = headerFields(captions);
    for (int i = 0; i < header.size(); ++i)
        line.setText(i, header[i]);
    if (out.insert() == Level::Benign) {
        // The source field indexes are collected so that `PartialReads` loads only the fields
        // being copied.
        const std::vector<FieldCopy> copies = fieldCopies();
        std::vector<int> exported;
        for (const FieldCopy& c : copies)
            exported.push_back(c.from);
        // The audit fields are not exported, so they are not read either.
        PartialReads partial(diary.table(), exported);
        data::View view(diary);
        view.setOrder(DIA::ByDateTime);
        // Day numbers go into the range as literal strings for both ends of the date-and-time key.
        view.setRange({}, data::RangeValue::literal(QString::number(from)),
                      data::RangeValue::literal(QString::number(to)));
        view.setQuickScan(true);
        report::ViewRecordSource source(view);
        report::RecordProcess process(source);
        process.quickScan = true;
        // Every field of the line comes from the job-day, so the line needs no clearing.
        const bool whole = copies.size() == exportDiaryTable().fields.size();
        process.takeRecord = [&] {
            const store::Record& job = diary.rec();
            if (!whole)
                line.clear();
            for (const FieldCopy& c : copies) {
                // Text and memo fields are copied as raw UTF-8. Dates and times are written in
                // their pictures, and every other type is written as its number.
                switch (c.type) {
                case store::FieldType::Text:
                case store::FieldType::Memo: line.setUtf8(c.to, job.utf8(c.from)); break;
                case store::FieldType::Date: line.setText(c.to, dateD06b(int(job.num(c.from)))); break;
                case store::FieldType::Time: line.setText(c.to, timeT01b(int(job.num(c.from)))); break;
                default: line.setUtf8(c.to, QByteArray::number(job.num(c.from))); break;
                }
            }
            // A failed write has been reported; what was written so far stays and is counted.
            if (out.insert() != Level::Benign)
                return report::Verdict::Stop;
            ++count;
            return report::Verdict::Accept;
        };
        if (process.open()) {
            if (showProgress) {
                report::ProgressWindow window(process, QStringLiteral("Processing Records"),
                                              QStringLiteral("Exporting Diary..."), parent);
                window.percentText()->setText(QStringLiteral("0% Completed"));
                presenter().exec(window);
            } else {
                // Without a window, ticks run until the process reports it is finished.
                while (!process.finished())
                    process.tick();
            }
            // A closed progress window can leave the process unfinished; cancelling it settles the
            // response.
            if (!process.finished())
                process.cancel();
        }
        // Any outcome other than Completed counts as Cancelled.
        m_response = process.response() == ui::Response::Completed ? ui::Response::Completed : ui::Response::Cancelled;
    }
    out.close();
    options.close();
    diary.close();
    return count;
}

}  // namespace hal::app
