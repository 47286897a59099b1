// The document core runs without the windowing toolkit: a tool or benchmark that uses it pays
// nothing for the toolkit, and with no windows installed it runs unattended.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "MessageBox.h"
#include "PasswordCache.h"
#include "UserInterface.h"

namespace {

TEST(CoreWithoutToolkit, NoToolkitLibraryIsLoaded) {
  std::ifstream maps("/proc/self/maps");
  ASSERT_TRUE(maps.is_open());
  std::string line;
  while (std::getline(maps, line)) {
    EXPECT_EQ(line.find("libwx_"), std::string::npos) << line;
    EXPECT_EQ(line.find("libgtk"), std::string::npos) << line;
  }
}

TEST(CoreWithoutToolkit, BoxesTakeTheHarmlessAnswerAndPasswordsAreNotAsked) {
  ASSERT_EQ(GetUserInterface().showMessageBox, nullptr);
  const std::pair<long, int> cases[] = {
      {kMbOk, kIdOk}, {kMbYesNo, kIdNo}, {kMbYesNoCancel, kIdCancel}, {kMbOkCancel, kIdCancel}, {kMbRetryCancel, kIdCancel}};
  for (const auto& [style, answer] : cases) EXPECT_EQ(ShowMessageBoxOnUiThread(u"unattended", style), answer) << style;
  EXPECT_EQ(GetDocumentPassword(u"/nonexistent/locked.pdf", u"Password?"), u"");
}

}  // namespace
