// Filter expressions: what the diary's filters need, malformed text, and a randomized check
// against an independent evaluation.
#include "DataFixture.h"
#include "data/FilterExpression.h"

#include <QRandomGenerator>
#include <functional>
#include <limits>

using namespace hal;
using namespace hal::data;
using namespace hal::store;
using namespace hal::test;

namespace {

// Local variables for the filter tests; the bindings take the addresses of this object's own
// members, so a copy of Vars would still read the original's fields, and each test therefore
// builds its own in place and changes the fields between evaluations.
struct Vars {
    QString type = QStringLiteral("All");
    int date = 80000;
    int includeArchived = 0;
    QString driver = QStringLiteral("bob");
    ExpressionVariables local;
    Vars()
    {
        local.bind(QStringLiteral("LOC:Type"), &type);
        local.bind(QStringLiteral("LOC:Date"), &date);
        local.bind(QStringLiteral("LOC:IncludeArchived"), &includeArchived);
        // Bound under a lower-case name, and the case list refers to it the same way in
        // 'UPPER(loc:driver)'.
        local.bind(QStringLiteral("loc:driver"), &driver);
    }
};

// One fixed record is tested against each case's text, with LOC:Type set per case before
// compiling; the other variables keep their defaults (LOC:Date 80000, LOC:IncludeArchived 0,
// loc:driver 'bob').
TEST(FilterExpression, EvaluatesWhatTheFiltersUse)
{
    const TableDef def = itemsDef();
    Record rec(&def);
    // As the cases read them, the arguments set ID 7, Code 'C7', Name 'Removal', Town 'York', Day
    // 80000, Amount 12.5 and Flag 0.
    setItem(rec, 7, "C7", "Removal", "York", 80000, 12.5, 0);
    Vars v;
    const struct {
        const char* text;
        QString type;  // LOC:Type
        bool expected;
    } cases[] = {
        {"(ITM:Name = LOC:Type OR LOC:Type = 'All' OR LOC:Type = 'Clash')", "All", true},
        {"(ITM:Name = LOC:Type OR LOC:Type = 'All' OR LOC:Type = 'Clash')", "Clash", true},
        {"(ITM:Name = LOC:Type OR LOC:Type = 'All' OR LOC:Type = 'Clash')", "Removal", true},
        {"(ITM:Name = LOC:Type OR LOC:Type = 'All' OR LOC:Type = 'Clash')", "Removal   ", true},  // trailing blanks
        {"(ITM:Name = LOC:Type OR LOC:Type = 'All' OR LOC:Type = 'Clash')", "Pack Up", false},
        {"(ITM:Name = LOC:Type OR LOC:Type = 'All' OR LOC:Type = 'Clash')", "removal", false},  // case matters
        {"UPPER(ITM:Name) = UPPER(LOC:Type)", "rEMOVAL", true},
        {"(ITM:Flag=0 OR LOC:IncludeArchived=1)", "", true},
        {"(ITM:Day<=LOC:Date)", "", true},
        {"ITM:Day < LOC:Date", "", false},
        {"ITM:Day >= 80000 AND ITM:Day <= 80000", "", true},
        {"ITM:Day > 80000", "", false},
        {"ITM:Day <> 80000", "", false},
        {"ITM:Day ~= 80000", "", false},
        {"NOT ITM:Day = 1", "", true},
        {"~(ITM:Day = 80000)", "", false},
        {"not itm:flag = 0 or itm:id = 7", "", true},  // keywords and names without regard to case
        {"ITM:ID = 1 OR ITM:ID = 7 AND ITM:Flag = 1", "", false},  // AND binds tighter
        {"(ITM:ID = 1 OR ITM:ID = 7) AND ITM:Flag = 0", "", true},
        {"ITM:Town = 'York  '", "", true},
        {"ITM:Town = ''", "", false},
        {"ITM:Code = 'C7' AND ITM:Code < 'C8' AND ITM:Code > 'C'", "", true},
        {"ITM:Amount = 12.5 AND ITM:Amount > 12 AND ITM:Amount < 13", "", true},
        {"ITM:ID = '7'", "", true},     // text that reads as a number
        {"ITM:ID = -7", "", false},
        {"ITM:Name", "", true},         // a lone value: non-blank
        {"ITM:Flag", "", false},        // a lone value: zero
        {"'It''s' = 'It''s'", "", true},
        {"UPPER(loc:driver) = 'BOB'", "", true},
        {"", "", true},  // no filter
    };
    // Each case compiles a fresh expression, so nothing carries over from the previous case except
    // the shared Vars.
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 with LOC:Type '%2'").arg(QLatin1String(c.text), c.type).toStdString());
        v.type = c.type;
        FilterExpression e;
        // ASSERT stops the whole test at the first text that fails to compile and prints its error
        // text; the empty text must compile and then matches every record.
        ASSERT_TRUE(e.compile(QString::fromLatin1(c.text), def, &v.local)) << e.errorText().toStdString();
        EXPECT_EQ(e.matches(rec), c.expected);
    }
}

