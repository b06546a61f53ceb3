// Table descriptions read the machine settings when they are first built, which may happen
// before a test makes its own program folder: point the settings at a private folder for the
// whole run so that no test reads the real machine's file.
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class PrivateSettings : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        qputenv("HALLORANT_MACHINE_SETTINGS", m_dir.filePath(QStringLiteral("machine.ini")).toUtf8());
        qputenv("HALLORANT_WINDOWS_DIR", m_dir.path().toUtf8());
    }

private:
    QTemporaryDir m_dir;
};

const auto* const privateSettings = ::testing::AddGlobalTestEnvironment(new PrivateSettings);

}  // namespace
