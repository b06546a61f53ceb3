// A record process reading through a data-layer view: range, filter with a bound variable that
// is read as records are tested, progress along the free key component, and the empty range.
#include "report/ViewRecordSource.h"

#include "ReportFixture.h"
#include "data/FILEMANAGER.h"
#include "data/View.h"
#include "report/RecordProcess.h"

using namespace hal;
using namespace hal::report;
using namespace hal::test;

namespace {

class FakeClock : public Clock {
public:
    qint64 now() const override { return t; }
    qint64 t = 0;
};

class ViewRecordSourceTest : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        ASSERT_EQ(file.open(), Level::Benign);
    }
    void TearDown() override
    {
        file.close();
        ReportTest::TearDown();
    }
    // Runs a process to its end; returns the ids taken and the progress at each.
    std::vector<int> runIds(RecordSource& source, std::vector<int>* percents = nullptr)
    {
        FakeClock clock;
        RecordProcess process(source, clock);
        std::vector<int> ids;
        process.takeRecord = [&] {
            ids.push_back(int(file.rec().num(JobID)));
            if (percents)
                percents->push_back(source.progress());
            return Verdict::Accept;
        };
        EXPECT_TRUE(process.open());
        while (!process.finished())
            process.tick();
        return ids;
    }

    data::FILEMANAGER file{def};
};

TEST_F(ViewRecordSourceTest, FilterWithABoundVariableAndProgressAlongTheKey)
{
    addJobs(100);
    data::View view(file);
    int high = 40;
    view.variables().bind(QStringLiteral("LOC:High"), &high);
    view.setOrder(JobsByDate);
    view.setFilter(QStringLiteral("JOB:ID <= LOC:High AND JOB:ID >= 21"));
    ViewRecordSource source(view);
    std::vector<int> percents;
    std::vector<int> ids = runIds(source, &percents);
    ASSERT_EQ(ids.size(), 20u);
    EXPECT_EQ(ids.front(), 21);
    EXPECT_EQ(ids.back(), 40);
    // The same scale a table source gives: dates 80021..80040, a computed 0 shown as 1.
    EXPECT_EQ(percents.front(), 1);
    EXPECT_EQ(percents[10], 52);
    EXPECT_EQ(percents.back(), 100);
    EXPECT_FALSE(view.isOpen());  // the source opened it, so it closed it

    high = 25;  // the variable, not a copy taken at set-up
    EXPECT_EQ(runIds(source).size(), 5u);
}

TEST_F(ViewRecordSourceTest, RangeLimitsTheReadAndAnEmptyRangeShowsNoRecords)
{
    addJobs(60);
    data::View view(file);
    view.setOrder(JobsByDate);
    view.setRange({}, data::RangeValue::literal(QStringLiteral("80051")), data::RangeValue::literal(QStringLiteral("80055")));
    ViewRecordSource source(view);
    EXPECT_EQ(runIds(source), (std::vector<int>{51, 52, 53, 54, 55}));

    view.setRange({}, data::RangeValue::literal(QStringLiteral("90000")), data::RangeValue::literal(QStringLiteral("90010")));
    RecordProcess process(source);
    int ends = 0;
    process.endOfProcess = [&] { ++ends; };
    script->expectMessage(QStringLiteral("No Records"), ButtonOk);
    EXPECT_EQ(process.run(QStringLiteral("Progress..."), QStringLiteral("Jobs")), ui::Response::Cancelled);
    EXPECT_EQ(ends, 1);
}

}  // namespace