// Variables are read at each matches() call, not fixed at compile time, and a name bound in the
// local set hides the same name in the program-wide set.
TEST(FilterExpression, ReadsVariablesWhenTestingAndPrefersLocalOnes)
{
    const TableDef def = itemsDef();
    Record rec(&def);
    setItem(rec, 1, "A", "Removal", "York", 100);
    Vars v;
    QString global = QStringLiteral("Removal");
    int globalDate = 50;
    programVariables().bind(QStringLiteral("GLO:Type"), &global);
    programVariables().bind(QStringLiteral("GLO:Date"), &globalDate);
    // The program-wide LOC:Type would give 'shadowed', which makes the third term false, so a
    // match proves the local value 'All' was used.
    programVariables().bindText(QStringLiteral("LOC:Type"), [] { return QStringLiteral("shadowed"); });
    FilterExpression e;
    // Traced: Name 'Removal' equals GLO:Type 'Removal', Day 100 > GLO:Date 50, and LOC:Type is
    // 'All', so the record matches.
    ASSERT_TRUE(e.compile("ITM:Name = GLO:Type AND ITM:Day > GLO:Date AND LOC:Type = 'All'", def, &v.local));
    EXPECT_TRUE(e.matches(rec));
    // The same compiled expression, with only the bound global changed, now fails on the first
    // term.
    global = QStringLiteral("Box Run");
    EXPECT_FALSE(e.matches(rec));
    global = QStringLiteral("Removal");
    globalDate = 100;
    EXPECT_FALSE(e.matches(rec));
    globalDate = 99;
    EXPECT_TRUE(e.matches(rec));
    // A change to the record itself is seen too: Name 'Box Run' no longer equals GLO:Type.
    setItem(rec, 1, "A", "Box Run", "York", 100);
    EXPECT_FALSE(e.matches(rec));
    // The program-wide set outlives this test while its bindings point at locals of this function,
    // so they are removed before those go out of scope.
    programVariables().unbind(QStringLiteral("GLO:Type"));
    programVariables().unbind(QStringLiteral("GLO:Date"));
    programVariables().unbind(QStringLiteral("LOC:Type"));
}

TEST(FilterExpression, ComputedNumbersBeyondWholeNumbersCompareAsReals)
{
    // A computed number is taken as a whole number when it is one; one outside the range of
    // whole numbers (or not a number at all) must stay a real rather than be forced into one.
    const TableDef def = itemsDef();
    Record rec(&def);
    // Day is 80000, the value each comparison below is made against.
    setItem(rec, 1, "A", "Removal", "York", 80000);
    double value = 0;
    Vars v;
    // The callback reads `value` by reference, so setting it before each compile changes what
    // LOC:Computed yields.
    v.local.bindNumber(QStringLiteral("LOC:Computed"), [&] { return value; });
    const struct {
        double value;
        const char* text;
        bool expected;
    } cases[] = {
        {1e300, "ITM:Day < LOC:Computed", true},
        {-1e300, "ITM:Day > LOC:Computed", true},
        {std::numeric_limits<double>::infinity(), "ITM:Day < LOC:Computed", true},
        {9223372036854775808.0, "ITM:Day < LOC:Computed", true},
        {std::numeric_limits<double>::quiet_NaN(), "ITM:Day < LOC:Computed OR ITM:Day > LOC:Computed", false},
        {80000.0, "ITM:Day = LOC:Computed", true},
        {79999.5, "ITM:Day > LOC:Computed AND ITM:Day <> LOC:Computed", true},
    };
    // 9223372036854775808.0 is 2^63, the first double past the largest qint64; NaN makes both <
    // and > false; 79999.5 would compare equal if it were rounded to 80000, so '>' and '<>' both
    // being true shows the fraction is kept.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        value = c.value;
        FilterExpression e;
        ASSERT_TRUE(e.compile(QString::fromLatin1(c.text), def, &v.local)) << e.errorText().toStdString();
        EXPECT_EQ(e.matches(rec), c.expected) << c.value;
    }
}

