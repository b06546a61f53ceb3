// Each thread keeps its own error context and procedure names; messages raised on worker
// threads are shown on the GUI thread.
#include "ErrorsFixture.h"
#include "errors/StandardMessages.h"
#include "store/StoreError.h"

#include <QEventLoop>
#include <QThread>
#include <latch>
#include <set>
#include <thread>

namespace hal::test {
namespace {

// The main thread sets a file and a procedure, then each worker sets a full context of its own. If
// any of it were shared, the three composed texts would mix values.
TEST_F(ErrorsTest, ContextAndProceduresArePerThread)
{
    manager->addMessage({920, 5, QStringLiteral("t"),
                         QStringLiteral("%File|%Key|%Field|%Message|%ErrorText|[%Procedure]"), {}});
    manager->setFile(QStringLiteral("MAIN"));
    manager->pushProcedure(QStringLiteral("BrowseDIARY"));

    // Counts the two workers only; the main thread does not take part.
    std::latch allSet(2);
    QString composedA;
    QString composedB;
    std::thread a([&] {
        manager->setFile(QStringLiteral("DRIVER"));
        manager->setKey(QStringLiteral("DRI:ByName"));
        manager->setField(QStringLiteral("DRI:Name"));
        manager->setMessage(QStringLiteral("from a"));
        // The text "dup" is dropped: for this code %ErrorText uses the fixed wording.
        manager->saveStoreError(store::DuplicateKey, QStringLiteral("dup"));
        manager->pushProcedure(QStringLiteral("UpdateDRIVER"));
        allSet.arrive_and_wait();  // both threads have set their context before either reads it
        composedA = manager->compose(920).text;
    });
    std::thread b([&] {
        manager->setFile(QStringLiteral("ABSENCE"));
        manager->setKey(QStringLiteral("ABS:ByDriverFromDate"));
        manager->setField(QStringLiteral("ABS:FromDate"));
        manager->setMessage(QStringLiteral("from b"));
        // The engine code 10 is shown after the store text.
        manager->saveStoreError(store::EngineError, QStringLiteral("disk I/O error"), 10);
        allSet.arrive_and_wait();
        composedB = manager->compose(920).text;
    });
    // Both threads are joined before composedA and composedB are read.
    a.join();
    b.join();

    EXPECT_EQ(composedA, QStringLiteral("DRIVER|DRI:ByName|DRI:Name|from a|Creates Duplicate Key (40)|[UpdateDRIVER]"));
    // b never set a procedure name: empty, not the main thread's and not a's.
    EXPECT_EQ(composedB,
              QStringLiteral("ABSENCE|ABS:ByDriverFromDate|ABS:FromDate|from b|disk I/O error (10)|[]"));
    // The main thread still sees its own file and procedure; with no error saved, %ErrorText is
    // just " (0)".
    EXPECT_EQ(manager->compose(920).text, QStringLiteral("MAIN|||| (0)|[BrowseDIARY]"));
}

// Records which thread each message is shown on.
class ThreadRecordingPresenter : public ScriptedPresenter {
public:
    // Records the calling thread, then hands over to the scripted presenter, so the queued answers
    // still apply.
    int message(const Message& m) override
    {
        threads.push_back(QThread::currentThread());
        return ScriptedPresenter::message(m);
    }
    std::vector<QThread*> threads;
};

// The presenter is swapped, and script is pointed at the new one, so later checks on the script
// look at it. With the history threshold at -1, both raises land in the history, as checked at the
// end.
TEST_F(ErrorsTest, WorkerThreadsRaiseWithTheirOwnContextAndTheGuiThreadShows)
{
    auto recording = std::make_unique<ThreadRecordingPresenter>();
    ThreadRecordingPresenter* shownBy = recording.get();
    recording->expectMessage(QStringLiteral("Access Denied"), ButtonOk)
        .expectMessage(QStringLiteral("Access Denied"), ButtonOk);
    setPresenter(std::move(recording));
    script = shownBy;
    manager->setHistoryThreshold(-1);

    std::latch allSet(2);
    Level levelA = Level::Benign;
    Level levelB = Level::Benign;
    // The lambdas capture by reference, so levelA, levelB and the latch must outlive the threads;
    // the waits below see to that.
    std::unique_ptr<QThread> a(QThread::create([&] {
        manager->setFile(QStringLiteral("ALPHA"));
        allSet.arrive_and_wait();
        levelA = manager->raise(msg::AccessDenied);
    }));
    std::unique_ptr<QThread> b(QThread::create([&] {
        manager->setFile(QStringLiteral("BETA"));
        allSet.arrive_and_wait();
        levelB = manager->raise(msg::AccessDenied);
    }));
    // The loop runs on the test's own thread, which is where the workers' messages are shown. It
    // quits once both threads have sent finished.
    QEventLoop loop;
    int finished = 0;
    for (QThread* t : {a.get(), b.get()}) {
        QObject::connect(t, &QThread::finished, &loop, [&] {
            if (++finished == 2)
                loop.quit();
        });
    }
    a->start();
    b->start();
    loop.exec();  // the workers' messages are shown from here
    // The waits make sure both threads have fully ended before their QThread objects are
    // destroyed.
    a->wait();
    b->wait();

    EXPECT_EQ(levelA, Level::Notify);
    EXPECT_EQ(levelB, Level::Notify);
    ASSERT_EQ(shownBy->shown().size(), 2u);
    for (QThread* thread : shownBy->threads)
        EXPECT_EQ(thread, QThread::currentThread());
    // Compared as sets, because either worker may be shown first.
    const std::set<QString> texts = {shownBy->shown()[0].message.text, shownBy->shown()[1].message.text};
    const std::set<QString> expected = {QStringLiteral("Could not get write access to ALPHA so trying read-only."),
                                        QStringLiteral("Could not get write access to BETA so trying read-only.")};
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(manager->history().size(), 2u);
}

}  // namespace
}  // namespace hal::test
