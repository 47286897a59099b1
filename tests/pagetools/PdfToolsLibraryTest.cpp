#include "PdfToolsLibrary.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path TestProgramFolder() { return fs::read_symlink("/proc/self/exe").parent_path(); }

class PdfToolsLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("marvox-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "home" / "Documents");
    fs::create_directories(dir_ / "config");
    std::ofstream(dir_ / "config" / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n";
    setenv("HOME", (dir_ / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    setenv("MARVOX_RECORD", (dir_ / "calls.txt").c_str(), 1);
    start_ = fs::current_path();
  }
  void TearDown() override {
    fs::current_path(start_);
    fs::remove_all(dir_);
  }

  std::vector<std::string> Calls() const {
    std::ifstream in(dir_ / "calls.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  fs::path dir_, start_;
};

TEST_F(PdfToolsLibraryTest, EachToolGetsItsHeaderPictureAndTheValue76InTheDocumentsFolder) {
  PdfToolsLibrary library;
  library.Load();  // the recorder lies beside the test program
  ASSERT_TRUE(library.IsLoaded());
  library.RunWatermarkTool();
  library.RunBookmarkTool();
  library.RunStampTool();
  library.RunSignTool();
  library.RunAttachmentTool();
  const std::string documents = fs::canonical(dir_ / "home").string();
  // The documents folder is $HOME here or its Documents folder where the user's folders say so.
  const std::string where = Calls().empty() ? "" : Calls()[0].substr(Calls()[0].rfind(' ') + 1);
  EXPECT_TRUE(where == documents || where == documents + "/Documents") << where;
  EXPECT_EQ(Calls(), (std::vector<std::string>{
                         "WatermarkTool 317 76 0 0 0 0 " + where,
                         "BookmarkTool 318 76 0 0 0 0 " + where,
                         "StampTool 327 76 0 0 0 0 " + where,
                         "SignTool 334 76 0 0 0 0 " + where,
                         "AttachmentTool 333 76 0 0 0 0 " + where,
                     }));
  EXPECT_EQ(fs::current_path().string(), where);  // the folder stays changed
  library.Unload();
  EXPECT_FALSE(library.IsLoaded());
}

TEST_F(PdfToolsLibraryTest, MissingLibraryOrEntryPointGivesCouldNotLoad) {
  {
    PdfToolsLibrary library;
    try {
      library.Load((TestProgramFolder() / "libMarvoxNoSign.so").string());
      FAIL() << "a library without SignTool was accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "Could not load Marvox.dll");
    }
    // What was resolved before the missing entry point stays usable.
    EXPECT_TRUE(library.IsLoaded());
    library.RunAttachmentTool();
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].rfind("AttachmentTool 333 76 ", 0), 0u);
  }
  PdfToolsLibrary missing;
  try {
    missing.Load((dir_ / "libMarvox.so").string());
    FAIL() << "a missing library was accepted";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Could not load Marvox.dll");
  }
  EXPECT_FALSE(missing.IsLoaded());
}

}  // namespace
