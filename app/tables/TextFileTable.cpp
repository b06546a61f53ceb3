/*
 * Describes a one-field line table, built once as a shared template. textFileTableFor returns a
 * by-value copy with the file name set, so the template itself never carries one.
 */
#include "tables/TextFileTable.h"

namespace hal::app {

using namespace hal::store;

static TableDef buildTextFile()
{
    TableDef def;
    def.name = QStringLiteral("TextFile");
    def.prefix = QStringLiteral("TXT");
    def.kind = TableKind::Lines;
    def.fields.push_back(textField(QStringLiteral("TXT:TextLine"), TXT::LineWidth));
    return def;
}

const TableDef& textFileTable()
{
    static const TableDef def = buildTextFile();
    return def;
}

TableDef textFileTableFor(const QString& fileName)
{
    TableDef def = textFileTable();
    def.openName = fileName;
    return def;
}

}  // namespace hal::app
