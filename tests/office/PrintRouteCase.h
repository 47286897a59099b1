#pragma once
// A case of the print routes end to end: the test program's own CUPS daemon with the virtual
// printer's queue, the office suite installed, no stop raised, and a folder of the case's own that
// is also the task's temporary folder (TMPDIR), so that whatever the task leaves is found there.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "CancelFlag.h"
#include "CupsDaemon.h"
#include "OfficeSuite.h"

class PrintRouteCase : public testing::Test {
 protected:
  static void SetUpTestSuite() { printertest::SuiteCupsDaemon::Start(); }
  static void TearDownTestSuite() { printertest::SuiteCupsDaemon::Stop(); }
  void SetUp() override {
    using printertest::SuiteCupsDaemon;
    // A machine that cannot print fails these tests: they never pass by not running.
    ASSERT_TRUE(SuiteCupsDaemon::Installed()) << "no CUPS daemon (cups-daemon) is installed";
    ASSERT_TRUE(SuiteCupsDaemon::Started())
        << "the test's own CUPS daemon did not start: " << SuiteCupsDaemon::ErrorLog();
    ASSERT_FALSE(FindOfficeProgram().empty()) << "the office suite (LibreOffice) is not installed";
    ClearCancelFlag();
    std::string pattern = (std::filesystem::temp_directory_path() / "print-route-XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
    const char* tmpdir = getenv("TMPDIR");
    savedTmpdir_ = tmpdir ? std::optional<std::string>(tmpdir) : std::nullopt;
    std::filesystem::create_directory(Out("tmp"));
    setenv("TMPDIR", Out("tmp").c_str(), 1);
  }
  void TearDown() override {
    ClearCancelFlag();
    if (savedTmpdir_)
      setenv("TMPDIR", savedTmpdir_->c_str(), 1);
    else
      unsetenv("TMPDIR");
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }

  std::filesystem::path Out(const std::string& name) const { return folder_ / name; }

  std::filesystem::path folder_;

 private:
  std::optional<std::string> savedTmpdir_;
};
