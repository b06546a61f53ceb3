// The packed message table: a blob is either refused whole or read completely, and what is
// read packs into a blob of the same size that reads back to the same entries.
#include "FuzzSupport.h"
#include "errors/MessageTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray blob(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto table = hal::MessageTable::fromPacked(blob);
    if (!table)
        return 0;
    const std::vector<hal::MessageEntry> entries = table->entries();
    FUZZ_CHECK(entries.size() == table->size(), QString());
    // Packed again in id order: the same bytes in another order, so the same size.
    const QByteArray packed = hal::MessageTable::pack(entries);
    FUZZ_CHECK(packed.size() == blob.size(),
               QStringLiteral("%1 bytes packed back as %2").arg(blob.size()).arg(packed.size()));
    const auto again = hal::MessageTable::fromPacked(packed);
    FUZZ_CHECK(again && again->size() == entries.size(), QString());
    for (const hal::MessageEntry& entry : entries) {
        const auto found = again->find(entry.id);
        FUZZ_CHECK(found && found->level == entry.level && found->title == entry.title && found->text == entry.text,
                   QString::number(entry.id));
    }
    return 0;
}
