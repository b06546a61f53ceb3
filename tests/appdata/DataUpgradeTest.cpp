// Carrying older data over: an earlier release's DIARY and OPTIONS files taken over when the
// current files are missing, and a current file stored with an older layout rebuilt in place,
// every field found under its current or earlier name, new OPTIONS fields with their starting
// values.
#include "DiaryFixture.h"
#include "store/StoredLayout.h"

#include <QFileInfo>

using namespace hal;
using namespace hal::app;
using namespace hal::data;
using namespace hal::store;
using namespace hal::test;

namespace {

// DIARY as an earlier release kept it: other names, fewer fields, one field wider.
enum OldDiary {
    // These values are field indices into oldDiary's field list, so their order must match that
    // list entry for entry.
    oDiaryID, oBlockID, oType, oDate, oCustomerName, oCustomerTelNo, oCustomerWorkNo, oLoadingAddress, oVolume,
    oReference, oShortInstruction, oCheckboxA, oCheckboxP, oCheckboxPaymentDetails, oCheckboxCustoms, oTime,
    oSiteTime, oTruckRegNo, oDriver, oCrewNumber, oDateCreated
};

TableDef oldDiary(const QString& openName, const QString& owner)
{
    TableDef d;
    d.name = "DIARY";
    d.prefix = "DIA";
    d.openName = openName;
    d.owner = owner;
    // Twenty-one fields under their earlier names; DIA:Reference is 40 characters wide where the
    // current layout keeps 20.
    d.fields = {longField("DIA:DiaryID"),        textField("DIA:BlockID", 50),         textField("DIA:Type", 20),
                dateField("DIA:Date"),           textField("DIA:CustomerName", 250),   textField("DIA:CustomerTelNo", 20),
                textField("DIA:CustomerWorkNo", 20), textField("DIA:LoadingAddress", 400), longField("DIA:Volume"),
                textField("DIA:Reference", 40),  textField("DIA:ShortInstruction", 100), byteField("A_DIA:Checkbox_A"),
                byteField("A_DIA:Checkbox_P"),   byteField("A_DIA:Checkbox_PaymentDetails"),
                byteField("A_DIA:Checkbox_Customs"), timeField("DIA:Time"),         timeField("DIA:SiteTime"),
                textField("DIA:TruckRegNo", 20), textField("DIA:Driver", 20),         byteField("DIA:CrewNumber"),
                dateField("DIA:DateCreated")};
    d.keys = {{"DIA:ByDiaryID", {{oDiaryID, false}}, true, false, true, false},
              {"DIA:ByDate", {{oDate, false}}, false, false, false, false}};
    return d;
}

struct OldJob {
    int id;
    const char* customer;
    const char* tel;
    const char* reference;
    const char* shortInstruction;
    int a, p, paymentDetails, customs;
    int time;
    const char* truck;
    const char* driver;
};

// Ordered by ascending id so each entry pairs with the job-day at the same index when read by
// DIA:ByDiaryID. The first reference is 25 characters long, so carrying it over cuts it to the
// current width.
const OldJob oldJobs[] = {
    {3, "Mrs Old", "01904 111", "REF-0123456789-ABCDEFGHIJ", "fragile", 1, 0, 1, 0, 8 * TimePerHour + 1, "OLD 1", "Bob"},
    {9, "Mr Older", "01904 222", "R2", "", 0, 1, 0, 1, 7 * TimePerHour + 30 * TimePerMinute + 1, "", "Al"},
};

// Block id, date and volume are derived from the id (id 3 gives "{BLOCK-3}", 70003 and 300), so
// expectCarriedOver can rebuild them from oldJobs alone.
void writeOldDiary(const QString& openName, const QString& owner)
{
    const TableDef def = oldDiary(openName, owner);
    Table t(def);
    ASSERT_EQ(t.create(), Ok) << t.errorText().toStdString();
    ASSERT_EQ(t.open(), Ok);
    for (const OldJob& j : oldJobs) {
        Record& r = t.rec();
        r.clear();
        r.setNum(oDiaryID, j.id);
        r.setText(oBlockID, QStringLiteral("{BLOCK-%1}").arg(j.id));
        r.setText(oType, "Removal");
        r.setNum(oDate, 70000 + j.id);
        r.setText(oCustomerName, j.customer);
        r.setText(oCustomerTelNo, j.tel);
        r.setText(oCustomerWorkNo, "work");
        r.setText(oLoadingAddress, "1 Old Road");
        r.setNum(oVolume, 100 * j.id);
        r.setText(oReference, j.reference);
        r.setText(oShortInstruction, j.shortInstruction);
        r.setNum(oCheckboxA, j.a);
        r.setNum(oCheckboxP, j.p);
        r.setNum(oCheckboxPaymentDetails, j.paymentDetails);
        r.setNum(oCheckboxCustoms, j.customs);
        r.setNum(oTime, j.time);
        r.setNum(oSiteTime, 9 * TimePerHour + 1);
        r.setText(oTruckRegNo, j.truck);
        r.setText(oDriver, j.driver);
        r.setNum(oCrewNumber, 2);
        r.setNum(oDateCreated, 69000);
        ASSERT_EQ(t.add(), Ok);
    }
}

// OPTIONS of an earlier release: no calendar scalers, no default times.
TableDef oldOptions(const QString& openName, const QString& owner)
{
    TableDef d;
    d.name = "OPTIONS";
    d.prefix = "OPT";
    d.openName = openName;
    d.owner = owner;
    // Nine fields, set by position in writeOldOptions in this same order.
    d.fields = {textField("OPT:DataVerNo", 20), textField("OPT:UserType1", 20), textField("OPT:UserType1TabName", 20),
                longField("OPT:DefaultColour"), longField("OPT:ClashColour"), byteField("OPT:ColourTabs"),
                textField("OPT:Checkbox_01_Short", 3), textField("OPT:Checkbox_01_Long", 20),
                byteField("OPT:Checkbox_01_Req")};
    return d;
}

void writeOldOptions(const QString& openName, const QString& owner)
{
    const TableDef def = oldOptions(openName, owner);
    Table t(def);
    ASSERT_EQ(t.create(), Ok) << t.errorText().toStdString();
    ASSERT_EQ(t.open(), Ok);
    Record& r = t.rec();
    r.clear();
    // Indices 0 to 8 follow the field order of oldOptions.
    r.setText(0, "3.02");
    r.setText(1, "Storage Run");
    r.setText(2, "Storage");
    r.setNum(3, 0x123456);
    r.setNum(4, 0x00EBEB);
    r.setNum(5, 1);
    r.setText(6, "Acc");
    r.setText(7, "Accepted by customer");
    r.setNum(8, 1);
    ASSERT_EQ(t.add(), Ok);
}

class DataUpgradeTest : public DiaryTest {
protected:
    // The job-days as the current layout has them, by DIA:DiaryID.
    std::vector<Record> currentJobs(const TableDef& def)
    {
        FILEMANAGER& m = open(def);
        std::vector<Record> out;
        // Reading in DiaryID order (3, then 9) lines the results up with oldJobs.
        m.table().setOrder(DIA::ByDiaryID);
        while (m.table().next() == Ok)
            out.push_back(m.rec());
        return out;
    }

