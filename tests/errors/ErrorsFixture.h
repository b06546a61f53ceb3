#pragma once
// A fresh error manager with the standard table, a scripted presenter and a terminate handler
// that records instead of ending the test process, in a temporary current folder.
#include "TestSupport.h"
#include "errors/ErrorManager.h"
#include "errors/ScriptedPresenter.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace hal::test {

class ErrorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto scripted = std::make_unique<ScriptedPresenter>();
        script = scripted.get();
        setPresenter(std::move(scripted));
        m_previousTerminate = setTerminateHandler([this](int code) { exitCodes.push_back(code); });
        manager = std::make_unique<ErrorManager>();
    }

    void TearDown() override
    {
        EXPECT_EQ(script->problems(), QString());
        manager.reset();
        setTerminateHandler(std::move(m_previousTerminate));
        setPresenter(nullptr);
    }

    TempProgramFolder folder;
    ScriptedPresenter* script = nullptr;
    std::unique_ptr<ErrorManager> manager;
    std::vector<int> exitCodes;

private:
    TerminateHandler m_previousTerminate;
};

}  // namespace hal::test