// A failed compile must give an error text and a zero-based character position, leave the
// expression empty and let every record through; a fault at the end is reported at the text's
// length, e.g. 10 for "ITM:Name =", while "ITM:Name == 'x'" reports 10, the second '='.
TEST(FilterExpression, MalformedTextIsAnErrorWithAPosition)
{
    const TableDef def = itemsDef();
    Record rec(&def);
    setItem(rec, 1, "A", "B", "C", 1);
    Vars v;
    const struct {
        const char* text;
        int position;  // where the fault is reported, -1: any
    } cases[] = {
        {"ITM:Name =", 10},
        {"(ITM:Name = 'x'", 15},
        {"ITM:Name = 'x')", 14},
        {"ITM:Nope = 1", 0},
        {"GLO:Unknown = 1", 0},
        {"ITM:Name = 'open", 11},
        {"ITM:Name = 'a' AND", 18},
        {"ITM:Name = 'a' AND OR ITM:ID = 1", 19},
        {"UPPER ITM:Name", 6},
        {"UPPER(ITM:Name", 14},
        {"1 2", 2},
        {"ITM:Name == 'x'", 10},
        {"ITM:Name = 'x' @", 15},
        {"- 'x'", 2},
        {"ITM:ID = 99999999999999999999", 9},
        {"()", 1},
        {"NOT", 3},
        {"= 1", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        FilterExpression e;
        EXPECT_FALSE(e.compile(QString::fromLatin1(c.text), def, &v.local));
        EXPECT_FALSE(e.errorText().isEmpty());
        if (c.position >= 0) {
            EXPECT_EQ(e.errorPosition(), c.position) << e.errorText().toStdString();
        }
        // isEmpty() is true after a failed compile, the same state as an expression compiled from
        // empty text.
        EXPECT_TRUE(e.isEmpty());
        EXPECT_TRUE(e.matches(rec));  // a failed expression filters nothing
    }
}

// Nesting depth is limited, while a long run of AND or OR terms at one level is accepted; the same
// object is reused, so each compile replaces the outcome of the one before.
TEST(FilterExpression, DeepNestingIsRefusedAndLongChainsEvaluate)
{
    const TableDef def = itemsDef();
    Record rec(&def);
    setItem(rec, 3, "A", "B", "C", 1);
    FilterExpression e;
    // 100000 parentheses deep must be refused with an error that mentions nesting, not exhaust the
    // stack.
    EXPECT_FALSE(e.compile(QString(100000, QLatin1Char('(')) + "1" + QString(100000, QLatin1Char(')')), def));
    EXPECT_TRUE(e.errorText().contains("nested"));
    // Repeated NOT and UPPER( nest as well, and are refused the same way.
    EXPECT_FALSE(e.compile(QStringLiteral("NOT ").repeated(100000) + "1", def));
    EXPECT_FALSE(e.compile(QStringLiteral("UPPER(").repeated(50000) + "'a'" + QString(50000, QLatin1Char(')')), def));
    // A long flat chain is not nesting.
    ASSERT_TRUE(e.compile(QStringLiteral("ITM:ID = 3 AND ").repeated(50000) + "ITM:Flag = 0", def));
    // 50000 true ID = 3 terms and a final Flag = 0 all hold for this record, so the chain matches.
    EXPECT_TRUE(e.matches(rec));
    // Here 50000 false terms come before the only true one, so the last alternative must still be
    // reached.
    ASSERT_TRUE(e.compile(QStringLiteral("ITM:ID = 4 OR ").repeated(50000) + "ITM:ID = 3", def));
    EXPECT_TRUE(e.matches(rec));
}

// requiredValue(field, into) reports whether, with the variables as they are, a record can match
// only if the field has one value, and writes that value into `into`.
TEST(FilterExpression, FindsTheValueAFieldMustHave)
{
    const TableDef def = itemsDef();
    Vars v;
    const struct {
        const char* text;
        QString type;  // LOC:Type
        int field;
        const char* value;  // nullptr: none
    } cases[] = {
        {"(ITM:Name = LOC:Type OR LOC:Type = 'All' OR LOC:Type = 'Clash')", "Removal", ITM::Name, "Removal"},
        {"(ITM:Name = LOC:Type OR LOC:Type = 'All' OR LOC:Type = 'Clash')", "All", ITM::Name, nullptr},
        {"(ITM:Name = LOC:Type OR LOC:Type = 'All' OR LOC:Type = 'Clash')", "Clash", ITM::Name, nullptr},
        {"ITM:Flag = 1 AND ITM:Day = LOC:Date", "", ITM::Day, "80000"},
        {"ITM:Flag = 1 AND ITM:Day = LOC:Date", "", ITM::Flag, "1"},
        {"ITM:Day = 3 OR ITM:Day = 3", "", ITM::Day, "3"},
        {"ITM:Day = 3 OR ITM:Day = 4", "", ITM::Day, nullptr},
        {"ITM:Day = 3 OR ITM:Flag = 1", "", ITM::Day, nullptr},
        {"ITM:Day <= 3", "", ITM::Day, nullptr},
        {"NOT ITM:Day = 3", "", ITM::Day, nullptr},
        {"UPPER(ITM:Name) = 'BOB'", "", ITM::Name, nullptr},
        {"ITM:Name = '5'", "", ITM::Day, nullptr},
        {"ITM:Day = '5'", "", ITM::Day, nullptr},  // mixed kinds are left to the test per record
        {"ITM:Amount = 5", "", ITM::Amount, nullptr},
        {"ITM:Name = ITM:Town", "", ITM::Name, nullptr},
        {"ITM:Town = 'York  ' AND ITM:Name = UPPER(LOC:Type)", "abc", ITM::Name, "ABC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 with LOC:Type '%2'").arg(QLatin1String(c.text), c.type).toStdString());
        v.type = c.type;
        FilterExpression e;
        ASSERT_TRUE(e.compile(QString::fromLatin1(c.text), def, &v.local));
        // A fresh record per case, so the value read back with asText is only what requiredValue
        // wrote.
        Record into(&def);
        EXPECT_EQ(e.requiredValue(c.field, into), c.value != nullptr);
        if (c.value) {
            EXPECT_EQ(into.asText(c.field), QString::fromLatin1(c.value));
        }
    }
}

