// Synthetic job-days: each knob of a plan shows in what is drawn, in the proportions it asks,
// and one seed always draws the same jobs (the benchmarks rely on both).
#include "data/TestJobs.h"
#include "tables/Tables.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace hal;
using namespace hal::app;

namespace {

TEST(TestJobs, APlanDecidesDatesTypesResourcesAndTheShareOfEachOptionalPart)
{
    TestJobPlan plan;
    plan.firstDate = 80000;
    plan.days = 100;
    plan.types = {QStringLiteral("Removal"), QStringLiteral("Shuttle")};
    plan.trucks = {QStringLiteral("YX10 ABC"), QStringLiteral("YX11 ABC")};
    plan.drivers = {QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cy")};
    plan.secondDriverOneIn = 2;
    plan.storageOneIn = 5;
    plan.instructionOneIn = 4;
    plan.stampCreated = true;
    constexpr int kJobs = 4000;
    QRandomGenerator rng(3);
    store::Record r(&diaryTable());
    QSet<int> dates;
    QSet<QString> types, blocks;
    int storage = 0, secondDriver = 0, instruction = 0;
    for (int id = 1; id <= kJobs; ++id) {
        r.clear();
        fillTestJob(r, rng, plan, id);
        EXPECT_EQ(r.num(DIA::DiaryID), id);
        dates.insert(int(r.num(DIA::Date)));
        types.insert(r.text(DIA::Type));
        blocks.insert(r.text(DIA::BlockID));
        EXPECT_TRUE(plan.trucks.contains(r.text(DIA::TruckRegNo1)));
        EXPECT_TRUE(plan.drivers.contains(r.text(DIA::Driver1)));
        storage += r.num(DIA::Storage) != 0;
        secondDriver += !r.text(DIA::Driver2).isEmpty();
        instruction += !r.text(DIA::SpecialInstruction).isEmpty();
        EXPECT_FALSE(r.text(DIA::UserCreated).isEmpty());
    }
    EXPECT_EQ(dates.size(), plan.days);
    EXPECT_EQ(*std::min_element(dates.begin(), dates.end()), plan.firstDate);
    EXPECT_EQ(*std::max_element(dates.begin(), dates.end()), plan.firstDate + plan.days - 1);
    EXPECT_EQ(types, QSet<QString>(plan.types.begin(), plan.types.end()));
    EXPECT_EQ(blocks.size(), kJobs);
    // Shares within a few standard deviations of what the plan asks.
    EXPECT_NEAR(storage / double(kJobs), 1.0 / 5, 0.03);
    EXPECT_NEAR(secondDriver / double(kJobs), 1.0 / 2, 0.04);
    EXPECT_NEAR(instruction / double(kJobs), 1.0 / 4, 0.03);
}

TEST(TestJobs, OneSeedDrawsTheSameJobsAndAPlanWithoutOptionsLeavesThemBlank)
{
    TestJobPlan plan;
    plan.firstDate = 90000;
    plan.secondDriverOneIn = 0;
    plan.instructionOneIn = 0;
    QRandomGenerator a(11), b(11);
    store::Record x(&diaryTable()), y(&diaryTable());
    for (int id = 1; id <= 50; ++id) {
        x.clear();
        y.clear();
        fillTestJob(x, a, plan, id);
        fillTestJob(y, b, plan, id);
        ASSERT_TRUE(x == y) << id;
        EXPECT_TRUE(x.text(DIA::TruckRegNo1).isEmpty());
        EXPECT_TRUE(x.text(DIA::Driver1).isEmpty());
        EXPECT_TRUE(x.text(DIA::SpecialInstruction).isEmpty());
        EXPECT_EQ(x.num(DIA::Storage), 0);
        EXPECT_EQ(x.num(DIA::DateCreated), 0);
    }
    // Without an id the data layer numbers the job, and its block is a new GUID.
    x.clear();
    fillTestJob(x, a, plan);
    EXPECT_EQ(x.num(DIA::DiaryID), 0);
    EXPECT_EQ(x.text(DIA::BlockID).size(), 38);
    EXPECT_NE(x.text(DIA::BlockID), y.text(DIA::BlockID));
}

}  // namespace