    void expectCarriedOver(const std::vector<Record>& jobs)
    {
        // Checks how each earlier field maps to the current layout: tel number becomes
        // CustomerHomeNo, ShortInstruction becomes Status, Checkbox_A fills both Storage and
        // checkbox 1, P fills checkbox 2, PaymentDetails fills checkbox 12, Customs fills checkbox
        // 19, Time becomes DepotTime and TruckRegNo becomes TruckRegNo1.
        ASSERT_EQ(jobs.size(), std::size(oldJobs));
        for (size_t i = 0; i < jobs.size(); ++i) {
            const Record& r = jobs[i];
            const OldJob& j = oldJobs[i];
            SCOPED_TRACE(j.customer);
            EXPECT_EQ(r.num(DIA::DiaryID), j.id);
            EXPECT_EQ(r.text(DIA::BlockID), QStringLiteral("{BLOCK-%1}").arg(j.id));
            EXPECT_EQ(r.num(DIA::Date), 70000 + j.id);
            EXPECT_EQ(r.text(DIA::CustomerName), j.customer);
            EXPECT_EQ(r.text(DIA::CustomerHomeNo), j.tel);
            EXPECT_EQ(r.text(DIA::CustomerWorkNo), "work");
            EXPECT_EQ(r.text(DIA::LoadingAddress), "1 Old Road");
            EXPECT_EQ(r.num(DIA::Volume), 100 * j.id);
            // "REF-0123456789-ABCDEFGHIJ" is expected as "REF-0123456789-ABCDE", its first 20
            // characters.
            EXPECT_EQ(r.text(DIA::Reference), QString::fromLatin1(j.reference).left(20));
            EXPECT_EQ(r.text(DIA::Status), j.shortInstruction);
            EXPECT_EQ(r.num(DIA::Storage), j.a);
            EXPECT_EQ(r.num(DIA::checkbox(1)), j.a);
            EXPECT_EQ(r.num(DIA::checkbox(2)), j.p);
            EXPECT_EQ(r.num(DIA::checkbox(12)), j.paymentDetails);
            EXPECT_EQ(r.num(DIA::checkbox(19)), j.customs);
            EXPECT_EQ(r.num(DIA::checkbox(3)), 0);
            EXPECT_EQ(r.num(DIA::DepotTime), j.time);
            EXPECT_EQ(r.num(DIA::SiteTime), 9 * TimePerHour + 1);
            EXPECT_EQ(r.text(DIA::TruckRegNo1), j.truck);
            EXPECT_EQ(r.text(DIA::TruckRegNo2), "");
            // The single earlier driver is expected in all three driver fields.
            for (int n = 1; n <= 3; ++n)
                EXPECT_EQ(r.text(DIA::driver(n)), j.driver);
            EXPECT_EQ(r.num(DIA::CrewNumber), 2);
            EXPECT_EQ(r.num(DIA::DateCreated), 69000);
            // New fields start empty.
            EXPECT_EQ(r.text(DIA::CustomerEmail), "");
            EXPECT_EQ(r.text(DIA::UserCreated), "");
            EXPECT_EQ(r.num(DIA::DateLastAmended), 0);
        }
    }
};

TEST_F(DataUpgradeTest, TheEarlierReleasesDiaryIsTakenOverWhenTheCurrentFileIsMissing)
{
    if (storeOnServer())
        GTEST_SKIP() << "an earlier release kept its files in the data folder only";
    writeOldDiary("DATA\\DIARY.TPS\\!DIARY", QString());
    std::vector<StoredColumn> columns;
    QString error;
    ASSERT_EQ(readStoredColumns("DATA\\DIARY.TPS\\!DIARY", QString(), columns, error), Ok) << error.toStdString();
    // One stored column per field of oldDiary; names are upper case without the prefix.
    ASSERT_EQ(columns.size(), 21u);
    EXPECT_EQ(columns[oCustomerTelNo].name, "CUSTOMERTELNO");
    EXPECT_EQ(columns[oCheckboxA].name, "CHECKBOX_A");

    // Opening the current DIARY is what takes over the earlier file, creating DATA/Diary.hdb.
    expectCarriedOver(currentJobs(diaryTable()));
    EXPECT_TRUE(QFileInfo::exists(folder.file("DATA/Diary.hdb")));

    // The keys of the new file work, and numbering goes on from the highest number.
    FILEMANAGER& d = access(diaryTable());
    d.rec().clear();
    d.rec().setNum(DIA::DiaryID, 9);
    ASSERT_EQ(d.fetch(DIA::ByDiaryID), Level::Benign);
    EXPECT_EQ(d.rec().text(DIA::CustomerName), "Mr Older");
    // Priming gives 10, one past the highest carried-over id of 9; cancelAutoInc releases the
    // number again.
    ASSERT_EQ(d.prime(), Level::Benign);
    EXPECT_EQ(d.rec().num(DIA::DiaryID), 10);
    ASSERT_EQ(d.cancelAutoInc(), Level::Benign);

    // The earlier file stays as it was, and is not taken over a second time.
    int earlierRows = 0;
    ASSERT_EQ(readStoredRows("DATA\\DIARY.TPS\\!DIARY", QString(),
                             [&](const std::vector<QVariant>& values) {
                                 ++earlierRows;
                                 return values.size() == 21u;
                             },
                             error),
              Ok);
    EXPECT_EQ(earlierRows, 2);
    d.rec().setNum(DIA::DiaryID, 3);
    ASSERT_EQ(d.fetch(DIA::ByDiaryID), Level::Benign);
    // Deleting job 3 and reopening every table afterwards shows whether the takeover runs again. A
    // second takeover would bring job 3 back and give two job-days instead of one.
    ASSERT_EQ(d.deleteRecord(), Level::Benign);
    for (const auto* def : opened)
        data->access(*def).close();
    opened.clear();
    EXPECT_EQ(currentJobs(diaryTable()).size(), 1u);
}

TEST_F(DataUpgradeTest, TheEarlierReleasesOptionsGetTheNewFieldsStartingValues)
{
    if (storeOnServer())
        GTEST_SKIP() << "an earlier release kept its files in the data folder only";
    writeOldOptions("DATA\\OPTIONS.TPS", QString());
    FILEMANAGER& o = open(optionsTable());
    o.table().setOrder(-1);
    ASSERT_EQ(o.table().next(), Ok);
    const Record& r = o.rec();
    EXPECT_EQ(r.text(OPT::DataVerNo), "3.02");
    EXPECT_EQ(r.text(OPT::UserType1), "Storage Run");
    EXPECT_EQ(r.text(OPT::UserType1TabName), "Storage");
    EXPECT_EQ(r.num(OPT::DefaultColour), 0x123456);
    EXPECT_EQ(r.num(OPT::ClashColour), 0x00EBEB);
    EXPECT_EQ(r.num(OPT::ColourTabs), 1);
    EXPECT_EQ(r.text(OPT::checkboxShort(1)), "Acc");
    EXPECT_EQ(r.text(OPT::checkboxLong(1)), "Accepted by customer");
    EXPECT_EQ(r.num(OPT::checkboxReq(1)), 1);
    // New to the stored file.
    EXPECT_DOUBLE_EQ(r.decimal(OPT::CalendarPositionScaler), 1.0);
    EXPECT_DOUBLE_EQ(r.decimal(OPT::CalendarSizeScaler), 1.0);
    EXPECT_EQ(r.num(OPT::DefaultSiteTime), OPT::DefaultSiteTimeValue);
    EXPECT_EQ(r.num(OPT::DefaultDepotTime), OPT::DefaultDepotTimeValue);
    EXPECT_EQ(r.num(OPT::DefaultSiteTime), 9 * TimePerHour + 1);
    EXPECT_EQ(r.num(OPT::DefaultDepotTime), 7 * TimePerHour + 30 * TimePerMinute + 1);
    EXPECT_EQ(r.num(OPT::CalendarXOffset), 0);
    EXPECT_EQ(r.num(OPT::WeekendColour), 0);
    EXPECT_EQ(r.text(OPT::checkboxShort(2)), "");
    // The earlier file held one record, and the takeover adds none.
    EXPECT_EQ(o.table().next(), NoRecord);
}

TEST_F(DataUpgradeTest, ACurrentFileWithAnOlderLayoutIsRebuiltInPlace)
{
    // Stored in the current file, encrypted, but in the earlier layout; opened through an
    // alias first, which shares the stored table.
    writeOldDiary(diaryTable().openName, diaryTable().owner);
    // The alias is opened first, and the rebuild it triggers must also serve DIARY itself, which
    // is read next.
    expectCarriedOver(currentJobs(aliasDiary2Table()));
    expectCarriedOver(currentJobs(diaryTable()));
    std::vector<StoredColumn> columns;
    QString error;
    ASSERT_EQ(readStoredColumns(diaryTable().openName, diaryTable().owner, columns, error), Ok);
    // After the rebuild the stored columns match the current layout one for one.
    ASSERT_EQ(columns.size(), diaryTable().fields.size());
    EXPECT_EQ(columns[DIA::CustomerHomeNo].name, "CUSTOMERHOMENO");
    // Every key is there: reading in date-and-time order.
    FILEMANAGER& d = access(diaryTable());
    d.table().setOrder(DIA::ByDateTime);
    ASSERT_EQ(d.table().next(), Ok);
    // Job 3 comes first in date order because its date, 70003, is earlier than 70009.
    EXPECT_EQ(d.rec().num(DIA::DiaryID), 3);
    d.rec().clear();
    // A lower-case "al" is expected to find job 9, whose driver was stored as "Al".
    d.rec().setText(DIA::Driver1, "al");
    d.rec().setNum(DIA::Date, 70009);
    d.rec().setNum(DIA::DepotTime, oldJobs[1].time);
    ASSERT_EQ(d.fetch(DIA::ByDriverDateTime), Level::Benign);
    EXPECT_EQ(d.rec().num(DIA::DiaryID), 9);
}

// Keeps the table open in its earlier layout from another process until the parent closes the
// child's input.
HAL_TEST_CHILD(openOldDiary)
{
    const TableDef def = oldDiary(diaryTable().openName, diaryTable().owner);
    Table t(def);
    if (t.open() != Ok)
        return 1;
    say("open");
    waitForParent();
    return 0;
}

TEST_F(DataUpgradeTest, ATableInUseElsewhereIsNotRebuilt)
{
    writeOldDiary(diaryTable().openName, diaryTable().owner);
    auto child = startChild("openOldDiary");
    ASSERT_TRUE(waitForLine(*child, "open"));
    FILEMANAGER& d = access(diaryTable());
    d.setLockRecover(1);
    script->expectMessage("Access Denied", ButtonOk).expectMessage("File Access Error", ButtonOk);
    // The rebuild is refused while the child has the file open, so the open fails as Fatal after
    // both messages are answered.
    EXPECT_EQ(d.open(), Level::Fatal);
    EXPECT_EQ(exitCodes, std::vector<int>{kFatalExitCode});
    EXPECT_TRUE(script->shown().back().message.text.startsWith("File DIARY could not be opened."));
    const QString why = errors->context().fileErrorText;
    EXPECT_TRUE(why.contains("cannot be rebuilt while another workstation uses it")) << why.toStdString();
    std::vector<StoredColumn> columns;
    QString error;
    ASSERT_EQ(readStoredColumns(diaryTable().openName, diaryTable().owner, columns, error), Ok);
    // Still 21 columns: the refused rebuild changed nothing on disk.
    EXPECT_EQ(columns.size(), 21u);  // untouched

    child->closeWriteChannel();
    ASSERT_TRUE(child->waitForFinished(10000));
    // Once the child has gone, the same open rebuilds the table and every job-day is carried over.
    expectCarriedOver(currentJobs(diaryTable()));
}

}  // namespace
