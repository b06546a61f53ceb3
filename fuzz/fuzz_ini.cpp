// Settings files as another program or a damaged disk may leave them: reading never fails,
// and a write changes the one value written and no other.
#include "FuzzSupport.h"
#include "platform/IniFile.h"

#include <QFile>
#include <map>
#include <utility>

using hal::platform::IniFile;

namespace {

// By section and key as the file spells them first (names are case-insensitive).
using Values = std::map<std::pair<QString, QString>, QString>;

Values everything(const IniFile& ini)
{
    Values values;
    for (const QString& section : ini.sections()) {
        for (const QString& key : ini.keys(section)) {
            FUZZ_CHECK(ini.contains(section, key), section + QLatin1Char('/') + key);
            values[{section, key}] = ini.read(section, key);
            (void)ini.readInt(section, key, 0);
        }
    }
    return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    IniFile ini(hal::fuzz::writeScratchFile(QStringLiteral("FUZZ.INI"), bytes));
    const Values before = everything(ini);

    // One write into a section and under a key the file already names (or new ones), with a
    // value that has inner and trailing blanks and a character outside Latin-1, inside it or plain.
    QString section = QStringLiteral("Fuzz");
    QString key = QStringLiteral("Written");
    if (!before.empty()) {
        const auto& first = size % 2 ? before.begin()->first : before.rbegin()->first;
        section = first.first;
        key = first.second;
    }
    const QChar characters[] = {QChar(0x20ac), QChar(0xe9), QLatin1Char('e')};
    const QString value = QStringLiteral(" value = %1 %2 ").arg(size).arg(characters[size % 3]);
    if (!ini.write(section, key, value))
        return 0;  // a name the file format cannot hold
    FUZZ_CHECK(ini.read(section, key) == value, section + QLatin1Char('/') + key + QLatin1String(": ") + ini.read(section, key));

    Values after = everything(ini);
    after.erase({section, key});
    Values expected = before;
    expected.erase({section, key});
    for (const auto& [name, was] : expected) {
        const auto now = after.find(name);
        FUZZ_CHECK(now != after.end() && now->second == was,
                   name.first + QLatin1Char('/') + name.second + QLatin1String(": was ") + was +
                       QLatin1String(", now ") + (now == after.end() ? QStringLiteral("gone") : now->second));
    }
    FUZZ_CHECK(after.size() == expected.size(), QStringLiteral("new names appeared"));

    FUZZ_CHECK(ini.removeKey(section, key), QString());
    FUZZ_CHECK(!ini.contains(section, key), section + QLatin1Char('/') + key);
    return 0;
}
