// The job export: the range dialog and its buttons, the overwrite question, the header with
// the company's captions, the pictures of dates and times, the progress window and the final
// message, and a round trip of awkward text through Python's csv module.
#include "../appdata/DiaryFixture.h"
#include "diarylist/ExportDIARY.h"
#include "diarylist/ExportRangeDialog.h"
#include "platform/Shell.h"
#include "report/RecordProcess.h"
#include "startup/Globals.h"
#include "store/DayNumbers.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

using namespace hal;
using namespace hal::test;
using app::ExportRangeDialog;
namespace DIA = app::DIA;

namespace {

// Line ending used inside field values, so the multi-line text carries CR LF breaks that the
// reader must keep inside quoted fields.
const QString CRLF = QStringLiteral("\r\n");

// Day number of a calendar date, the form in which the dialog and DIARY records hold dates, so the
// cases below can be written as readable dates.
int day(int y, int m, int d) { return store::dayNumber(QDate(y, m, d)); }

// The file as Python's csv module reads it: one list of fields per record.
QList<QStringList> readWithPython(const QString& path)
{
    // Runs python3 with the script inline and the path as sys.argv[1]. newline='' lets csv.reader
    // treat CR LF inside quoted fields as part of the field rather than as a record end. The
    // records come back as one JSON array of string arrays.
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv, json, sys\n"
                                 "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                 "    print(json.dumps(list(csv.reader(f))))\n"),
                  path});
    // A run that does not end within 20 seconds, or that exits with an error (its stderr is shown
    // in the failure), fails the test. The parse below then yields an empty array, so callers see
    // no records.
    EXPECT_TRUE(python.waitForFinished(20000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    QList<QStringList> records;
    // Each JSON row becomes one QStringList of its fields, in file order.
    for (const QJsonValue& row : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
        QStringList fields;
        for (const QJsonValue& f : row.toArray())
            fields << f.toString();
        records << fields;
    }
    return records;
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    // Returns an empty array when the file cannot be opened, so a missing file and an empty file
    // compare the same.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(ExportRange, RangeButtonsAndProposedDatesCountFromTheDayShown)
{
    // 31 January makes the month and year steps land on month ends.
    const int today = day(2026, 1, 31);
    ExportRangeDialog dialog(QStringLiteral("/tmp/x.csv"), 0, 0, today);
    // Proposed: a month up to the day shown, the day after one month before it.
    EXPECT_EQ(dialog.toDate(), today);
    // One month before 31 January is 31 December, and the day after that is 1 January.
    EXPECT_EQ(dialog.fromDate(), day(2026, 1, 1));
    // Worked through: LastYear goes from 31 Jan 2025 plus a day, which is 1 Feb 2025. NextYear
    // ends a year on less a day, which is 30 Jan 2027. NextMonth ends on 30 February 2026, which
    // is 2 March in a year with a 28-day February.
    const struct {
        const char* button;
        int from;
        int to;
    } cases[] = {
        {"AllDates", day(2000, 1, 1), day(2099, 12, 31)},
        {"LastYear", day(2025, 2, 1), today},
        {"NextYear", today, day(2027, 1, 30)},
        {"LastMonth", day(2026, 1, 1), today},
        {"NextMonth", today, day(2026, 3, 2)},  // "30 February" carries into March
    };
    // The same dialog is reused across the cases. Each button is found by its name, and both ends
    // of the range are compared as calendar dates.
    for (const auto& c : cases) {
        dialog.button(QString::fromLatin1(c.button))->click();
        EXPECT_EQ(store::dateOfDay(dialog.fromDate()), store::dateOfDay(c.from)) << c.button;
        EXPECT_EQ(store::dateOfDay(dialog.toDate()), store::dateOfDay(c.to)) << c.button;
    }
    // Leaving the start after the end moves the end to it.
    dialog.setToDate(day(2026, 2, 1));
    dialog.startBox()->setDate(QDate(2026, 2, 10));
    // Setting the date from code does not emit editingFinished, which Qt sends only on Return or
    // loss of focus. The signal is raised by hand so the dialog runs its start-after-end check.
    emit dialog.startBox()->editingFinished();
    EXPECT_EQ(dialog.toDate(), day(2026, 2, 10));
}

class ExportTest : public DiaryTest {
protected:
    // The day shown in the program; SetUp stores it in the globals so the dialog proposes ranges
    // from it.
    const int march5 = day(2026, 3, 5);

    void SetUp() override
    {
        DiaryTest::SetUp();
        // The globals are reset whole, so an export file name kept by an earlier test cannot
        // change the proposed file or the checks on exportFileName.
        app::globals() = app::Globals{};
        app::globals().date = march5;
        // The fake launcher records each target the program asks to open instead of starting a
        // viewer, and it silences the beep. TearDown puts the real launcher back.
        platform::Launcher fake;
        fake.open = [this](const QString& target) {
            opened << target;
            return true;
        };
        fake.beep = [] {};
        platform::setLauncher(fake);
        // Every export in these tests writes here unless a test types another name.
        file = folder.file(QStringLiteral("out.csv"));
    }
    void TearDown() override
    {
        platform::resetLauncher();
        DiaryTest::TearDown();
    }

    // OPTIONS as a first start makes them, changed by `edit`.
    void presetOptions(const std::function<void(store::Record&)>& edit = {})
    {
        // Creates and opens OPTIONS, fills its record with the start-up defaults, lets the test
        // edit that record, then adds it as the only OPTIONS record. An ASSERT failure here
        // returns from this helper only.
        store::Table t(app::optionsTable());
        ASSERT_EQ(t.create(), store::Ok);
        ASSERT_EQ(t.open(), store::Ok);
        app::setOptionsDefaults(t.rec(), QStringLiteral("4.14"));
        if (edit)
            edit(t.rec());
        ASSERT_EQ(t.add(), store::Ok);
    }
    int addJob(const QString& customer, int date, const std::function<void(store::Record&)>& fill = {})
    {
        data::FILEMANAGER& m = open(app::diaryTable());
        // prime readies a blank DIARY record. Every job gets the type Removal, so only the name,
        // the date and the test's own fields vary.
        EXPECT_EQ(m.prime(), Level::Benign);
        store::Record& r = m.rec();
        r.setText(DIA::CustomerName, customer);
        r.setText(DIA::Type, QStringLiteral("Removal"));
        r.setNum(DIA::Date, date);
        if (fill)
            fill(r);
        EXPECT_EQ(m.insert(), Level::Benign);
        // The DiaryID is read after insert, which assigns it, so the test can find the value in
        // the DiaryID column.
        return int(r.num(DIA::DiaryID));
    }

    // The range dialog answered with the file and dates given, then OK.
    void expectRange(int from, int to)
    {
        // Queued before run(). The handler fills the file box and both dates, presses OK and
        // returns the dialog's result, as a person answering the dialog would.
        script->expectDialog(QStringLiteral("Select a Driver & Date Range"), [this, from, to](QDialog& d) {
            auto& range = static_cast<ExportRangeDialog&>(d);
            range.fileBox()->setText(file);
            range.setFromDate(from);
            range.setToDate(to);
            range.button(QStringLiteral("OK"))->click();
            return d.result();
        });
    }
    // The progress window, run to its end; the final message answered with `button`.
    void expectRunAndResult(const QString& button = QStringLiteral("Finish"))
    {
        // The progress window's title and texts are checked at 0% before it runs. runToEnd then
        // exports every job in the range, and only after that is the final message answered.
        script->expectDialog(QStringLiteral("ProgressWindow"), [](QDialog& d) {
            auto& progress = static_cast<report::ProgressWindow&>(d);
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Processing Records"));
            EXPECT_EQ(progress.userString()->text(), QStringLiteral("Exporting Diary..."));
            EXPECT_EQ(progress.percentText()->text(), QStringLiteral("0% Completed"));
            progress.runToEnd();
            return d.result();
        });
        expectResult(button);
    }
    void expectResult(const QString& button = QStringLiteral("Finish"))
    {
        script->expectDialog(QStringLiteral("ExportDone"), [this, button](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Export Diary"));
            // The final message's text is kept for later checks. The button is found by its object
            // name, so "OpenFile" asks the launcher to open the exported file.
            resultText = d.findChild<QLabel*>(QStringLiteral("text"))->text();
            d.findChild<QPushButton*>(button)->click();
            return d.result();
        });
    }

    QString file;
    QString resultText;
    QStringList opened;
};

TEST_F(ExportTest, HeaderNamesTheColumnsAndTheCompanysCaptionsAndJobDaysFollowInTheirPictures)
{
    // The fifth tick box's long caption is emptied to show that an empty caption still keeps its
    // column in the header.
    presetOptions([](store::Record& r) { r.setText(app::OPT::checkboxLong(5), QString()); });
    const int id = addJob(QStringLiteral("Late"), march5, [](store::Record& r) {
        r.setNum(DIA::SiteTime, store::timeNumber(9, 5));
        r.setNum(DIA::Volume, 12);
        r.setNum(DIA::Storage, 1);
        r.setNum(DIA::checkbox(3), 1);
        r.setText(DIA::BlockID, QStringLiteral("{B}"));
        r.setNum(DIA::CrewNumber, 2);
    });
    addJob(QStringLiteral("Early"), march5,
           [](store::Record& r) { r.setNum(DIA::DepotTime, store::timeNumber(7, 30)); });
    // Before falls on 4 March and After on 13 March, one day on either side of the range 5 to 12
    // March, so only Late and Early are exported.
    addJob(QStringLiteral("Before"), march5 - 1);
    addJob(QStringLiteral("After"), march5 + 8);
    expectRange(march5, march5 + 7);
    expectRunAndResult(QStringLiteral("OpenFile"));
    app::ExportDIARY::run(*data, nullptr);

    const QList<QStringList> records = readWithPython(file);
    // The header plus the two jobs.
    ASSERT_EQ(records.size(), 3);
    QStringList header = {"Type",
                          "BoxRunType",
                          "Date",
                          "CustomerName",
                          "CustomerHomeNo",
                          "CustomerWorkNo",
                          "CustomerEmail",
                          "LoadingAddress",
                          "UnloadingAddress",
                          "Volume",
                          "Reference",
                          "Status",
                          "SpecialInstruction",
                          "Storage"};
    // The 14 fixed columns are followed by one caption per tick box, then 14 more columns. With 48
    // fields in all that makes 20 tick boxes, so DepotTime is column 34, SiteTime 35, CrewNumber
    // 42, CrewNames 43, DiaryID 46 and BlockID 47.
    for (const auto& c : app::defaultCheckboxCaptions())
        header << QString::fromLatin1(c.longCaption);
    // Index 18 is the 14 fixed columns plus the fifth caption's zero-based offset of 4.
    header[14 + 4] = QString();  // tick box 5 has no caption
    header << QStringList{"DepotTime",      "SiteTime",     "TruckRegNo1", "TruckRegNo2", "TruckRegNo3",
                          "Driver1",        "Driver2",      "Driver3",     "CrewNumber",  "CrewNames",
                          "DriverInformed", "CrewInformed", "DiaryID",     "BlockID"};
    EXPECT_EQ(records[0], header);
    // Date, then depot time: no time comes first.
    EXPECT_EQ(records[2].value(3), QStringLiteral("Early"));
    EXPECT_EQ(records[2].value(34), QStringLiteral("07:30"));
    const QStringList late = records[1];
    ASSERT_EQ(late.size(), header.size());
    // Dates come out as day/month/year with zero padding, so 5 March 2026 is written 05/03/2026.
    EXPECT_EQ(late.value(2), QStringLiteral("05/03/2026"));
    EXPECT_EQ(late.value(34), QString());  // no depot time
    // Times are hours and minutes with two digits each, so 9:05 is written 09:05.
    EXPECT_EQ(late.value(35), QStringLiteral("09:05"));
    EXPECT_EQ(late.value(9), QStringLiteral("12"));
    EXPECT_EQ(late.value(13), QStringLiteral("1"));
    // Tick box 3 was set, so the five columns from 14 read 0 0 1 0 0. Boxes are numbered from one
    // and are written as 0 or 1.
    EXPECT_EQ(late.mid(14, 5), QStringList({"0", "0", "1", "0", "0"}));
    EXPECT_EQ(late.value(42), QStringLiteral("2"));
    EXPECT_EQ(late.value(46), QString::number(id));
    EXPECT_EQ(late.value(47), QStringLiteral("{B}"));
    // The count in the message is of jobs, so the header line is not counted.
    EXPECT_EQ(resultText, QStringLiteral("2 records exported to: ") + file
                              + QStringLiteral("\n\nClick 'Open File...' to view the contents of the generated "
                                               "mailmerge file, or just click 'Finish' to close this message."));
    // Pressing OpenFile hands the exported path to the launcher exactly once.
    EXPECT_EQ(opened, QStringList({file}));
    EXPECT_EQ(app::globals().exportFileName, file);  // kept for the next export of the run
}

TEST_F(ExportTest, AwkwardTextComesBackFieldForFieldThroughAStandardReader)
{
    presetOptions(
        [](store::Record& r) { r.setText(app::OPT::checkboxLong(1), QStringLiteral("Accepted, \"signed\"")); });
    const QString name = QStringLiteral("He said \"hi\", then left");
    // The values mix what the file format must escape: commas, quotes, CR LF breaks and non-ASCII
    // letters that the reader decodes as UTF-8.
    const QString loading = QStringLiteral("1 Main St") + CRLF + "Leeds, LS1" + CRLF + "\"The Old Mill\"";
    const QString note = QStringLiteral("Comma , quote \" and") + CRLF + "a new line; café ñ";
    addJob(name, march5, [&](store::Record& r) {
        r.setText(DIA::LoadingAddress, loading);
        r.setText(DIA::SpecialInstruction, note);
        r.setText(DIA::CrewNames, QStringLiteral("A,B"));
        // The whole value is two quote characters, which must come back as two quotes and not as
        // an empty field.
        r.setText(DIA::UnloadingAddress, QStringLiteral("\"\""));
    });
    expectRange(march5, march5);
    expectRunAndResult();
    app::ExportDIARY::run(*data, nullptr);

    const QList<QStringList> records = readWithPython(file);
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].value(14), QStringLiteral("Accepted, \"signed\""));
    // Exactly 48 fields shows that no embedded comma or line break split the record.
    ASSERT_EQ(records[1].size(), 48);
    EXPECT_EQ(records[1].value(3), name);
    EXPECT_EQ(records[1].value(7), loading);
    EXPECT_EQ(records[1].value(8), QStringLiteral("\"\""));
    EXPECT_EQ(records[1].value(12), note);
    EXPECT_EQ(records[1].value(43), QStringLiteral("A,B"));
}

