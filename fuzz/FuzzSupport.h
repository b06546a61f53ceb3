#pragma once
// What the fuzz targets share: a scratch folder for the run, and a check that stops the run
// with a message when a property of the code under test does not hold (libFuzzer keeps the
// input that did it).
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace hal::fuzz {

inline const QTemporaryDir& scratch()
{
    static const QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "fuzz: no scratch folder\n");
        std::abort();
    }
    return dir;
}

inline QString writeScratchFile(const QString& name, const QByteArray& bytes)
{
    const QString path = scratch().filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", qPrintable(path));
        std::abort();
    }
    return path;
}

[[noreturn]] inline void violated(const char* what, const QString& detail = {})
{
    std::fprintf(stderr, "fuzz: %s %s\n", what, qPrintable(detail));
    std::abort();
}

#define FUZZ_CHECK(condition, detail) \
    do {                              \
        if (!(condition))             \
            ::hal::fuzz::violated("check failed: " #condition, (detail)); \
    } while (0)

}  // namespace hal::fuzz
