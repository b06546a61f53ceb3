/*
 * Compiles a filter text into a flat vector of nodes and then tests records against it. The Lexer
 * turns the text into tokens, and the Impl recursive-descent parser builds nodes bottom-up, so an
 * operand always has a smaller index than the node that uses it. Names resolve at compile time
 * either to a field of the table or to a variable slot, and the slot is read afresh at each
 * evaluation. matches() evaluates the root for one record. requiredValue() derives a field value
 * that every accepted record must hold and writes it into a record. A text Value never owns its
 * bytes: it points into the record, a node, a slot or Impl's scratch buffers, and it is valid only
 * until the next evaluation reuses that buffer.
 */
#include "data/FilterExpression.h"

#include <cstring>

namespace hal::data {

namespace {

constexpr int kMaxDepth = 200;  // nesting beyond this is refused rather than risk the stack

enum class Op : quint8 { TextField, IntField, RealField, Variable, IntLiteral, RealLiteral, TextLiteral, Upper, Not, And, Or, Compare };
enum class Cmp : quint8 { Eq, Ne, Lt, Le, Gt, Ge };

// A tagged value. Only the member named by kind is meaningful, and p/len borrow bytes that belong
// to someone else.
struct Value {
    enum Kind : quint8 { Int, Real, Text } kind = Int;
    qint64 i = 0;
    double r = 0;
    const char* p = nullptr;
    int len = 0;