TEST_F(ExportTest, AnEmptyRangeWritesOnlyTheHeaderAndReportsNone)
{
    presetOptions();
    // 14 April is 40 days on, well outside 5 to 12 March.
    addJob(QStringLiteral("Elsewhere"), march5 + 40);
    expectRange(march5, march5 + 7);
    // With nothing to export, no progress window is queued. The No Records message is answered
    // with OK, and the final message still follows.
    script->expectMessage(QStringLiteral("No Records"), ButtonOk);
    expectResult();
    app::ExportDIARY::run(*data, nullptr);
    const QList<QStringList> records = readWithPython(file);
    // The file is written all the same, holding the header alone.
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].value(0), QStringLiteral("Type"));
    EXPECT_TRUE(resultText.startsWith(QStringLiteral("0 records exported to: ") + file));
}

TEST_F(ExportTest, CancelKeepsTheHeaderAndTheJobDaysWrittenSoFar)
{
    presetOptions();
    addJob(QStringLiteral("One"), march5);
    addJob(QStringLiteral("Two"), march5);
    expectRange(march5, march5);
    script->expectDialog(QStringLiteral("ProgressWindow"), [](QDialog& d) {
        // Cancel is pressed before any step runs, so neither job is written.
        static_cast<report::ProgressWindow&>(d).cancelButton()->click();
        return d.result();
    });
    expectResult();
    app::ExportDIARY::run(*data, nullptr);
    // Only the header record remains.
    EXPECT_EQ(readWithPython(file).size(), 1);
    EXPECT_TRUE(resultText.startsWith(QStringLiteral("0 records exported to: ")));
}

