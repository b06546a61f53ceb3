#pragma once
// The diary's managers on a fresh data folder: its own error manager answered by a scripted
// presenter, a terminate handler that records, an upgrade component with the diary's
// registration, and a logged-in user.
#include "TestSupport.h"
#include "data/CurrentUser.h"
#include "data/DataUpgrade.h"
#include "data/DiaryData.h"
#include "data/UpgradeRegistration.h"
#include "errors/ErrorManager.h"
#include "errors/ScriptedPresenter.h"
#include "tables/Tables.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <memory>

namespace hal::test {

// The diary's managers as a child process (another station) has them.
struct Station {
    ScriptedPresenter* script = nullptr;
    std::unique_ptr<ErrorManager> errors;
    data::DataUpgrade upgrade;
    std::unique_ptr<app::DiaryData> data;

    Station()
    {
        auto scripted = std::make_unique<ScriptedPresenter>();
        script = scripted.get();
        setPresenter(std::move(scripted));
        errors = std::make_unique<ErrorManager>();
        app::registerDataUpgrade(upgrade);
        data = std::make_unique<app::DiaryData>(&upgrade, errors.get());
    }
    ~Station()
    {
        data.reset();
        errors.reset();
        setPresenter(nullptr);
    }
};

// A station of the diary as a child process: a logged-in user and the tables a job-day
// relates to open.
struct ChildStation : Station {
    ChildStation()
    {
        app::setCurrentUser(std::make_shared<app::FixedUser>(QStringLiteral("station"), QStringLiteral("Station")));
        for (const store::TableDef* def :
             {&app::driverTable(), &app::truckTable(), &app::archiveTable(), &app::diaryTable()})
            ok = ok && data->access(*def).open() == Level::Benign;
    }
    ~ChildStation() { app::setCurrentUser(nullptr); }
    bool ok = true;

    // A new job-day through the data layer, numbered as the diary numbers it; 0 on failure.
    int book(const QString& customer)
    {
        data::FILEMANAGER& m = data->access(app::diaryTable());
        if (m.prime() != Level::Benign)
            return 0;
        m.rec().setText(app::DIA::CustomerName, customer);
        m.rec().setText(app::DIA::Type, QStringLiteral("Removal"));
        m.rec().setNum(app::DIA::Date, 80100);
        if (m.insert() != Level::Benign)
            return 0;
        return int(m.rec().num(app::DIA::DiaryID));
    }

    bool fetch(int id)
    {
        data::FILEMANAGER& m = data->access(app::diaryTable());
        m.rec().clear();
        m.rec().setNum(app::DIA::DiaryID, id);
        return m.fetch(app::DIA::ByDiaryID) == Level::Benign;
    }

    // Archives the job-day in the buffer (the diary's delete copies it to ARCHIVE first).
    bool archive() { return data->relate(app::diaryTable()).deleteRecord(false) == Level::Benign; }
};

// A line to the parent process, at once (a pipe would otherwise keep it until the child ends).
inline void tell(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

class DiaryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto scripted = std::make_unique<ScriptedPresenter>();
        script = scripted.get();
        setPresenter(std::move(scripted));
        m_previousTerminate = setTerminateHandler([this](int code) { exitCodes.push_back(code); });
        errors = std::make_unique<ErrorManager>();
        app::registerDataUpgrade(upgrade);
        data = std::make_unique<app::DiaryData>(&upgrade, errors.get());
        app::setCurrentUser(std::make_shared<app::FixedUser>(QStringLiteral("jsmith"), QStringLiteral("John Smith")));
    }

    void TearDown() override
    {
        EXPECT_TRUE(script->problems().isEmpty()) << script->problems().toStdString();
        app::setCurrentUser(nullptr);
        for (auto* def : opened)
            data->access(*def).close();
        data.reset();
        errors.reset();
        setTerminateHandler(std::move(m_previousTerminate));
        setPresenter(nullptr);
    }

    data::FILEMANAGER& access(const store::TableDef& def) { return data->access(def); }
    data::RELATIONMANAGER& relate(const store::TableDef& def) { return data->relate(def); }

    // Opens a table for the rest of the test.
    data::FILEMANAGER& open(const store::TableDef& def)
    {
        data::FILEMANAGER& m = access(def);
        EXPECT_EQ(m.open(), Level::Benign);
        opened.push_back(&def);
        return m;
    }

    int addTruck(const QString& reg)
    {
        data::FILEMANAGER& m = open(app::truckTable());
        m.rec().clear();
        m.rec().setText(app::TRU::TruckRegNo, reg);
        return int(m.insert());
    }

    int addDriver(const QString& name)
    {
        data::FILEMANAGER& m = open(app::driverTable());
        m.rec().clear();
        m.rec().setText(app::DRI::Driver, name);
        return int(m.insert());
    }

    // Sets a tick field (DRI:CrewOnly, DRI:Archived) of a stored person to 1.
    void markDriver(const QString& name, int field)
    {
        data::FILEMANAGER& m = open(app::driverTable());
        m.rec().clear();
        m.rec().setText(app::DRI::Driver, name);
        ASSERT_EQ(m.fetch(app::DRI::ByDriver), Level::Benign) << name.toStdString();
        m.rec().setNum(field, 1);
        ASSERT_EQ(m.update(), Level::Benign);
    }

    int addAbsence(const QString& driver, int from, int to)
    {
        data::FILEMANAGER& m = open(app::absenceTable());
        m.rec().clear();
        m.rec().setText(app::ABS::Driver, driver);
        m.rec().setNum(app::ABS::FromDate, from);
        m.rec().setNum(app::ABS::ToDate, to);
        m.rec().setText(app::ABS::Reason, QStringLiteral("HOLIDAY"));
        return int(m.insert());
    }

    // A job-day with up to three trucks and drivers; returns its DIA:DiaryID.
    int addJobDay(const QString& customer, int date, const QStringList& trucks, const QStringList& drivers)
    {
        data::FILEMANAGER& m = open(app::diaryTable());
        EXPECT_EQ(m.prime(), Level::Benign);
        store::Record& r = m.rec();
        r.setText(app::DIA::CustomerName, customer);
        r.setText(app::DIA::Type, QStringLiteral("Removal"));
        r.setNum(app::DIA::Date, date);
        for (int i = 0; i < trucks.size(); ++i)
            r.setText(app::DIA::truckRegNo(i + 1), trucks[i]);
        for (int i = 0; i < drivers.size(); ++i)
            r.setText(app::DIA::driver(i + 1), drivers[i]);
        EXPECT_EQ(m.insert(), Level::Benign);
        return int(r.num(app::DIA::DiaryID));
    }

    // Every row of a stored table, each as "field|field|..." over the named fields, in the
    // order of `key`.
    QStringList rows(const store::TableDef& def, int key, const QStringList& fields)
    {
        store::Table t(def);
        EXPECT_EQ(t.open(), store::Ok);
        t.setOrder(key);
        QStringList out;
        while (t.next() == store::Ok) {
            QStringList values;
            for (const QString& f : fields)
                values << t.rec().asText(def.fieldIndex(f));
            out << values.join('|');
        }
        return out;
    }

    TempProgramFolder folder;
    ScriptedPresenter* script = nullptr;
    std::unique_ptr<ErrorManager> errors;
    data::DataUpgrade upgrade;
    std::unique_ptr<app::DiaryData> data;
    std::vector<const store::TableDef*> opened;
    std::vector<int> exitCodes;

private:
    TerminateHandler m_previousTerminate;
};

}  // namespace hal::test
