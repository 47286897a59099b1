// The toolkit and the user-interface thread's library scope are started once for the whole
// program; settings, log and documents go to a fresh folder of their own.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "PdfLibraryScope.h"
#include "ToolkitUserInterface.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const std::filesystem::path home =
      std::filesystem::temp_directory_path() / ("vozivo-mainwin-home-" + std::to_string(::getpid()));
  std::filesystem::create_directories(home / "documents");
  ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  ::setenv("XDG_DOCUMENTS_DIR", (home / "documents").c_str(), 1);
  wxApp::SetInstance(new wxApp());
  InstallToolkitUserInterface();
  const bool started = wxEntryStart(argc, argv);  // false without a display; the tests then skip
  int result = 0;
  {
    PdfLibraryScope library;
    result = RUN_ALL_TESTS();
  }
  if (started) wxEntryCleanup();
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
  return result;
}