TEST_F(ExportTest, CancelInTheDialogOrNoToOverwritingTouchesNoFile)
{
    presetOptions();
    addJob(QStringLiteral("One"), march5);
    // Cancel: the file is not made, and the name typed is not kept.
    script->expectDialog(QStringLiteral("Select a Driver & Date Range"), [this](QDialog& d) {
        // A name is typed and then the dialog is cancelled.
        static_cast<ExportRangeDialog&>(d).fileBox()->setText(file);
        d.findChild<QPushButton*>(QStringLiteral("Cancel"))->click();
        return d.result();
    });
    app::ExportDIARY::run(*data, nullptr);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(app::globals().exportFileName.isEmpty());

    // No to the question leaves an existing file as it was; Yes replaces it.
    {
        // The file is created beforehand, so the export meets an existing file and must ask before
        // replacing it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("someone else's sheet\n");
    }
    expectRange(march5, march5);
    // The question is answered No. No progress window or final message is queued, so the run must
    // end there.
    script->expectMessage(QStringLiteral("Export Diary"), ButtonNo);
    app::ExportDIARY::run(*data, nullptr);
    EXPECT_EQ(contents(file), QByteArray("someone else's sheet\n"));
    ASSERT_FALSE(script->shown().empty());
    // The question names the full path, and No is its default button.
    EXPECT_EQ(script->shown().back().message.text, file + QStringLiteral(" already exists.\n\nOK to overwrite?"));
    EXPECT_EQ(script->shown().back().message.defaultButton, ButtonNo);

    expectRange(march5, march5);
    script->expectMessage(QStringLiteral("Export Diary"), ButtonYes);
    expectRunAndResult();
    app::ExportDIARY::run(*data, nullptr);
    // After Yes the file holds the header and the one job.
    EXPECT_EQ(readWithPython(file).size(), 2);
}

