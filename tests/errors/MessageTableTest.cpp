/*
 * Checks the packed message table format and the table built from it. For the standard table it
 * checks the header bytes, the size, the absent ids and the exact wording of chosen entries. It
 * checks that every truncated or malformed blob is rejected as a whole. A pack and fromPacked
 * round trip is run at the limits of the two-byte id and the one-byte text length. Add, change,
 * remove and the default category are exercised on a loaded table. fromPacked returns an empty
 * optional on any failure, and pack returns an empty array when an entry cannot be encoded.
 */
#include "errors/MessageTable.h"

#include "errors/Level.h"
#include "errors/StandardMessages.h"

#include <gtest/gtest.h>

namespace hal {
namespace {

TEST(MessageTable, StandardTableLoadsFromItsPackedForm)
{
    const QByteArray blob = standardMessagesPacked();
    ASSERT_FALSE(blob.isEmpty());
    // Count and first id are stored low byte first.
    EXPECT_EQ(quint8(blob[0]), 52);
    EXPECT_EQ(quint8(blob[1]), 0);
    EXPECT_EQ(quint8(blob[2]), 1);
    EXPECT_EQ(quint8(blob[3]), 0);

    const auto table = MessageTable::fromPacked(blob);
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ(table->size(), 52u);
    // The last id is 53 and 32 is a gap, so ids 1 to 53 less one give the 52 entries; 0 and 54 lie
    // outside that range.
    EXPECT_FALSE(table->find(32).has_value());
    EXPECT_FALSE(table->find(0).has_value());
    EXPECT_FALSE(table->find(54).has_value());

    struct Expected {
        quint16 id;
        Level level;
        const char* title;
        const char* text;
    };
    // Entries whose exact wording is easy to get wrong: double spaces, "|" breaks, embedded
    // quotes, the longest text, the program and fatal levels.
    const Expected expected[] = {
        {1, Level::Notify, "Record Retrieval Error",
         "Error: (%ErrorText) attempting to access a record from the %File file.  Returning to previous "
         "window."},
        {8, Level::Notify, "Record Was Not Updated",
         "This record was changed by another station. Those changes will now be displayed. Use the Ditto "
         "Button or Ctrl+H to recall your changes."},
        {11, Level::User, "Confirm Delete", "Are you sure you want to delete the highlighted record?"},
        {26, Level::Fatal, "File Access Error", "File %File could not be opened.  Error: %ErrorText."},
        {35, Level::User, "Auto Increment Error",
         "Attempts to automatically number this record have failed.|File: %File|Key: %Key|Error: "
         "%ErrorText.|Try Again?"},
        {42, Level::Program, "File Usage Error", "Attempt to use file (%File) before it was opened"},
        {52, Level::Notify, "Report Writer Error",
         "Poorly Formed Comment String \"%Message\" at Position %Field."},
        {53, Level::Notify, "Report Writer Error", "Unknown Property %Message."},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.id);
        const auto entry = table->find(e.id);
        ASSERT_TRUE(entry.has_value());
        // levelCode turns the named level into the raw code the entry stores, so the stored byte
        // is what is compared. Every standard entry has the category KVT.
        EXPECT_EQ(entry->level, levelCode(e.level));
        EXPECT_EQ(entry->title, QLatin1String(e.title));
        EXPECT_EQ(entry->text, QLatin1String(e.text));
        EXPECT_EQ(entry->category, QStringLiteral("KVT"));
    }

