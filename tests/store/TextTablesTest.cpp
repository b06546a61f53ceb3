// Comma-separated and plain line files.
#include "StoreFixture.h"

#include <QFile>

using namespace hal;
using namespace hal::store;
using namespace hal::test;

namespace {

TableDef csvDef()
{
    // Two text fields of widths 100 and 1000 and one long number field; each test builds its own
    // copy of this definition.
    TableDef d;
    d.name = "XTEST";
    d.prefix = "XT";
    d.kind = TableKind::Csv;
    d.fields = {textField("XT:A", 100), textField("XT:B", 1000), longField("XT:N")};
    return d;
}

TEST(CsvFiles, AwkwardTextSurvivesARoundTripAndReadsAsStandardCsv)
{
    TempProgramFolder folder;
    const TableDef def = csvDef();
    Table t(def);
    t.setName("Export.CSV");
    ASSERT_EQ(t.create(), Ok);
    ASSERT_EQ(t.open(), Ok);
    // The values cover a separator inside text, doubled quotes, an embedded CRLF, an empty text, a
    // lone quote and a quote at the very end, each of which a naive comma or line splitter would
    // misread.
    const QStringList awkward = {"plain", "with, comma", "with \"quotes\"", "two\r\nlines", "", "\"", "end,\""};
    for (int i = 0; i < awkward.size(); ++i) {
        t.rec().setText(0, awkward[i]);
        t.rec().setText(1, QStringLiteral("row %1").arg(i));
        // The third field holds i*10, so row 3 must come back as 30, and the file check below
        // shows numbers written without quotes.
        t.rec().setNum(2, i * 10);
        ASSERT_EQ(t.add(), Ok);
    }
    EXPECT_EQ(t.records(), awkward.size());
    // With order -1 the records come back in the order they were added, which the loop checks
    // value by value.
    ASSERT_EQ(t.setOrder(-1), Ok);
    for (int i = 0; i < awkward.size(); ++i) {
        ASSERT_EQ(t.next(), Ok);
        EXPECT_EQ(t.rec().text(0), awkward[i]);
        EXPECT_EQ(t.rec().text(1), QStringLiteral("row %1").arg(i));
        EXPECT_EQ(t.rec().num(2), i * 10);
    }
    // After the seventh record, next reports NoRecord instead of wrapping round.
    EXPECT_EQ(t.next(), NoRecord);
    t.close();

    // What another program sees: every text quoted, quotes doubled, one record per line end.
    QFile file(folder.file("Export.CSV"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Texts are quoted, numbers such as 0 and 10 are bare, and each record ends in CRLF.
    EXPECT_TRUE(text.startsWith("\"plain\",\"row 0\",0\r\n\"with, comma\",\"row 1\",10\r\n"));
    EXPECT_TRUE(text.contains("\"with \"\"quotes\"\"\""));
    // The line break stays inside the quotes, so a reader must not start a new record at every
    // line end.
    EXPECT_TRUE(text.contains("\"two\r\nlines\""));
}

TEST(CsvFiles, AnAddAfterReadingStillGoesAtTheEnd)
{
    TempProgramFolder folder;
    const TableDef def = csvDef();
    Table t(def);
    t.setName("Mixed.CSV");
    ASSERT_EQ(t.create(), Ok);
    ASSERT_EQ(t.open(), Ok);
    auto add = [&](const char* a) {
        t.rec().setText(0, QString::fromLatin1(a));
        ASSERT_EQ(t.add(), Ok);
    };
    add("one");
    add("two");
    ASSERT_EQ(t.setOrder(-1), Ok);
    ASSERT_EQ(t.next(), Ok);  // the file position is now after the first line
    // The read position is mid-file here, yet the add must append after "two" rather than write
    // over it.
    add("three");
    // Moving the position with restore before adding still leaves the following adds at the end,
    // as the full read below checks.
    ASSERT_EQ(t.restore(1), Ok);
    add("four");
    add("five");
    QStringList read;
    ASSERT_EQ(t.setOrder(-1), Ok);
    while (t.next() == Ok)
        read << t.rec().text(0);
    EXPECT_EQ(read, QStringList({"one", "two", "three", "four", "five"}));
}

TEST(CsvFiles, AMissingFileIsReported)
{
    TempProgramFolder folder;
    const TableDef def = csvDef();
    Table t(def);
    t.setName("nothing.csv");
    // Opening an absent file gives NoFile, and a fetch on the table that failed to open gives
    // StoreFailure rather than a record.
    EXPECT_EQ(t.open(), NoFile);
    EXPECT_EQ(t.fetch(0), StoreFailure);
}

TEST(LineFiles, LinesUpToTenThousandCharactersReadBackWhole)
{
    TempProgramFolder folder;
    TableDef def;
    def.name = "TextFile";
    def.prefix = "TXT";
    def.kind = TableKind::Lines;
    def.fields = {textField("TXT:TextLine", 10000)};
    QFile file(folder.file("ver.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray longLine(10000, 'L');
    // The three lines end in CRLF, a bare LF and no line end at all, so each form must be read as
    // one line.
    file.write("first line\r\n" + longLine + "\nlast without end");
    file.close();
    Table t(def);
    t.setName(folder.file("ver.txt"));
    // Opened for reading only, which is why the add at the end is refused with AccessDenied.
    ASSERT_EQ(t.open(AccessRead | ShareDenyNone), Ok);
    ASSERT_EQ(t.next(), Ok);
    EXPECT_EQ(t.rec().text(0), "first line");
    ASSERT_EQ(t.next(), Ok);
    EXPECT_EQ(t.rec().text(0).size(), 10000);
    // Taken while the long line is current; restoring it later reads that same 10000-character
    // line again, so it marks the record just read rather than the place after it.
    const qint64 atLast = t.position();
    ASSERT_EQ(t.next(), Ok);
    EXPECT_EQ(t.rec().text(0), "last without end");
    // Past the unterminated last line there is nothing more.
    EXPECT_EQ(t.next(), NoRecord);
    ASSERT_EQ(t.restore(atLast), Ok);
    EXPECT_EQ(t.rec().text(0).size(), 10000);
    EXPECT_EQ(t.add(), AccessDenied);
}

}  // namespace
