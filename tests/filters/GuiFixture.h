/*
 * Resets the static state of three classes before and after each test, so that a value one test
 * assigns cannot reach the next. SetUp then asks for a data folder by the running test's name,
 * builds the main window and looks up its label, and derived fixtures work on these through the
 * protected members.
 */
#pragma once
// A stand-in main window with its filter label, a fresh data folder and
// scripted dialogs, for the filter windows.
#include <gtest/gtest.h>

#include <QLabel>
#include <QWidget>

#include <filesystem>
#include <memory>

#include "filters/DatePickerModule.h"
#include "platform_ui/ui.h"
#include "shared/DECLenFUNCT.h"
#include "statements/CAMTMT940.h"
#include "support/DataFolder.h"
#include "support/MainWindowStub.h"
#include "support/ScriptedDialogs.h"

namespace filtertest {

class GuiTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        DECLenFUNCT::ResetToInitialValues();
        CAMTMT940::ResetToInitialValues();
        DatePickerModule::ResetToInitialValues();
        dir_ = testsupport::UseFreshDataFolder(
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        main_ = testsupport::MainWindowWithLabel("");
        main_->setGeometry(100, 80, 1000, 700);
        label_ = main_->findChild<QLabel *>("LBfilteractief");
    }
    void TearDown() override
    {
        // The registered window is cleared while it still exists, so that nothing finds a
        // destroyed one; label_ belongs to main_ and dangles after the reset.
        platform::SetMainWindow(nullptr);
        main_.reset();
        DECLenFUNCT::ResetToInitialValues();
        CAMTMT940::ResetToInitialValues();
        DatePickerModule::ResetToInitialValues();
    }
    std::filesystem::path data() const { return dir_ / "data.sqlite"; }
    std::filesystem::path dir_;
    std::unique_ptr<QWidget> main_;
    QLabel *label_ = nullptr;
    testsupport::ScriptedDialogsGuard dialogs;
};

} // namespace filtertest
