/*
 * Checks that newGuidText yields braced upper-case GUID text that differs on each call, and that
 * the launcher seam works. A Launcher holds three callables, for open, start and beep, and
 * setLauncher routes shellOpen, startProgram and beep through them. Members left empty keep the
 * real behaviour, and resetLauncher puts the real launcher back. The LauncherTest fixture resets
 * in TearDown, so a replacement from a failing test cannot leak into later tests.
 */
#include "platform/Shell.h"

#include "TestSupport.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

using namespace hal::platform;

namespace {

TEST(Guid, IsBracedUpperCaseAndNewEachTime)
{
    // Eight, four, four, four and twelve upper-case hex digits inside braces: 32 digits, 4 hyphens
    // and 2 braces make the 38 characters checked below.
    const QRegularExpression form("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$");
    QSet<QString> seen;
    for (int i = 0; i < 100; ++i) {
        const QString guid = newGuidText();
        EXPECT_EQ(guid.size(), 38);
        EXPECT_TRUE(form.match(guid).hasMatch()) << guid.toStdString();
        seen.insert(guid);
    }
    // The set drops duplicates, so a size of 100 means no value repeated across the 100 calls.
    EXPECT_EQ(seen.size(), 100);
}

// Puts the real launcher back whatever the test does.
class LauncherTest : public ::testing::Test {
protected:
    void TearDown() override { resetLauncher(); }
};

// The mutex lets add be called from several threads without losing entries, and calls keeps the
// order they arrived in.
struct Recorder {
    std::mutex mutex;
    QStringList calls;
    void add(const QString& call)
    {
        std::lock_guard<std::mutex> guard(mutex);
        calls.append(call);
    }
};

TEST_F(LauncherTest, AReplacementReceivesEveryCallAndItsAnswersCount)
{
    Recorder recorder;
    // The lambdas follow the member order open, start, beep. Open fails for targets starting with
    // "fail" and start fails for "missing", so each return value shows the replacement's answer
    // passed straight back to the caller.
    setLauncher(Launcher{
        [&](const QString& target) {
            recorder.add("open " + target);
            return !target.startsWith("fail");
        },
        [&](const QString& program, const QStringList& args, const QString& workDir) {
            recorder.add("start " + program + " [" + args.join('|') + "] in " + workDir);
            return program != "missing";
        },
        [&] { recorder.add("beep"); },
    });

    EXPECT_TRUE(shellOpen("mailto:office@example.invalid"));
    EXPECT_FALSE(shellOpen("fail.pdf"));
    EXPECT_TRUE(startProgram("/opt/hallorant/quilsave", {"CHAIN=\"/opt/hallorant/hallorant\"", "Password=x"},
                             "/opt/hallorant"));
    // With only a program given, args and workDir come through empty, which the recorder writes as
    // "start missing [] in ".
    EXPECT_FALSE(startProgram("missing"));
    beep();
    EXPECT_EQ(recorder.calls,
              (QStringList{"open mailto:office@example.invalid", "open fail.pdf",
                           "start /opt/hallorant/quilsave [CHAIN=\"/opt/hallorant/hallorant\"|Password=x] in "
                           "/opt/hallorant",
                           "start missing [] in ", "beep"}));

    resetLauncher();
    beep();  // the real beep: must not reach the recorder (and must not fail headless)
    // Still 5 entries: once reset, the real beep no longer reaches the recorder.
    EXPECT_EQ(recorder.calls.size(), 5);
}

TEST_F(LauncherTest, MembersLeftEmptyKeepTheRealBehaviour)
{
    hal::test::TempProgramFolder folder;
    Recorder recorder;
    setLauncher(Launcher{[&](const QString& target) {
                             recorder.add("open " + target);
                             return true;
                         },
                         {},
                         {}});
    EXPECT_TRUE(shellOpen("http://example.invalid/"));

    // The start member was left empty, so this really starts a detached process.
    const QString marker = folder.file("started.txt");
    // The shell writes pwd into a relative file, so the marker appears in the folder only if the
    // working directory was applied.
    ASSERT_TRUE(startProgram("/bin/sh", {"-c", "pwd > started.txt"}, folder.path()));
    // The process is detached, so poll every 20 ms for up to 10 s. QFileInfo reports size 0 for a
    // file not yet created, so one check covers both cases.
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && QFileInfo(marker).size() == 0)
        QThread::msleep(20);
    EXPECT_GT(QFileInfo(marker).size(), 0);
    EXPECT_FALSE(startProgram(folder.file("no-such-program")));
    EXPECT_FALSE(startProgram(QString()));
    // Only the open call was recorded: the empty start member sent startProgram to the real
    // launcher.
    EXPECT_EQ(recorder.calls, QStringList{"open http://example.invalid/"});
}

TEST_F(LauncherTest, SwappingWhileOtherThreadsCallIsSafe)
{
    std::atomic<int> first{0};
    std::atomic<int> second{0};
    // The comma operator counts the call and then returns true. Open and beep feed the same
    // counter, so each call adds exactly one.
    const Launcher countFirst{[&](const QString&) { return ++first, true; }, {}, [&] { ++first; }};
    const Launcher countSecond{[&](const QString&) { return ++second, true; }, {}, [&] { ++second; }};
    setLauncher(countFirst);

    constexpr int threads = 4;
    constexpr int callsPerThread = 2000;
    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        for (int i = 0; !stop; ++i)
            setLauncher(i % 2 ? countFirst : countSecond);
    });
    std::vector<std::thread> callers;
    for (int t = 0; t < threads; ++t) {
        callers.emplace_back([] {
            for (int i = 0; i < callsPerThread; ++i) {
                if (i % 2)
                    beep();
                else
                    shellOpen("x");
            }
        });
    }
    for (auto& caller : callers)
        caller.join();
    stop = true;
    swapper.join();
    // Each of the 4 × 2000 calls must land on exactly one of the two launchers, so a call lost or
    // doubled during a swap changes the sum.
    EXPECT_EQ(first + second, threads * callsPerThread);
}

}  // namespace
