// Filter expressions as a user or a settings file may write them: a malformed text is refused
// with a position inside the text, a compiled one evaluates, and a value the expression says
// every accepted record holds is held by every accepted record.
#include "FuzzSupport.h"
#include "data/FilterExpression.h"
#include "store/Record.h"

#include <cstring>
#include <vector>

using namespace hal;
using namespace hal::data;
using namespace hal::store;

namespace {

enum : int { ID, Code, Name, Day, Amount, Flag, Notes };

const TableDef& itemsDef()
{
    static const TableDef def = [] {
        TableDef d;
        d.name = QStringLiteral("ITEMS");
        d.prefix = QStringLiteral("ITM");
        d.fields = {longField("ITM:ID"),         textField("ITM:Code", 10), textField("ITM:Name", 20),
                    dateField("ITM:Day"),        decimalField("ITM:Amount", 7, 2), byteField("ITM:Flag"),
                    memoField("ITM:Notes", 200)};
        return d;
    }();
    return def;
}

std::vector<Record> sampleRecords()
{
    struct Row {
        qint64 id;
        const char* code;
        const char* name;
        qint64 day;
        double amount;
        qint64 flag;
        const char* notes;
    };
    const Row rows[] = {
        {7, "C7", "Removal", 80000, 12.5, 0, ""},
        {0, "", "", 0, 0, 0, ""},
        {-1, "07", "removal", -80000, -0.01, 1, "it's"},
        {2147483647, "7", "Pack Up", 1, 99999.99, 255, "x\ny"},
        {8, " 7", "\xc3\x84rger", 80001, 1e-3, 1, "\xe2\x82\xac"},
    };
    std::vector<Record> records;
    for (const Row& row : rows) {
        Record r(&itemsDef());
        r.setNum(ID, row.id);
        r.setText(Code, QString::fromUtf8(row.code));
        r.setText(Name, QString::fromUtf8(row.name));
        r.setNum(Day, row.day);
        r.setDecimal(Amount, row.amount);
        r.setNum(Flag, row.flag);
        r.setText(Notes, QString::fromUtf8(row.notes));
        records.push_back(r);
    }
    return records;
}

struct Variables {
    QString type = QStringLiteral("All");
    int date = 80000;
    qint64 big = 1LL << 40;
    double real = 2.5;
    double count = 7.0;  // computed numbers can be anything, so the input chooses this one
    ExpressionVariables local;
    Variables()
    {
        local.bind(QStringLiteral("LOC:Type"), &type);
        local.bind(QStringLiteral("LOC:Date"), &date);
        local.bind(QStringLiteral("LOC:Big"), &big);
        local.bind(QStringLiteral("LOC:Real"), &real);
        local.bindText(QStringLiteral("LOC:Getter"), [] { return QStringLiteral("Removal"); });
        local.bindNumber(QStringLiteral("LOC:Count"), [this] { return count; });
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Variables variables;
    static const std::vector<Record> records = sampleRecords();
    // Inputs of nine bytes or more that start with '#': the next eight bytes are the computed
    // number, the rest the expression.
    variables.count = 7.0;
    if (size >= 9 && data[0] == '#') {
        std::memcpy(&variables.count, data + 1, sizeof variables.count);
        data += 9;
        size -= 9;
    }
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    FilterExpression expression;
    if (!expression.compile(text, itemsDef(), &variables.local)) {
        FUZZ_CHECK(!expression.errorText().isEmpty(), text);
        FUZZ_CHECK(expression.errorPosition() >= -1 && expression.errorPosition() <= text.size(),
                   QStringLiteral("%1 in %2").arg(expression.errorPosition()).arg(text));
        return 0;
    }
    for (const Record& rec : records) {
        if (!expression.matches(rec))
            continue;
        for (int field = 0; field < int(itemsDef().fields.size()); ++field) {
            Record required(&itemsDef());
            if (!expression.requiredValue(field, required))
                continue;
            FUZZ_CHECK(required.utf8(field) == rec.utf8(field) && required.num(field) == rec.num(field),
                       QStringLiteral("field %1 of an accepted record is %2, the required value %3 (%4)")
                           .arg(field)
                           .arg(rec.asText(field), required.asText(field), text));
        }
    }
    return 0;
}
