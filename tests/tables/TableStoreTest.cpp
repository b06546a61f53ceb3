// The table descriptions on the real record store: every table can be created and used with
// its owner password, and the keys order and refuse as the diary needs.
#include "tables/Tables.h"

#include "TestSupport.h"
#include "store/DayNumbers.h"
#include "store/Table.h"

#include <gtest/gtest.h>

using namespace hal::app;
using namespace hal::store;

namespace {

// Each test gets a fresh temporary program folder, and applyTableOwner runs before every test
// body.
class TableStore : public ::testing::Test {
protected:
    void SetUp() override { applyTableOwner(); }
    hal::test::TempProgramFolder folder;
};

// Opens `table`, creating it first.
void createAndOpen(Table& table)
{
    // Open is tried only on a table that create has just made, and the store's error text is
    // printed only when a step fails.
    ASSERT_EQ(table.create(), Ok) << table.errorText().toStdString();
    ASSERT_EQ(table.open(), Ok) << table.errorText().toStdString();
}

}  // namespace

TEST_F(TableStore, EveryStoredTableCanBeCreatedFilledAndReadThroughItsAliases)
{
    // Only base entries are written here. Alias entries, whose def differs from their base, are
    // checked by reading in the inner loop.
    for (const StoredTable& t : storedTables()) {
        if (t.def != t.base)
            continue;
        SCOPED_TRACE(t.def->name.toStdString());
        Table table(*t.def);
        createAndOpen(table);
        table.rec().clear();
        primeRecord(table.rec());
        // A value in every field, each within its width.
        for (int f = 0; f < table.rec().size(); ++f) {
            const FieldDef& field = t.def->fields[f];
            // Text fills the field's full width, so a width of 30 gives 30 x characters. Plain
            // numbers get 12345 + f, for example 12348 for field 3, so no two fields share a
            // value.
            if (field.isText())
                table.rec().setText(f, QStringLiteral("x").repeated(field.width));
            else if (field.type == FieldType::Decimal)
                table.rec().setDecimal(f, 1.25);
            else if (field.type == FieldType::Byte)
                table.rec().setNum(f, 1);
            else
                table.rec().setNum(f, 12345 + f);
        }
        ASSERT_EQ(table.add(), Ok) << table.errorText().toStdString();
        // The copy is taken after add, so anything add put in the buffer is also expected from
        // each alias.
        const Record written = table.rec();
        EXPECT_EQ(table.records(), 1);
        table.close();

        // Each alias sees the same stored record under its own name.
        for (const StoredTable& a : storedTables()) {
            // The base's own entry passes this test too, since its base is itself.
            if (a.base != t.def)
                continue;
            Table view(*a.def);
            ASSERT_EQ(view.open(), Ok) << a.def->name.toStdString() << ": " << view.errorText().toStdString();
            // setOrder(-1) followed by next reaches the single record without any key value.
            ASSERT_EQ(view.setOrder(-1), Ok);
            ASSERT_EQ(view.next(), Ok) << a.def->name.toStdString();
            // Alias fields are read at the written record's positions, so each alias must keep the
            // base's field order. asText puts every field type in one comparable form.
            for (int f = 0; f < written.size(); ++f)
                EXPECT_EQ(view.rec().asText(f), written.asText(f)) << a.def->fields[f].name.toStdString();
        }
    }
}

TEST_F(TableStore, DayNoteKeepsALongNoteInItsMemo)
{
    Table notes(dayNoteTable());
    createAndOpen(notes);
    // The first line is 15 characters with its CR and LF, so the note is exactly NoteWidth long.
    const QString note = QStringLiteral("Crew of four.\r\n") + QStringLiteral("y").repeated(DAY::NoteWidth - 15);
    notes.rec().clear();
    notes.rec().setNum(DAY::Date, dayNumber(QDate(2024, 3, 1)));
    notes.rec().setText(DAY::Note, note);
    ASSERT_EQ(notes.add(), Ok) << notes.errorText().toStdString();
    notes.rec().clear();
    // Only the date is set, so the note can come only from the stored record found by ByDate.
    notes.rec().setNum(DAY::Date, dayNumber(QDate(2024, 3, 1)));
    ASSERT_EQ(notes.fetch(DAY::ByDate), Ok);
    EXPECT_EQ(notes.rec().text(DAY::Note), note);
}

TEST_F(TableStore, ArchiveListsNewestArchivingFirstWithTiesByTimeNewestFirst)
{
    Table archive(archiveTable());
    createAndOpen(archive);
    const int day = dayNumber(QDate(2024, 5, 10));
    // The stamps are added out of order: three on day, one on day + 1 and two on day + 2.
    const std::pair<int, int> archived[] = {
        {day, timeNumber(9, 0)},      {day + 2, timeNumber(8, 0)}, {day, timeNumber(17, 30)},
        {day + 1, timeNumber(0, 0)},  {day + 2, timeNumber(16, 45)}, {day, timeNumber(12, 0)},
    };
    int id = 0;
    for (const auto& [date, time] : archived) {
        archive.rec().clear();
        // Archive IDs 1 to 6 and diary IDs 101 to 106 are all distinct, so only date and time
        // decide the order.
        archive.rec().setNum(ARC::ArchiveID, ++id);
        archive.rec().setNum(ARC::DiaryID, 100 + id);
        archive.rec().setNum(ARC::DateArchived, date);
        archive.rec().setNum(ARC::TimeArchived, time);
        ASSERT_EQ(archive.add(), Ok) << archive.errorText().toStdString();
    }
    ASSERT_EQ(archive.setOrder(ARC::ByDateTimeArchived), Ok);
    std::vector<std::pair<qint64, qint64>> read;
    while (archive.next() == Ok)
        read.emplace_back(archive.rec().num(ARC::DateArchived), archive.rec().num(ARC::TimeArchived));
    // The newest date comes first and, within a date, the latest time: on day that is 17:30, then
    // 12:00, then 9:00.
    const std::vector<std::pair<qint64, qint64>> expected = {
        {day + 2, timeNumber(16, 45)}, {day + 2, timeNumber(8, 0)}, {day + 1, timeNumber(0, 0)},
        {day, timeNumber(17, 30)},     {day, timeNumber(12, 0)},    {day, timeNumber(9, 0)},
    };
    EXPECT_EQ(read, expected);
}