    static Value ofInt(qint64 v) { Value x; x.kind = Int; x.i = v; return x; }
    static Value ofReal(double v) { Value x; x.kind = Real; x.r = v; return x; }
    static Value ofText(const char* p, int len) { Value x; x.kind = Text; x.p = p; x.len = len; return x; }
    // Meant for Int and Real only; for Text it returns r, which stays 0.
    double number() const { return kind == Int ? double(i) : r; }
    // Text is true when it has any bytes, so an empty text counts as false, the same as 0.
    bool truth() const { return kind == Int ? i != 0 : kind == Real ? r != 0 : len > 0; }
};

// Nodes link to each other by index into Impl::nodes rather than by pointer, so the vector may
// grow while parsing without invalidating links.
struct Node {
    Op op = Op::IntLiteral;
    Cmp cmp = Cmp::Eq;
    int a = -1;  // operands (node indices)
    int b = -1;
    int field = -1;
    int variable = -1;
    qint64 i = 0;
    double r = 0;
    std::vector<int> all;  // AND / OR: every operand, so long chains do not nest
    bool constant = true;  // depends on no field: the same for every record
    QByteArray text;     // literal
    QByteArray scratch;  // UPPER's result
};

// Binds one name to a program or local variable. Every occurrence of a name in the text gets its
// own slot.
struct Slot {
    VariableBinding binding;
    QString seen;  // the text value last converted, to convert again only when it changes
    QByteArray utf8;
    bool converted = false;
};

QByteArray trimmedUtf8(const QString& s) { return store::fitText(s, 0).toUtf8(); }

// Reads a text as a number the way a comparison with a number needs it.
bool readNumber(const char* p, int len, double& out)
{
    // An empty or blank text gives false, so '' compared with 0 falls back to a text comparison
    // instead of reading as zero.
    const QString s = QString::fromUtf8(p, len).trimmed();
    if (s.isEmpty())
        return false;
    bool ok = false;
    out = s.toDouble(&ok);
    return ok;
}

// Compares bytes and lets the shorter text sort first on a common prefix: "AB" against "ABC" gives
// -1. memcmp is skipped when either length is 0.
int compareText(const char* a, int alen, const char* b, int blen)
{
    const int n = alen < blen ? alen : blen;
    const int c = n ? std::memcmp(a, b, size_t(n)) : 0;
    if (c)
        return c;
    return alen < blen ? -1 : (alen > blen ? 1 : 0);
}

// Two Ints compare exactly and a mixed Int/Real pair compares as doubles. For a number against
// text, the text is read as a number when possible: 5 against '5.0' is equal. Otherwise the number
// is rendered and the bytes are compared: 5 against 'abc' compares "5" with "abc", which gives -1.
int compareValues(const Value& x, const Value& y, QByteArray& scratchX, QByteArray& scratchY)
{
    if (x.kind == Value::Int && y.kind == Value::Int)
        return x.i < y.i ? -1 : (x.i > y.i ? 1 : 0);
    if (x.kind != Value::Text && y.kind != Value::Text) {
        const double a = x.number(), b = y.number();
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    if (x.kind == Value::Text && y.kind == Value::Text)
        return compareText(x.p, x.len, y.p, y.len);
    // A number against text.
    const Value& text = x.kind == Value::Text ? x : y;
    const Value& num = x.kind == Value::Text ? y : x;
    double t = 0;
    int c;
    if (readNumber(text.p, text.len, t)) {
        const double n = num.number();
        c = n < t ? -1 : (n > t ? 1 : 0);
    } else {
        // The rendered number must outlive compareText, so it is kept in a scratch buffer the
        // caller owns instead of a temporary.
        QByteArray& s = x.kind == Value::Text ? scratchY : scratchX;
        s = num.kind == Value::Int ? QByteArray::number(num.i) : QByteArray::number(num.r, 'g', 15);
        c = compareText(s.constData(), int(s.size()), text.p, text.len);
    }
    // c was computed as number against text; it is flipped when the text was the left operand, so
    // the sign always means x relative to y.
    return x.kind == Value::Text ? -c : c;
}

// ---- tokens -----------------------------------------------------------------------------

enum class Tok { End, Name, Number, Text, LParen, RParen, Op, Minus, Tilde, Bad };

// pos is the 0-based index of the token's first character; messages show it as pos + 1.
struct Token {
    Tok kind = Tok::End;
    int pos = 0;
    QString text;  // name, number text, literal value, operator
};

// Keeps only a reference to the text, so that text must outlive the lexer. compile() passes its
// stored copy for this reason.
class Lexer {
public:
    explicit Lexer(const QString& s) : m_s(s) {}

    Token next()
    {
        while (m_i < m_s.size() && m_s.at(m_i).isSpace())
            ++m_i;
        Token t;
        t.pos = int(m_i);
        if (m_i >= m_s.size())
            return t;
        const QChar c = m_s.at(m_i);
        // After the first character ':' is accepted, so a prefixed field name such as PRE:Code
        // arrives as a single Name token.
        if (c.isLetter() || c == QLatin1Char('_')) {
            const qsizetype start = m_i;
            while (m_i < m_s.size() && (m_s.at(m_i).isLetterOrNumber() || m_s.at(m_i) == QLatin1Char('_')
                                        || m_s.at(m_i) == QLatin1Char(':')))
                ++m_i;
            t.kind = Tok::Name;
            t.text = m_s.mid(start, m_i - start);
            return t;
        }
        if (c.isDigit()) {
            const qsizetype start = m_i;
            while (m_i < m_s.size() && m_s.at(m_i).isDigit())
                ++m_i;
            // A fraction is taken only when a digit follows the dot. "1." lexes as 1 and then a
            // Bad token for '.'. There is no exponent or sign; a minus sign is its own token.
            if (m_i + 1 < m_s.size() && m_s.at(m_i) == QLatin1Char('.') && m_s.at(m_i + 1).isDigit()) {
                ++m_i;
                while (m_i < m_s.size() && m_s.at(m_i).isDigit())
                    ++m_i;
            }
            t.kind = Tok::Number;
            t.text = m_s.mid(start, m_i - start);
            return t;
        }
        // Quoted text where a doubled quote stands for one quote: 'it''s' gives it's. Running off
        // the end gives a Bad token.
        if (c == QLatin1Char('\'')) {
            ++m_i;
            QString value;
            for (;;) {
                if (m_i >= m_s.size()) {
                    t.kind = Tok::Bad;
                    t.text = QStringLiteral("Text not closed");
                    return t;
                }
                const QChar q = m_s.at(m_i++);
                if (q == QLatin1Char('\'')) {
                    if (m_i < m_s.size() && m_s.at(m_i) == QLatin1Char('\'')) {
                        value += q;
                        ++m_i;
                        continue;
                    }
                    break;
                }
                value += q;
            }
            t.kind = Tok::Text;
            t.text = value;
            return t;
        }
        ++m_i;
        switch (c.unicode()) {
        case '(': t.kind = Tok::LParen; return t;
        case ')': t.kind = Tok::RParen; return t;
        case '-': t.kind = Tok::Minus; return t;
        case '=': t.kind = Tok::Op; t.text = QStringLiteral("="); return t;
        // "~=" is the same operator as "<>"; a lone '~' means NOT.
        case '~':
            if (m_i < m_s.size() && m_s.at(m_i) == QLatin1Char('=')) {
                ++m_i;
                t.kind = Tok::Op;
                t.text = QStringLiteral("<>");
                return t;
            }
            t.kind = Tok::Tilde;
            return t;
        case '<':
        case '>': {
            QString op(c);
            // Forms "<=", "<>" and ">="; ">" followed by "<" stays two separate operators.
            if (m_i < m_s.size() && (m_s.at(m_i) == QLatin1Char('=') || (c == QLatin1Char('<') && m_s.at(m_i) == QLatin1Char('>'))))
                op += m_s.at(m_i++);
            t.kind = Tok::Op;
            t.text = op;
            return t;
        }
        default:
            // A Bad token carries its own message; failHere reports that message in place of an
            // "expected" text.
            t.kind = Tok::Bad;
            t.text = QStringLiteral("Unexpected character '%1'").arg(c);
            return t;
        }
    }

private:
    const QString& m_s;
    qsizetype m_i = 0;
};

bool isKeyword(const Token& t, const char* word)
{
    // Keywords match only Name tokens, case-insensitively, so a quoted 'and' stays a text literal.
    return t.kind == Tok::Name && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

}  // namespace

// Holds the compiled nodes and variable slots, which live as long as the expression. It also holds
// parse state, which compile() drops once it succeeds.
struct FilterExpression::Impl {
    std::vector<Node> nodes;
    std::vector<Slot> bound;
    int root = -1;
    // Hold the rendered number when compareValues compares a number with text that is not numeric.
    QByteArray scratchA, scratchB;

    // Parsing state.
    const store::TableDef* table = nullptr;
    const ExpressionVariables* local = nullptr;
    std::unique_ptr<Lexer> lexer;
    Token tok;
    QString error;
    int errorPos = -1;
    int depth = 0;

    // A node is constant unless it is a field leaf or has such a leaf below it. Variables count as
    // constant: they are the same for every record of one pass, though not across passes.
    int add(Node n)
    {
        n.constant = n.op != Op::TextField && n.op != Op::IntField && n.op != Op::RealField;
        for (int k : {n.a, n.b})
            n.constant = n.constant && (k < 0 || nodes[size_t(k)].constant);
        for (int k : n.all)
            n.constant = n.constant && nodes[size_t(k)].constant;
        nodes.push_back(std::move(n));
        return int(nodes.size()) - 1;
    }
    void advance() { tok = lexer->next(); }
    // Only the first failure is kept, since later ones are usually knock-on effects. The -1 it
    // returns propagates up through every parse function.
    int fail(const QString& message, int pos)
    {
        if (error.isEmpty()) {
            error = message;
            errorPos = pos;
        }
        return -1;
    }
    int failHere(const QString& expected)
    {
        if (tok.kind == Tok::Bad)
            return fail(tok.text, tok.pos);
        if (tok.kind == Tok::End)
            return fail(QStringLiteral("%1 expected at the end").arg(expected), tok.pos);
        return fail(QStringLiteral("%1 expected at position %2").arg(expected).arg(tok.pos + 1), tok.pos);
    }

    // Grammar from the top down: OR chains of AND chains of NOT of at most one comparison of
    // operands. Depth is counted on each entry here, which covers the whole text and every
    // parenthesis or UPPER.
    int parseOr()
    {
        if (++depth > kMaxDepth) {
            --depth;
            return fail(QStringLiteral("Expression nested too deeply"), tok.pos);
        }
        int left = chain("OR", Op::Or);
        --depth;
        return left;
    }

    // operand { keyword operand } as one node; `keyword` OR takes AND chains, AND takes NOTs.
    int chain(const char* keyword, Op op)
    {
        const bool isOr = op == Op::Or;
        int first = isOr ? chain("AND", Op::And) : parseNot();
        // A single operand with no keyword after it is returned as it stands, without wrapping it
        // in an And or Or node.
        if (first < 0 || !isKeyword(tok, keyword))
            return first;
        Node n;
        n.op = op;
        n.all.push_back(first);
        // "a OR b OR c" becomes one Or node with three operands and no nesting. eval stops at the
        // first operand that decides the result.
        while (isKeyword(tok, keyword)) {
            advance();
            const int next = isOr ? chain("AND", Op::And) : parseNot();
            if (next < 0)
                return -1;
            n.all.push_back(next);
        }
        return add(std::move(n));
    }

    int parseNot()
    {
        // NOT nests to the right through recursion, so each NOT or '~' is counted against the
        // depth limit.
        if (isKeyword(tok, "NOT") || tok.kind == Tok::Tilde) {
            if (++depth > kMaxDepth) {
                --depth;
                return fail(QStringLiteral("Expression nested too deeply"), tok.pos);
            }
            advance();
            const int operand = parseNot();
            --depth;
            if (operand < 0)
                return -1;
            Node n;
            n.op = Op::Not;
            n.a = operand;
            return add(std::move(n));
        }
        return parseCompare();
    }

    int parseCompare()
    {
        const int left = parseOperand();
        if (left < 0)
            return -1;
        // Only one comparison is parsed. In "a = b = c" the second '=' is left unread, and
        // compile() then reports that AND, OR or the end was expected.
        if (tok.kind != Tok::Op)
            return left;
        Node n;
        n.op = Op::Compare;
        // Read before advance() replaces tok. Ge is the fallback branch because the lexer only
        // ever emits these six operator texts.
        const QString& o = tok.text;
        n.cmp = o == QLatin1String("=")    ? Cmp::Eq
                : o == QLatin1String("<>") ? Cmp::Ne
                : o == QLatin1String("<")  ? Cmp::Lt
                : o == QLatin1String("<=") ? Cmp::Le
                : o == QLatin1String(">")  ? Cmp::Gt
                                           : Cmp::Ge;
        advance();
        const int right = parseOperand();
        if (right < 0)
            return -1;
        n.a = left;
        n.b = right;
        return add(std::move(n));
    }

    int parseOperand()
    {
        switch (tok.kind) {
        case Tok::LParen: {
            advance();
            const int inner = parseOr();
            if (inner < 0)
                return -1;
            if (tok.kind != Tok::RParen)
                return failHere(QStringLiteral("')'"));
            advance();
            return inner;
        }
        case Tok::Number:
            return numberLiteral(false);
        case Tok::Minus:
            // A minus sign is accepted only before a number literal: "- 5" is allowed, but "-A:X"
            // fails with "A number expected".
            advance();
            if (tok.kind != Tok::Number)
                return failHere(QStringLiteral("A number"));
            return numberLiteral(true);
        case Tok::Text: {
            Node n;
            n.op = Op::TextLiteral;
            n.text = trimmedUtf8(tok.text);
            advance();
            return add(std::move(n));
        }
        case Tok::Name:
            if (isKeyword(tok, "UPPER")) {
                const int pos = tok.pos;
                advance();
                if (tok.kind != Tok::LParen)
                    return failHere(QStringLiteral("'(' after UPPER"));
                advance();
                if (++depth > kMaxDepth) {
                    --depth;
                    return fail(QStringLiteral("Expression nested too deeply"), pos);
                }
                const int inner = parseOr();
                --depth;
                if (inner < 0)
                    return -1;
                if (tok.kind != Tok::RParen)
                    return failHere(QStringLiteral("')'"));
                advance();
                Node n;
                n.op = Op::Upper;
                n.a = inner;
                return add(std::move(n));
            }
            // The reserved words cannot be used as variable names.
            if (isKeyword(tok, "AND") || isKeyword(tok, "OR") || isKeyword(tok, "NOT"))
                return failHere(QStringLiteral("A value"));
            return name();
        default:
            return failHere(QStringLiteral("A value"));
        }
    }

    int numberLiteral(bool negative)
    {
        Node n;
        bool ok = false;
        // A dot makes a Real literal and anything else is an Int. An integer that does not fit
        // qint64 is refused, and that includes -9223372036854775808, because the sign is applied
        // after reading the digits.
        if (tok.text.contains(QLatin1Char('.'))) {
            n.op = Op::RealLiteral;
            n.r = tok.text.toDouble(&ok);
            if (negative)
                n.r = -n.r;
        } else {
            n.op = Op::IntLiteral;
            n.i = tok.text.toLongLong(&ok);
            if (negative)
                n.i = -n.i;
        }
        if (!ok)
            return fail(QStringLiteral("Number out of range at position %1").arg(tok.pos + 1), tok.pos);
        advance();
        return add(std::move(n));
    }

    int name()
    {
        const QString name = tok.text;
        const int pos = tok.pos;
        advance();
        const int colon = int(name.indexOf(QLatin1Char(':')));
        // A field is chosen only when the text before the colon equals the table's prefix and the
        // whole name is a field. Otherwise the name is looked up among the local variables first
        // and then the program variables.
        if (colon > 0 && name.left(colon).compare(table->prefix, Qt::CaseInsensitive) == 0) {
            const int field = table->fieldIndex(name);
            if (field >= 0) {
                Node n;
                const store::FieldDef& f = table->fields[field];
                n.op = f.isText() ? Op::TextField : f.type == store::FieldType::Decimal ? Op::RealField : Op::IntField;
                n.field = field;
                return add(std::move(n));
            }
        }
        std::optional<VariableBinding> binding = local ? local->find(name) : std::nullopt;
        if (!binding)
            binding = programVariables().find(name);
        if (!binding)
            return fail(QStringLiteral("Unknown name %1 at position %2").arg(name).arg(pos + 1), pos);
        Slot slot;
        slot.binding = std::move(*binding);
        bound.push_back(std::move(slot));
        Node n;
        n.op = Op::Variable;
        n.variable = int(bound.size()) - 1;
        return add(std::move(n));
    }

    // ---- evaluation ---------------------------------------------------------------------

    Value variable(Slot& s)
    {
        const VariableBinding& b = s.binding;
        switch (b.kind) {
        case VariableBinding::Kind::Text:
            // Re-encodes the text only when its value has changed since the last evaluation.
            if (!s.converted || *b.text != s.seen) {
                s.seen = *b.text;
                s.utf8 = trimmedUtf8(s.seen);
                s.converted = true;
            }
            return Value::ofText(s.utf8.constData(), int(s.utf8.size()));
        case VariableBinding::Kind::TextGetter:
            // A getter's value cannot be watched, so it is fetched and converted on every
            // evaluation.
            s.utf8 = trimmedUtf8(b.textGetter());
            return Value::ofText(s.utf8.constData(), int(s.utf8.size()));
        case VariableBinding::Kind::Int: return Value::ofInt(*b.intValue);
        case VariableBinding::Kind::Int64: return Value::ofInt(*b.int64Value);
        case VariableBinding::Kind::Real: return Value::ofReal(*b.realValue);
        case VariableBinding::Kind::NumberGetter: {
            // Converting a double outside qint64's range (or NaN) to an integer is undefined, so
            // only a value inside the range may become a whole number.
            const double v = b.numberGetter();
            if (v >= -9223372036854775808.0 && v < 9223372036854775808.0) {
                const qint64 i = qint64(v);
                // 3.0 becomes the Int 3, so it compares exactly with integer fields. 3.5, NaN and
                // values out of range stay Real.
                if (double(i) == v)
                    return Value::ofInt(i);
            }
            return Value::ofReal(v);
        }
        }
        // Reached only for a kind this switch does not list.
        return Value::ofInt(0);
    }

    // What a node tells about `field` in every record it accepts, under the variables'
    // present values.
    struct Implied {
        bool never = false;  // no record passes
        bool has = false;    // every passing record holds `value` in the field
        Value::Kind kind = Value::Int;
        qint64 number = 0;
        QByteArray text;
    };

    Implied implied(int index, int field, const store::Record& rec)
    {
        Implied out;
        const Node& n = nodes[size_t(index)];
        // A node that reads no field gives the same answer for every record. When it is false, no
        // record can pass.
        if (n.constant) {
            out.never = !eval(index, rec).truth();
            return out;
        }
        switch (n.op) {
        case Op::Compare: {
            // Only "=" fixes a value. The field side must be a bare Int or Text field leaf; a
            // Decimal field, UPPER(field) or a field on both sides gives nothing. The constant
            // side must also match the field's kind.
            if (n.cmp != Cmp::Eq)
                return out;
            const Node& x = nodes[size_t(n.a)];
            const Node& y = nodes[size_t(n.b)];
            const bool leftField = !x.constant;
            const Node& f = leftField ? x : y;
            const int other = leftField ? n.b : n.a;
            if (!nodes[size_t(other)].constant || f.field != field
                || (f.op != Op::TextField && f.op != Op::IntField))
                return out;
            const Value v = eval(other, rec);
            if (f.op == Op::TextField && v.kind == Value::Text) {
                out.has = true;
                out.kind = Value::Text;
                out.text = QByteArray(v.p, v.len);
            } else if (f.op == Op::IntField && v.kind == Value::Int) {
                out.has = true;
                out.kind = Value::Int;
                out.number = v.i;
            }
            return out;
        }
        case Op::And:
            // Any part that can never pass makes the whole AND impossible. Otherwise the first
            // part that fixes the field wins.
            for (int k : n.all) {
                Implied part = implied(k, field, rec);
                if (part.never)
                    return part;
                if (part.has && !out.has)
                    out = std::move(part);
            }
            return out;
        case Op::Or: {
            bool first = true;
            // Branches that can never pass are ignored, and every other branch must fix the same
            // value. "A:X = 1 OR A:X = 1" gives 1, while "A:X = 1 OR A:X = 2" gives nothing. When
            // every branch is impossible, the result is never.
            for (int k : n.all) {
                Implied part = implied(k, field, rec);
                if (part.never)
                    continue;
                if (!part.has)
                    return {};
                if (first) {
                    out = std::move(part);
                    first = false;
                } else if (part.kind != out.kind || part.number != out.number || part.text != out.text) {
                    return {};
                }
            }
            if (first)
                out.never = true;
            return out;
        }
        default:
            return out;
        }
    }

    // Text results point into the record's buffer or into a node's scratch, so a later evaluation
    // of the same node overwrites them.
    Value eval(int index, const store::Record& rec)
    {
        Node& n = nodes[size_t(index)];
        switch (n.op) {
        case Op::TextField: {
            const QByteArray& t = rec.utf8(n.field);
            return Value::ofText(t.constData(), int(t.size()));
        }
        case Op::IntField: return Value::ofInt(rec.num(n.field));
        case Op::RealField: return Value::ofReal(rec.decimal(n.field));
        case Op::Variable: return variable(bound[size_t(n.variable)]);
        case Op::IntLiteral: return Value::ofInt(n.i);
        case Op::RealLiteral: return Value::ofReal(n.r);
        case Op::TextLiteral: return Value::ofText(n.text.constData(), int(n.text.size()));
        case Op::Upper: {
            const Value v = eval(n.a, rec);
            if (v.kind != Value::Text) {
                // UPPER applied to a number renders that number as text, using up to 15
                // significant digits for a Real.
                n.scratch = v.kind == Value::Int ? QByteArray::number(v.i) : QByteArray::number(v.r, 'g', 15);
                return Value::ofText(n.scratch.constData(), int(n.scratch.size()));
            }
            bool ascii = true;
            // Pure ASCII is upper-cased byte by byte; any other text goes through a QString round
            // trip.
            for (int k = 0; k < v.len && ascii; ++k)
                ascii = quint8(v.p[k]) < 0x80;
            if (ascii) {
                n.scratch.resize(v.len);
                char* out = n.scratch.data();
                for (int k = 0; k < v.len; ++k) {
                    const char c = v.p[k];
                    out[k] = (c >= 'a' && c <= 'z') ? char(c - 32) : c;
                }
            } else {
                n.scratch = QString::fromUtf8(v.p, v.len).toUpper().toUtf8();
            }
            return Value::ofText(n.scratch.constData(), int(n.scratch.size()));
        }
        case Op::Not: return Value::ofInt(eval(n.a, rec).truth() ? 0 : 1);
        case Op::And:
            for (int k : n.all) {
                if (!eval(k, rec).truth())
                    return Value::ofInt(0);
            }
            return Value::ofInt(1);
        case Op::Or:
            for (int k : n.all) {
                if (eval(k, rec).truth())
                    return Value::ofInt(1);
            }
            return Value::ofInt(0);
        case Op::Compare: {
            const Value x = eval(n.a, rec);
            const Value y = eval(n.b, rec);
            const int c = compareValues(x, y, scratchA, scratchB);
            bool r = false;
            switch (n.cmp) {
            case Cmp::Eq: r = c == 0; break;
            case Cmp::Ne: r = c != 0; break;
            case Cmp::Lt: r = c < 0; break;
            case Cmp::Le: r = c <= 0; break;
            case Cmp::Gt: r = c > 0; break;
            case Cmp::Ge: r = c >= 0; break;
            }
            return Value::ofInt(r ? 1 : 0);
        }
        }
        return Value::ofInt(0);
    }
};

FilterExpression::FilterExpression() : d(std::make_unique<Impl>()) {}
FilterExpression::~FilterExpression() = default;
FilterExpression::FilterExpression(FilterExpression&&) noexcept = default;
FilterExpression& FilterExpression::operator=(FilterExpression&&) noexcept = default;

bool FilterExpression::compile(const QString& text, const store::TableDef& table, const ExpressionVariables* local)
{
    // A fresh Impl is made on every call, and again on failure, so a failed compile leaves an
    // empty expression that matches every record.
    d = std::make_unique<Impl>();
    m_text = text;
    m_error.clear();
    m_errorPosition = -1;
    // Blank text compiles successfully to the empty expression.
    if (text.trimmed().isEmpty())
        return true;
    d->table = &table;
    d->local = local;
    // Lexes m_text, not the argument, because the Lexer keeps a reference to the text it reads.
    d->lexer = std::make_unique<Lexer>(m_text);
    d->advance();
    int root = d->parseOr();
    // Input that the parser left unread after a complete expression is reported as an error.
    if (root >= 0 && d->tok.kind != Tok::End)
        root = d->failHere(QStringLiteral("AND, OR or the end"));
    if (root < 0) {
        m_error = d->error.isEmpty() ? QStringLiteral("Invalid expression") : d->error;
        m_errorPosition = d->errorPos;
        d = std::make_unique<Impl>();
        return false;
    }
    d->root = root;
    // Parse-only state is dropped; the local variable set is not used after compiling, since its
    // bindings have already been copied into slots.
    d->lexer.reset();
    d->local = nullptr;
    return true;
}

bool FilterExpression::isEmpty() const { return d->root < 0; }

// An empty expression accepts every record.
bool FilterExpression::matches(const store::Record& rec)
{
    if (d->root < 0)
        return true;
    return d->eval(d->root, rec).truth();
}

// Fills `field` in `into` when the filter forces a single value for it. This lets a new record be
// primed so that it passes the filter. `into` is also passed to the evaluation of constant nodes,
// which never read fields.
bool FilterExpression::requiredValue(int field, store::Record& into)
{
    if (d->root < 0)
        return false;
    const Impl::Implied found = d->implied(d->root, field, into);
    if (!found.has)
        return false;
    if (found.kind == Value::Text)
        into.setText(field, QString::fromUtf8(found.text));
    else
        into.setNum(field, found.number);
    return true;
}

// Produces a literal that the lexer reads back unchanged: it's becomes 'it''s'.
QString FilterExpression::quote(const QString& value)
{
    QString q = value;
    q.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

}  // namespace hal::data
