// Comma-separated and line files written by other programs. The first byte picks the kind of
// file, the rest is its contents. Every record read can be found again by its position, the
// count agrees with a read to the end, lines of ordinary length read back as they are, and a
// comma-separated file written back from what was read reads back the same.
#include "FuzzSupport.h"
#include "store/Table.h"

#include <cmath>
#include <vector>

using namespace hal::store;

namespace {

TableDef csvDef()
{
    TableDef d;
    d.name = QStringLiteral("FUZZCSV");
    d.prefix = QStringLiteral("FZ");
    d.kind = TableKind::Csv;
    d.fields = {textField("FZ:Code", 10),  longField("FZ:Number"), textField("FZ:Name", 1000),
                decimalField("FZ:Amount", 9, 2), byteField("FZ:Flag"), dateField("FZ:Day"),
                memoField("FZ:Notes", 5000)};
    return d;
}

TableDef linesDef()
{
    TableDef d;
    d.name = QStringLiteral("FUZZLINES");
    d.prefix = QStringLiteral("FL");
    d.kind = TableKind::Lines;
    d.fields = {textField("FL:Line", 10000)};
    return d;
}

struct Read {
    qint64 position;
    Record rec;
};

std::vector<Read> readAll(Table& t)
{
    std::vector<Read> read;
    FUZZ_CHECK(t.setOrder(-1) == Ok, QString());
    while (t.next() == Ok)
        read.push_back({t.position(), t.rec()});
    return read;
}

// Decimals far beyond what the field holds lose digits on the way through text.
bool sameValues(const TableDef& def, const Record& a, const Record& b)
{
    for (int i = 0; i < int(def.fields.size()); ++i) {
        if (def.fields[i].type == FieldType::Decimal && std::llabs(a.num(i)) > (1LL << 50))
            continue;
        if (a.utf8(i) != b.utf8(i) || a.num(i) != b.num(i))
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const TableDef csv = csvDef();
    static const TableDef lines = linesDef();
    const TableDef& def = data[0] & 1 ? lines : csv;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const QString path = hal::fuzz::writeScratchFile(QStringLiteral("input.txt"), bytes);

    Table t(def);
    t.setName(path);
    FUZZ_CHECK(t.open(AccessRead | ShareDenyNone) == Ok, QString());
    const std::vector<Read> read = readAll(t);
    FUZZ_CHECK(t.records() == qint64(read.size()), QStringLiteral("%1 records read").arg(read.size()));
    for (const Read& r : read) {
        FUZZ_CHECK(t.restore(r.position) == Ok, QString::number(r.position));
        FUZZ_CHECK(sameValues(def, t.rec(), r.rec), QStringLiteral("record at %1").arg(r.position));
    }
    t.close();
    if (def.kind != TableKind::Csv) {
        // Lines of up to 10,000 bytes read back one record each, without their line end.
        QList<QByteArray> lines = bytes.split('\n');
        if (lines.last().isEmpty())
            lines.removeLast();
        for (const QByteArray& line : lines) {
            if (line.size() > 10000)
                return 0;
        }
        FUZZ_CHECK(read.size() == std::size_t(lines.size()),
                   QStringLiteral("%1 lines read as %2 records").arg(lines.size()).arg(read.size()));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QByteArray line = lines[i];
            while (line.endsWith('\r'))
                line.chop(1);
            Record expected(&def);
            expected.setText(0, QString::fromUtf8(line));
            FUZZ_CHECK(read[std::size_t(i)].rec.utf8(0) == expected.utf8(0), QStringLiteral("line %1").arg(i + 1));
        }
        return 0;
    }

    Table copy(def);
    copy.setName(hal::fuzz::scratch().filePath(QStringLiteral("copy.csv")));
    FUZZ_CHECK(copy.create() == Ok && copy.open() == Ok, QString());
    for (const Read& r : read) {
        copy.rec() = r.rec;
        FUZZ_CHECK(copy.add() == Ok, QString());
    }
    const std::vector<Read> again = readAll(copy);
    FUZZ_CHECK(again.size() == read.size(), QStringLiteral("%1 records written, %2 read back").arg(read.size()).arg(again.size()));
    for (std::size_t i = 0; i < read.size(); ++i)
        FUZZ_CHECK(sameValues(def, again[i].rec, read[i].rec), QStringLiteral("record %1").arg(i));
    return 0;
}