// ---- randomized --------------------------------------------------------------------------

struct Gen {
    // Each generated filter text is paired with a lambda that computes its expected result
    // directly, without FilterExpression.
    QRandomGenerator rng;
    // Includes case variants, a trailing blank, the empty text, non-ASCII, an apostrophe that
    // needs quoting and an inner space.
    const QStringList texts = {"Bob", "bob", "BOB ", "Al", "", "Zoë", "it's", "Removal", "a b"};
    // LOC:Text and LOC:Num read these through bindings, and the expected-result lambdas read them
    // through `this`, so both sides see the same values.
    QString locText;
    int locNum = 0;

    explicit Gen(quint32 seed) : rng(seed) {}
    // Uniform in [0, n).
    int pick(int n) { return int(rng.bounded(n)); }

    using TextFn = std::function<QByteArray(const Record&)>;
    using NumFn = std::function<qint64(const Record&)>;
    using BoolFn = std::function<bool(const Record&)>;

    // The expected side compares texts as UTF-8 bytes, case-sensitively, after passing them
    // through fitText(s, 0), the same form as record text from utf8().
    static QByteArray trimmed(const QString& s) { return fitText(s, 0).toUtf8(); }

    std::pair<QString, TextFn> text(int depth)
    {
        // UPPER (the default case) is only offered while depth > 0, so text(2) nests at most two
        // UPPER calls.
        switch (pick(depth > 0 ? 5 : 4)) {
        case 0: return {"ITM:Name", [](const Record& r) { return r.utf8(ITM::Name); }};
        case 1: return {"ITM:Town", [](const Record& r) { return r.utf8(ITM::Town); }};
        case 2: return {"LOC:Text", [this](const Record&) { return trimmed(locText); }};
        case 3: {
            const QString lit = texts[pick(int(texts.size()))];
            // The filter gets the quoted literal, and the lambda uses the unquoted text.
            return {FilterExpression::quote(lit), [lit](const Record&) { return trimmed(lit); }};
        }
        default: {
            auto [t, f] = text(depth - 1);
            // UPPER is expected to act like QString::toUpper on the decoded text.
            return {"UPPER(" + t + ")", [f](const Record& r) { return QString::fromUtf8(f(r)).toUpper().toUtf8(); }};
        }
        }
    }

