/*
 * Defines a JOBS table with ID, name and date fields and three keys, plus a clock that moves only
 * when a test sets it. ReportTest installs a ScriptedPresenter, then creates and opens the table
 * before each test. After the test it requires the script to report no problems, then closes the
 * table and removes the presenter.
 */
#pragma once
// A small table of jobs in a temporary program folder, with a scripted presenter.
#include "TestSupport.h"
#include "errors/ScriptedPresenter.h"
#include "report/RecordProcess.h"
#include "store/Table.h"

#include <gtest/gtest.h>

namespace hal::test {

// The values index fields and keys in the order jobsDef lists them, so JobID is 0, JobName 1 and
// JobDate 2.
enum JobField : int { JobID, JobName, JobDate };
enum JobKey : int { JobsByID, JobsByName, JobsByDate };

inline store::TableDef jobsDef()
{
    using namespace store;
    TableDef d;
    d.name = QStringLiteral("JOBS");
    d.prefix = QStringLiteral("JOB");
    d.openName = QStringLiteral("DATA\\Jobs.hdb\\!JOBS");
    d.fields = {longField("JOB:ID"), textField("JOB:Name", 30), dateField("JOB:Date")};
    // The name and date keys add JobID as a second part, so records sharing a name or date still
    // have one fixed order.
    d.keys = {
        {"JOB:ByID", {{JobID, false}}, true, false, true, false},
        {"JOB:ByName", {{JobName, false}, {JobID, false}}, true, false, false, false},
        {"JOB:ByDate", {{JobDate, false}, {JobID, false}}, true, false, false, false},
    };
    return d;
}

// Time that moves only when a test moves it, so that a process's batches are the test's choice.
class FakeClock : public report::Clock {
public:
    qint64 now() const override { return t; }
    qint64 t = 0;
};

class ReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto scripted = std::make_unique<ScriptedPresenter>();
        script = scripted.get();
        // The presenter's ownership moves into setPresenter, and script keeps only a plain pointer
        // for the test's expectations.
        setPresenter(std::move(scripted));
        ASSERT_EQ(table.create(), store::Ok) << table.errorText().toStdString();
        ASSERT_EQ(table.open(), store::Ok) << table.errorText().toStdString();
    }
    void TearDown() override
    {
        // An empty problems string means every scripted expectation was met and nothing unexpected
        // was shown.
        EXPECT_EQ(script->problems(), QString());
        table.close();
        setPresenter(nullptr);
    }

    // Jobs 1..n named "Job 0001"... on dates 80000 + id.
    void addJobs(int n)
    {
        // Every add runs between stream() and flush().
        ASSERT_EQ(table.stream(), store::Ok);
        for (int i = 1; i <= n; ++i) {
            table.rec().clear();
            table.rec().setNum(JobID, i);
            // Zero-padding the id to four digits, as in "Job 0007", makes name order match id
            // order for up to 9999 jobs.
            table.rec().setText(JobName, QStringLiteral("Job %1").arg(i, 4, 10, QLatin1Char('0')));
            table.rec().setNum(JobDate, 80000 + i);
            ASSERT_EQ(table.add(), store::Ok) << table.errorText().toStdString();
        }
        ASSERT_EQ(table.flush(), store::Ok);
    }

    // Members are built in declaration order. The folder exists before the table, and def is built
    // before table{def} uses it.
    TempProgramFolder folder;
    store::TableDef def = jobsDef();
    store::Table table{def};
    ScriptedPresenter* script = nullptr;
};

}  // namespace hal::test
