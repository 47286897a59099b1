// One main for the test programs that need the toolkit: it starts wxWidgets (under a virtual
// display in CI) and runs the tests on its thread, which is then the user-interface thread.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include <chrono>
#include <thread>

#include "ToolkitUserInterface.h"

namespace {

// A toolkit assertion fails the running test instead of opening a box that nobody answers.
void FailOnToolkitAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                         const wxString& msg) {
  ADD_FAILURE_AT(file.utf8_str().data(), line)
      << "wxWidgets assertion in " << func.utf8_str().data() << ": " << cond.utf8_str().data() << " "
      << msg.utf8_str().data();
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  wxApp::SetInstance(new wxApp());
  InstallToolkitUserInterface();  // boxes and password prompts as windows
  int wxArgc = 1;
  char* wxArgv[] = {argv[0], nullptr};
  // The toolkit's start can fail now and then while many programs open the virtual display at
  // once; a start that fails three times means there is no display.
  bool started = false;
  for (int attempt = 0; attempt < 3 && !started; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(300));
    started = wxEntryStart(wxArgc, wxArgv);
  }
  if (!started) {
    fprintf(stderr, "no display: run the tests under xvfb-run\n");
    return 1;
  }
  wxSetAssertHandler(FailOnToolkitAssert);
  wxTheApp->CallOnInit();
  const int result = RUN_ALL_TESTS();
  wxEntryCleanup();
  return result;
}