TEST_F(ExportTest, TheDialogProposesTheDefaultFileAndTakesANameFromTheSaveDialog)
{
    presetOptions();
    script->expectDialog(QStringLiteral("Select a Driver & Date Range"), [this](QDialog& d) {
        auto& range = static_cast<ExportRangeDialog&>(d);
        // With no name kept from an earlier export, the dialog proposes its default file name in
        // the current folder.
        EXPECT_EQ(range.fileName(), QDir::current().absoluteFilePath(QStringLiteral("Hallorant.CSV")));
        // Proposed: from the day shown to the same day next month, less a day.
        EXPECT_EQ(range.fromDate(), march5);
        // 5 March to 4 April: the same day next month, less one day.
        EXPECT_EQ(range.toDate(), day(2026, 4, 4));
        // The save dialog's answer is queued before Browse is pressed, because the save dialog
        // opens inside the click.
        script->expectSaveFile(folder.file(QStringLiteral("chosen.csv")));
        range.button(QStringLiteral("Browse"))->click();
        EXPECT_EQ(range.fileName(), folder.file(QStringLiteral("chosen.csv")));
        // Cancelling ends the run with no file written, so no further dialogs are queued.
        d.findChild<QPushButton*>(QStringLiteral("Cancel"))->click();
        return d.result();
    });
    app::ExportDIARY::run(*data, nullptr);
}

}  // namespace