    std::pair<QString, NumFn> number()
    {
        switch (pick(4)) {
        case 0: return {"ITM:ID", [](const Record& r) { return r.num(ITM::ID); }};
        case 1: return {"ITM:Day", [](const Record& r) { return r.num(ITM::Day); }};
        case 2: return {"LOC:Num", [this](const Record&) { return qint64(locNum); }};
        default: {
            const int lit = pick(7) - 3;
            return {QString::number(lit), [lit](const Record&) { return qint64(lit); }};
        }
        }
    }

    // Maps an index into `ops` to a test of the three-way result c; e.g. op 3 ("<=") with c = -1
    // gives true.
    static bool apply(int op, int c)
    {
        switch (op) {
        case 0: return c == 0;
        case 1: return c != 0;
        case 2: return c < 0;
        case 3: return c <= 0;
        case 4: return c > 0;
        default: return c >= 0;
        }
    }

    std::pair<QString, BoolFn> boolean(int depth)
    {
        static const char* ops[] = {"=", "<>", "<", "<=", ">", ">="};
        // At depth 0 only comparisons (kinds 0 and 1) are chosen, so boolean(4) builds a tree at
        // most five levels deep.
        const int kind = pick(depth > 0 ? 6 : 2);
        const int op = pick(6);
        switch (kind) {
        case 0: {
            auto [a, fa] = text(2);
            auto [b, fb] = text(2);
            return {a + " " + ops[op] + " " + b, [=](const Record& r) {
                        const QByteArray x = fa(r), y = fb(r);
                        return apply(op, x < y ? -1 : (x > y ? 1 : 0));
                    }};
        }
        case 1: {
            auto [a, fa] = number();
            auto [b, fb] = number();
            // Numeric comparisons are joined without blanks, e.g. "ITM:ID<=-2", so the tokenizer
            // must split names, operators and signed numbers on its own.
            return {a + ops[op] + b, [=](const Record& r) {
                        const qint64 x = fa(r), y = fb(r);
                        return apply(op, x < y ? -1 : (x > y ? 1 : 0));
                    }};
        }
        case 2: {
            auto [a, fa] = boolean(depth - 1);
            // Negation is written either as "NOT " or "~", always around a parenthesized operand.
            return {QString(pick(2) ? "NOT " : "~") + "(" + a + ")", [fa](const Record& r) { return !fa(r); }};
        }
        case 3: {
            auto [a, fa] = boolean(depth - 1);
            auto [b, fb] = boolean(depth - 1);
            return {"(" + a + ") AND (" + b + ")", [=](const Record& r) { return fa(r) && fb(r); }};
        }
        case 4: {
            auto [a, fa] = boolean(depth - 1);
            auto [b, fb] = boolean(depth - 1);
            // Left bare and in lower case; it still means fa || fb because an AND beneath it has
            // parenthesized operands and binds tighter, and OR is associative.
            return {a + " or " + b, [=](const Record& r) { return fa(r) || fb(r); }};
        }
        default: {
            auto [a, fa] = boolean(depth - 1);
            // Extra parentheses change only the text, not the result.
            return {"(" + a + ")", fa};
        }
        }
    }
};

