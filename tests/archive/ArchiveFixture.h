#pragma once
// The archive over a fresh data folder: the diary's managers, a logged-in user, the tables a
// job-day relates to already made, beeps counted instead of sounded, and helpers that book
// job-days, read back where they are and answer the bulk windows.
#include "../appdata/DiaryFixture.h"
#include "platform/Shell.h"
#include "report/RecordProcess.h"
#include "store/DayNumbers.h"
#include "ui/Requests.h"

#include <QPushButton>

namespace hal::test {

class ArchiveTest : public DiaryTest {
protected:
    void SetUp() override
    {
        DiaryTest::SetUp();
        platform::Launcher fake;
        fake.beep = [this] { ++beeps; };
        fake.open = [](const QString&) { return true; };
        platform::setLauncher(fake);
        for (const store::TableDef* def :
             {&app::driverTable(), &app::truckTable(), &app::archiveTable(), &app::diaryTable()})
            open(*def);
    }
    void TearDown() override
    {
        platform::resetLauncher();
        ui::globalRequest() = ui::Request::None;
        DiaryTest::TearDown();
    }

    // A job-day through the data layer; returns its DIA:DiaryID.
    int addDay(const QString& customer, int date, const QString& block = {}, int depotTime = 0)
    {
        data::FILEMANAGER& m = access(app::diaryTable());
        EXPECT_EQ(m.prime(), Level::Benign);
        store::Record& r = m.rec();
        r.setText(app::DIA::CustomerName, customer);
        r.setText(app::DIA::Type, QStringLiteral("Removal"));
        r.setNum(app::DIA::Date, date);
        r.setNum(app::DIA::DepotTime, depotTime);
        r.setText(app::DIA::BlockID, block.isEmpty() ? QStringLiteral("{%1}").arg(customer) : block);
        r.setText(app::DIA::UserCreated, QStringLiteral("Creator"));
        EXPECT_EQ(m.insert(), Level::Benign);
        return int(r.num(app::DIA::DiaryID));
    }

    // `count` job-days "Bulk 1" ... numbered 1 ..., dated from `lastDate` back over 300 days,
    // added in one stream (the data layer would take a while over so many).
    void addManyDays(int count, int lastDate)
    {
        data::FILEMANAGER& m = access(app::diaryTable());
        ASSERT_EQ(m.table().stream(), store::Ok);
        for (int i = 1; i <= count; ++i) {
            m.rec().clear();
            m.rec().setNum(app::DIA::DiaryID, i);
            m.rec().setText(app::DIA::CustomerName, QStringLiteral("Bulk %1").arg(i));
            m.rec().setNum(app::DIA::Date, lastDate - i % 300);
            ASSERT_EQ(m.table().add(), store::Ok);
        }
        ASSERT_EQ(m.table().flush(), store::Ok);
    }

    // Archives one job-day now, as deleting it from the diary does.
    void archiveDay(int diaryId)
    {
        data::FILEMANAGER& m = access(app::diaryTable());
        m.rec().clear();
        m.rec().setNum(app::DIA::DiaryID, diaryId);
        ASSERT_EQ(m.fetch(app::DIA::ByDiaryID), Level::Benign);
        ASSERT_EQ(relate(app::diaryTable()).deleteRecord(false), Level::Benign);
    }

    // "field|field" of every job-day in DIARY (by job-day number) and in ARCHIVE (by archive number).
    QStringList inDiary(const QStringList& fields = {QStringLiteral("DIA:CustomerName")})
    {
        return rows(app::diaryTable(), app::DIA::ByDiaryID, fields);
    }
    QStringList inArchive(const QStringList& fields = {QStringLiteral("ARC:CustomerName")})
    {
        return rows(app::archiveTable(), app::ARC::ByArchiveID, fields);
    }

    // The progress window runs to its end.
    void expectProgressToEnd()
    {
        script->expectDialog(QStringLiteral("ProgressWindow"), [](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Processing Records"));
            dynamic_cast<report::ProgressWindow&>(d).runToEnd();
            return d.result();
        });
    }
    // The text of the last message shown.
    QString lastText() const { return script->shown().empty() ? QString() : script->shown().back().message.text; }

    int today() const { return store::today(); }
    int beeps = 0;
};

}  // namespace hal::test
