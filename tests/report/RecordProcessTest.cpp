// The timer-driven record process: adaptive batches, hooks, the empty case and cancel.
#include "report/RecordProcess.h"

#include "ReportFixture.h"

#include <QLabel>
#include <QPushButton>

using namespace hal;
using namespace hal::report;
using namespace hal::test;

namespace {

class RecordProcessTest : public ReportTest {};

TEST_F(RecordProcessTest, BatchSizeDoublesWhileFastAndHalvesWhenTicksRunLong)
{
    addJobs(3000);
    FakeClock clock;
    TableSource source(table, JobsByID);
    RecordProcess process(source, clock);
    int cost = 1;  // hundredths of a second per record
    process.takeRecord = [&] {
        clock.t += cost;
        return Verdict::Accept;
    };
    ASSERT_TRUE(process.open());
    EXPECT_EQ(process.recordsPerCycle(), 1);

    // First tick: batches of 1, 2, 4, 8, 16, 32 records (63 in all) until half the target
    // time has gone; each batch was under four fifths of the target, so the size doubled.
    process.tick();
    EXPECT_EQ(process.recordsProcessed(), 63);
    EXPECT_EQ(process.recordsPerCycle(), 64);

    // 64 records take 64: under 80, so doubled; one batch uses more than half the target.
    process.tick();
    EXPECT_EQ(process.recordsProcessed(), 127);
    EXPECT_EQ(process.recordsPerCycle(), 128);

    // 128 take 128: neither under 80 nor over 150; the size holds.
    process.tick();
    EXPECT_EQ(process.recordsProcessed(), 255);
    EXPECT_EQ(process.recordsPerCycle(), 128);

    // Slower records: 128 take 256, over one and a half times the target: halved.
    cost = 2;
    process.tick();
    EXPECT_EQ(process.recordsPerCycle(), 64);
    process.tick();  // 64 take 128: holds
    EXPECT_EQ(process.recordsPerCycle(), 64);
    EXPECT_FALSE(process.finished());

    // Very slow records never take the size below one.
    cost = 500;
    for (int i = 0; i < 10; ++i)
        process.tick();
    EXPECT_EQ(process.recordsPerCycle(), 1);

    cost = 0;
    while (!process.finished())
        process.tick();
    EXPECT_EQ(process.response(), ui::Response::Completed);
    EXPECT_EQ(process.recordsProcessed(), 3000);
    EXPECT_EQ(process.percent(), 100);
}

TEST_F(RecordProcessTest, HooksSkipStopAndEndStepRunOnce)
{
    addJobs(50);
    FakeClock clock;
    TableSource source(table, JobsByID);
    RecordProcess process(source, clock);
    std::vector<int> taken;
    int ends = 0;
    process.validateRecord = [&] {
        const qint64 id = table.rec().num(JobID);
        if (id == 30)
            return Verdict::Stop;
        return id % 2 ? Verdict::Skip : Verdict::Accept;
    };
    process.takeRecord = [&] {
        taken.push_back(int(table.rec().num(JobID)));
        return Verdict::Accept;
    };
    process.endOfProcess = [&] { ++ends; };
    ASSERT_TRUE(process.open());
    while (!process.finished())
        process.tick();
    std::vector<int> expected;
    for (int i = 2; i < 30; i += 2)
        expected.push_back(i);
    EXPECT_EQ(taken, expected);
    EXPECT_EQ(process.response(), ui::Response::Completed);
    EXPECT_EQ(ends, 1);
}

TEST_F(RecordProcessTest, RangeAndFilterLimitTheRecordsAndProgressFollowsTheKey)
{
    addJobs(100);
    FakeClock clock;
    TableSource source(table, JobsByDate, 0, QStringLiteral("JOB:ID <= 40 AND JOB:ID >= 21"));
    RecordProcess process(source, clock);
    std::vector<int> percents;
    process.takeRecord = [&] {
        percents.push_back(source.progress());
        return Verdict::Accept;
    };
    ASSERT_TRUE(process.open());
    while (!process.finished())
        process.tick();
    ASSERT_EQ(percents.size(), 20u);
    // Dates 80021..80040 between 80021 and 80040: a linear scale, a computed 0 shown as 1.
    EXPECT_EQ(percents.front(), 1);
    EXPECT_EQ(percents[10], 52);
    EXPECT_EQ(percents.back(), 100);
}

TEST_F(RecordProcessTest, EmptyTableShowsNoRecordsAndStillRunsTheClosingStep)
{
    TableSource source(table, JobsByName);
    RecordProcess process(source);
    int ends = 0;
    process.endOfProcess = [&] { ++ends; };
    script->expectMessage(QStringLiteral("No Records"), ButtonOk);
    EXPECT_EQ(process.run(QStringLiteral("Progress..."), QStringLiteral("Jobs")), ui::Response::Cancelled);
    ASSERT_EQ(script->shown().size(), 1u);
    EXPECT_EQ(script->shown()[0].message.text, QStringLiteral("There are no records available to process."));
    EXPECT_EQ(ends, 1);
}

TEST_F(RecordProcessTest, ProgressWindowShowsPercentAndCancelStopsWithResponse2)
{
    addJobs(500);
    FakeClock clock;
    TableSource source(table, JobsByName);
    RecordProcess process(source, clock);
    process.takeRecord = [&] {
        clock.t += 1;
        return Verdict::Accept;
    };
    QString userText, percentAfterTick;
    script->expectDialog(QStringLiteral("ProgressWindow"), [&](QDialog& d) {
        auto& w = dynamic_cast<ProgressWindow&>(d);
        userText = w.userString()->text();
        w.process().tick();
        percentAfterTick = w.percentText()->text();
        w.cancelButton()->click();
        return d.result();
    });
    EXPECT_EQ(process.run(QStringLiteral("Progress..."), QStringLiteral("Diary")), ui::Response::Cancelled);
    EXPECT_EQ(userText, QStringLiteral("Diary"));
    EXPECT_TRUE(percentAfterTick.endsWith(QStringLiteral("% Complete"))) << percentAfterTick.toStdString();
    EXPECT_LT(process.recordsProcessed(), 500);
    EXPECT_GT(process.recordsProcessed(), 0);
}

}  // namespace