// 3000 random expressions are checked against 6 fixed records, with the local variables drawn
// again before every match, so a value cached at compile time would show up as a disagreement.
TEST(FilterExpression, RandomExpressionsAgreeWithAnIndependentEvaluation)
{
    const TableDef def = itemsDef();
    // A fixed seed makes every run produce the same expressions, so a failure can be reproduced.
    Gen gen(20261213);
    ExpressionVariables local;
    local.bind(QStringLiteral("LOC:Text"), &gen.locText);
    local.bind(QStringLiteral("LOC:Num"), &gen.locNum);
    std::vector<Record> records;
    for (int i = 0; i < 6; ++i) {
        Record r(&def);
        // ID and Day from -3 to 3, Code 'c', and Name and Town drawn from the shared texts.
        setItem(r, gen.pick(7) - 3, "c", gen.texts[gen.pick(int(gen.texts.size()))],
                gen.texts[gen.pick(int(gen.texts.size()))], gen.pick(7) - 3);
        records.push_back(r);
    }
    int checked = 0;
    for (int round = 0; round < 3000; ++round) {
        auto [text, expected] = gen.boolean(4);
        FilterExpression e;
        // Every generated text must compile; a failure prints the text and the error.
        ASSERT_TRUE(e.compile(text, def, &local)) << text.toStdString() << ": " << e.errorText().toStdString();
        for (const Record& r : records) {
            gen.locText = gen.texts[gen.pick(int(gen.texts.size()))];
            gen.locNum = gen.pick(7) - 3;
            // The first disagreement stops the test and prints the expression.
            ASSERT_EQ(e.matches(r), expected(r)) << text.toStdString();
            ++checked;
        }
    }
    // Confirms every round ran against every record.
    EXPECT_EQ(checked, 3000 * 6);
}

// 20000 inputs, half of them damaged valid expressions and half random sequences of pieces, must
// either compile and evaluate or fail with an error text and a position from 0 to the text's
// length.
TEST(FilterExpression, RandomGarbageNeverCrashes)
{
    const TableDef def = itemsDef();
    Gen gen(7);
    ExpressionVariables local;
    local.bind(QStringLiteral("LOC:Text"), &gen.locText);
    local.bind(QStringLiteral("LOC:Num"), &gen.locNum);
    Record rec(&def);
    setItem(rec, 1, "a", "Bob", "York", 2);
    // Tokens, partial tokens, unbalanced quotes, separators, a tab and non-ASCII text.
    const QStringList pieces = {"(",   ")",      "AND", "OR",    "NOT",     "UPPER", "=",        "<>",
                                "<",   "<=",     ">",   ">=",    "~",       "~=",    "'",        "''",
                                "-",   " ",      "12",  "1.5",   "'x y'",   ",",     "ITM:Name", "ITM:ID",
                                "LOC:Num", "LOC:Text", "ITM:", ":", "\t", "é", "\xF0\x9F\x98\x80", "\\", "\"", "UPPER("};
    int compiled = 0;
    for (int round = 0; round < 20000; ++round) {
        QString text;
        if (round % 2) {
            // Mutations of a valid expression.
            text = gen.boolean(3).first;
            const int edits = 1 + gen.pick(3);
            // Editing stops once the text is empty, because pick needs a positive bound.
            for (int k = 0; k < edits && !text.isEmpty(); ++k) {
                const int at = gen.pick(int(text.size()));
                if (gen.pick(2))
                    text.remove(at, 1 + gen.pick(4));
                else
                    text.insert(at, pieces[gen.pick(int(pieces.size()))]);
            }
        } else {
            const int n = gen.pick(12);
            for (int k = 0; k < n; ++k)
                text += pieces[gen.pick(int(pieces.size()))] + (gen.pick(2) ? " " : "");
            if (gen.pick(5) == 0)
                text += QChar(gen.pick(0xD7FF) + 1);
        }
        FilterExpression e;
        if (e.compile(text, def, &local)) {
            ++compiled;
            // Only that matching does not crash is checked; the result is not compared.
            e.matches(rec);
        } else {
            EXPECT_FALSE(e.errorText().isEmpty()) << text.toStdString();
            EXPECT_GE(e.errorPosition(), 0) << text.toStdString();
            EXPECT_LE(e.errorPosition(), text.size()) << text.toStdString();
        }
    }
    // Both kinds of outcome occur, so the inputs were neither all valid nor all rejected.
    EXPECT_GT(compiled, 100);
    // An upper bound as well, so most damaged inputs are shown to be rejected rather than
    // accepted.
    EXPECT_LT(compiled, 19000);
}

}  // namespace
