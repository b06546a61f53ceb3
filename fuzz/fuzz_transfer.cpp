// Security transfer files that are damaged or made by someone else, read and added to tables
// that already hold users. A file refused at its header adds nothing; an accepted one never
// gives two operators one number, never adds more operators than it holds records for, and
// never leaves an access row naming an operator that does not exist.
#include "FuzzSupport.h"
#include "core/Operators.h"
#include "core/State.h"
#include "core/Tables.h"
#include "core/Transfer.h"
#include "core/Users.h"

#include <QDir>
#include <set>

using namespace hal::security;

namespace {

// Random bytes almost never carry a valid seal, so the fuzzer would learn nothing past the
// header. An input starting with "RECORDS" is a list of records instead, sealed here under the
// transfer key behind a valid header: per record a type byte, a length byte and that many
// bytes of plain data (repeated to fill the record's used part).
QByteArray sealedFromRecords(const QByteArray& input, const TransferCodec& codec)
{
    QByteArray file = codec.seal(TransferHeader, QByteArrayLiteral("2"));
    qsizetype at = 0;
    while (at + 2 <= input.size()) {
        const int type = static_cast<unsigned char>(input[at]);
        const int length = static_cast<unsigned char>(input[at + 1]);
        at += 2;
        QByteArray plain = input.mid(at, length);
        at += length;
        if (!plain.isEmpty())
            while (plain.size() < transferUsedBytes(TransferOperatorRow))
                plain += plain;
        file += codec.seal(type, plain);
    }
    return file;
}

struct Counts {
    int operators = 0;
    int access = 0;
    int names = 0;
    bool operator==(const Counts&) const = default;
};

Counts counts() { return {int(table(Ope).records()), int(table(Acc).records()), int(table(Nam).records())}; }

// A fresh installation now and then, so that the tables stay small. The library's own
// functions are used, not its exported ones: those live in the shared library's separate copy.
void freshTablesEvery(int runs)
{
    static int run = 0;
    static int generation = 0;
    if (run++ % runs != 0)
        return;
    Guard guard(libraryLock());
    closeAllTables();
    State& s = state();
    const int nextGeneration = s.generation + 1;
    s = State();
    s.generation = nextGeneration;
    s.ownerSet = true;
    s.owner1 = s.owner2 = QStringLiteral("fuzz-owner");
    const QString folder = hal::fuzz::scratch().filePath(QStringLiteral("data%1").arg(++generation));
    QDir().mkpath(folder);
    setPaths(&folder, nullptr, nullptr);
    TableUse ope(Ope, true), acc(Acc, true), nam(Nam, true);
    if (!ope.ok() || !acc.ok() || !nam.ok()
        || insertFirstUser(QStringLiteral("hallorant"), QStringLiteral("Bea"), QStringLiteral("Boss"),
                           QStringLiteral("BOSS"), 0)
               != 0)
        hal::fuzz::violated("cannot set up the security tables");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    freshTablesEvery(200);
    Guard guard(libraryLock());
    TableUse ope(Ope), acc(Acc), nam(Nam);
    FUZZ_CHECK(ope.ok() && acc.ok() && nam.ok(), QString());

    const TransferCodec codec(transferKey());
    static const QByteArray kRecords("RECORDS");
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArray file = input.startsWith(kRecords) ? sealedFromRecords(input.mid(kRecords.size()), codec) : input;
    const TransferContents contents = readTransfer(file, codec);
    FUZZ_CHECK(contents.damaged + int(contents.names.size() + contents.operators.size() + contents.access.size())
                   <= contents.records,
               QString());

    const Counts before = counts();
    if (!contents.headerValid) {
        FUZZ_CHECK(contents.names.empty() && contents.operators.empty() && contents.access.empty(), QString());
        return 0;
    }
    addTransferContents(contents);
    const Counts after = counts();
    FUZZ_CHECK(after.operators - before.operators <= int(contents.operators.size()), QString());

    std::set<int> numbers;
    for (const OperatorRow& row : allOperators())
        FUZZ_CHECK(numbers.insert(row.number).second, QStringLiteral("operator number %1 twice").arg(row.number));
    hal::store::Table& access = table(Acc);
    access.setOrder(-1);
    while (access.next() == hal::store::Ok) {
        const int op = int(access.rec().num(AccOperator));
        FUZZ_CHECK(op == -1 || numbers.count(op), QStringLiteral("access row for missing operator %1").arg(op));
    }
    return 0;
}