    // Every level in the table is one of those it may hold.
    for (const MessageEntry& entry : table->entries())
        EXPECT_TRUE(entry.level == 1 || entry.level == 2 || entry.level == 3 || entry.level == 5) << entry.id;
}

TEST(MessageTable, EveryTruncationOfAValidBlobIsRejected)
{
    const QByteArray blob = standardMessagesPacked();
    // Every proper prefix, from 0 bytes up to one byte short of the whole, must fail, so no
    // truncation is read as a shorter valid table.
    for (qsizetype length = 0; length < blob.size(); ++length)
        EXPECT_FALSE(MessageTable::fromPacked(blob.left(length)).has_value()) << "length " << length;
}

TEST(MessageTable, MalformedBlobsAreRejectedWhole)
{
    // Id 300 needs both bytes of the two-byte id.
    const std::vector<MessageEntry> two = {{7, 5, QStringLiteral("T1"), QStringLiteral("one"), {}},
                                           {300, 1, QStringLiteral("T2"), QStringLiteral("two"), {}}};
    const QByteArray good = MessageTable::pack(two);
    ASSERT_TRUE(MessageTable::fromPacked(good).has_value());

    QByteArray countTooHigh = good;
    // The count says three entries, but only two follow.
    countTooHigh[0] = 3;
    // One extra byte after the last entry.
    QByteArray trailing = good + QByteArray("\x01", 1);
    QByteArray lengthPastEnd = good;
    // The last four bytes are the length 3 and the three bytes of "two", so a length of 200 points
    // past the end.
    lengthPastEnd[lengthPastEnd.size() - 4] = char(200);  // the last text's length byte
    // Two entries with the same id, 7.
    const QByteArray duplicate = MessageTable::pack({two[0], two[0]});
    const QByteArray empty;
    // The empty blob and this one-byte blob are both too short to hold the two-byte count.
    const QByteArray oneByte("\x00", 1);

    for (const QByteArray* bad : std::initializer_list<const QByteArray*>{&countTooHigh, &trailing, &lengthPastEnd, &duplicate, &empty, &oneByte})
        EXPECT_FALSE(MessageTable::fromPacked(*bad).has_value()) << bad->toHex().constData();

    // A zero count is an empty but valid table.
    const auto none = MessageTable::fromPacked(QByteArray("\x00\x00", 2));
    ASSERT_TRUE(none.has_value());
    EXPECT_EQ(none->size(), 0u);
}

TEST(MessageTable, RoundTripKeepsIdsAboveOneByteAndLatin1Text)
{
    const std::vector<MessageEntry> entries = {
        {0x1234, 4, QStringLiteral("Caf\u00e9"), QString(255, QLatin1Char('x')), {}},
        {65535, 0, QString(), QString(), {}},
    };
    const auto table = MessageTable::fromPacked(MessageTable::pack(entries));
    ASSERT_TRUE(table.has_value());
    ASSERT_TRUE(table->find(0x1234).has_value());
    EXPECT_EQ(table->find(0x1234)->title, QStringLiteral("Caf\u00e9"));
    EXPECT_EQ(table->find(0x1234)->text.size(), 255);
    EXPECT_EQ(table->find(0x1234)->level, 4);
    EXPECT_TRUE(table->find(65535).has_value());

    // 256 bytes cannot be described by one length byte.
    EXPECT_TRUE(MessageTable::pack({{1, 5, QString(), QString(256, QLatin1Char('x')), {}}}).isEmpty());
}

TEST(MessageTable, AddChangeRemoveAndDefaultCategory)
{
    auto table = MessageTable::fromPacked(standardMessagesPacked());
    ASSERT_TRUE(table.has_value());

    // Adding an id that is already present fails and leaves the old entry unchanged.
    EXPECT_FALSE(table->add({11, 5, QStringLiteral("Other"), QStringLiteral("Other"), {}}));
    EXPECT_EQ(table->find(11)->title, QStringLiteral("Confirm Delete"));

    EXPECT_TRUE(table->add({32, 5, QStringLiteral("Mine"), QStringLiteral("My text"), QStringLiteral("APP")}));
    EXPECT_EQ(table->find(32)->category, QStringLiteral("APP"));

    // change sets the level, the text and the category, but leaves the title as it was.
    EXPECT_TRUE(table->change(11, 5, QStringLiteral("Gone?"), QStringLiteral("DATA")));
    EXPECT_EQ(table->find(11)->level, 5);
    EXPECT_EQ(table->find(11)->text, QStringLiteral("Gone?"));
    EXPECT_EQ(table->find(11)->title, QStringLiteral("Confirm Delete"));
    EXPECT_EQ(table->find(11)->category, QStringLiteral("DATA"));
    // Changing an unknown id fails.
    EXPECT_FALSE(table->change(999, 5, QStringLiteral("x")));

    EXPECT_TRUE(table->remove(26));
    EXPECT_FALSE(table->find(26).has_value());
    // A second remove of the same id fails.
    EXPECT_FALSE(table->remove(26));

    // Entries without a category of their own follow the default, also when it changes later.
    table->setDefaultCategory(QStringLiteral("DIARY"));
    // Entry 1 has no category of its own, so it follows the new default, while 32 keeps APP.
    EXPECT_EQ(table->find(1)->category, QStringLiteral("DIARY"));
    EXPECT_EQ(table->find(32)->category, QStringLiteral("APP"));
}

}  // namespace
}  // namespace hal
