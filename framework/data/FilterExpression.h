#pragma once
// Filter expressions over one table's fields and bound variables, e.g.
//   (DIA:Type = GLO:Type OR GLO:Type = 'All' OR GLO:Type = 'Clash')
//   A_DRI2:CrewOnly=0 AND A_DRI2:Archived=0
//   UPPER(ABS:Driver) = UPPER(LOC:Driver) AND ABS:FromDate <= GLO:Date
//
// The text is parsed once into a tree whose leaves are resolved to field indices and variable
// bindings, so testing a record touches no names. Grammar (keywords without regard to case):
//   expr    := and { OR and }
//   and     := not { AND not }
//   not     := NOT not | ~ not | compare
//   compare := operand [ ( = | <> | ~= | < | <= | > | >= ) operand ]
//   operand := '(' expr ')' | UPPER '(' expr ')' | name | number | - number | 'text'
// Numbers are integers (a fraction is accepted); text literals use '' for a quote. Text is
// compared byte for byte after trailing blanks are dropped; UPPER folds case. A number
// compared with text compares as numbers when the text reads as one, else as text. A lone
// operand is true when it is non-zero or non-blank.
//
// A malformed text is reported with a message and position; it never throws or crashes.
#include "data/ExpressionVariables.h"
#include "store/Record.h"
#include "store/Schema.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

namespace hal::data {

class FilterExpression {
public:
    FilterExpression();
    ~FilterExpression();
    FilterExpression(FilterExpression&&) noexcept;
    FilterExpression& operator=(FilterExpression&&) noexcept;

    // Parses `text` against the fields of `table` and the variables of `local` (searched first)
    // and of programVariables(). A blank text compiles to "every record". On failure the
    // expression is empty, errorText() says why and matches() is true for every record.
    bool compile(const QString& text, const store::TableDef& table, const ExpressionVariables* local = nullptr);

    bool isEmpty() const;
    const QString& text() const { return m_text; }
    const QString& errorText() const { return m_error; }
    int errorPosition() const { return m_errorPosition; }  // 0-based character index, -1 if none

    // Tests a record of the compiled table. Not for use by two threads at once.
    bool matches(const store::Record& rec);

    // When, under the variables' present values, every record the expression accepts holds
    // one value in `field` (an equality with a value that does not depend on the record,
    // required by an AND, or left alone by an OR whose other alternatives are false), puts that
    // value into `into` and returns true. A view uses it to read only the records that can pass.
    bool requiredValue(int field, store::Record& into);

    // Quotes `value` as a text literal of the syntax.
    static QString quote(const QString& value);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    QString m_text;
    QString m_error;
    int m_errorPosition = -1;
};

}  // namespace hal::data