TEST_F(TableStore, UniqueKeysRefuseASecondRecordWithTheSameValue)
{
    Table book(addressBookTable());
    createAndOpen(book);
    auto addAddress = [&](int id, int sortOrder, const QString& title) {
        book.rec().clear();
        book.rec().setNum(ADR::AddressBkID, id);
        book.rec().setNum(ADR::SortOrder, sortOrder);
        book.rec().setText(ADR::Title, title);
        return book.add();
    };
    ASSERT_EQ(addAddress(1, 10, QStringLiteral("Depot")), Ok);
    ASSERT_EQ(addAddress(2, 20, QStringLiteral("Depot")), Ok);  // titles may repeat
    // Record 3 has a new identity but the sort order 10 of record 1, so the add is refused and
    // errorKey names the sort order key.
    EXPECT_EQ(addAddress(3, 10, QStringLiteral("Store")), DuplicateKey);
    EXPECT_EQ(book.error(), DuplicateKey);
    EXPECT_EQ(book.errorKey(), ADR::BySortOrder);
    EXPECT_EQ(addAddress(2, 30, QStringLiteral("Store")), DuplicateKey);  // the identity too
    EXPECT_EQ(book.records(), 2);

    Table activity(activityTable());
    createAndOpen(activity);
    auto addLogin = [&](int id, const QString& guid) {
        activity.rec().clear();
        activity.rec().setNum(ACT::ActivityID, id);
        activity.rec().setText(ACT::UserGUID, guid);
        activity.rec().setText(ACT::UserName, QStringLiteral("anne"));
        return activity.add();
    };
    const QString guid = QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}");
    ASSERT_EQ(addLogin(1, guid), Ok);
    EXPECT_EQ(addLogin(2, guid), DuplicateKey);
    EXPECT_EQ(activity.errorKey(), ACT::ByUserGUID);
    // Text keys fold case and ignore trailing blanks, so these are the same identity.
    EXPECT_EQ(addLogin(3, guid.toLower()), DuplicateKey);
    EXPECT_EQ(addLogin(4, guid + QStringLiteral("  ")), DuplicateKey);
    ASSERT_EQ(addLogin(5, QStringLiteral("{00000000-0000-0000-0000-000000000001}")), Ok);
    // Only records 1 and 5 are stored; the refused adds leave nothing behind.
    EXPECT_EQ(activity.records(), 2);
}

TEST_F(TableStore, TextKeyComponentsOrderWithoutRegardToCase)
{
    Table diary(diaryTable());
    createAndOpen(diary);
    const int day = dayNumber(QDate(2024, 7, 1));
    struct Job {
        int date;
        const char* type;
        const char* customer;
    };
    // Four jobs fall on day, and the jobs on day - 1 and day + 1 lie outside the range read below.
    const Job jobs[] = {
        {day, "Removal", "cherry"}, {day, "removal", "apple"},  {day + 1, "Box Run", "aardvark"},
        {day, "REMOVAL", "Banana"}, {day, "Pack Up", "zebra"},  {day - 1, "Removal", "Apple"},
    };
    int id = 0;
    for (const Job& j : jobs) {
        diary.rec().clear();
        primeDiary(diary.rec());
        diary.rec().setNum(DIA::DiaryID, ++id);
        diary.rec().setNum(DIA::Date, j.date);
        diary.rec().setText(DIA::Type, QString::fromLatin1(j.type));
        diary.rec().setText(DIA::CustomerName, QString::fromLatin1(j.customer));
        ASSERT_EQ(diary.add(), Ok) << diary.errorText().toStdString();
    }
    // One day's jobs from the key value in the buffer, as the day list reads them.
    diary.rec().clear();
    diary.rec().setNum(DIA::Date, day);
    // With only the date set, setOrderFrom starts at that day's first record in date, type,
    // customer order, passing over the job on day - 1.
    ASSERT_EQ(diary.setOrderFrom(DIA::ByDateTypeCusName), Ok);
    QStringList read;
    while (diary.next() == Ok && diary.rec().num(DIA::Date) == day)
        read << diary.rec().text(DIA::CustomerName);
    // With case folded, Pack Up sorts before Removal, so zebra comes first. The three Removal jobs
    // then order by customer ignoring case: apple, Banana, cherry.
    EXPECT_EQ(read, (QStringList{"zebra", "apple", "Banana", "cherry"}));
}
