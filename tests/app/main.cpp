// Tests that need the toolkit running: it is started once for the whole program.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  wxApp::SetInstance(new wxApp());
  const bool started = wxEntryStart(argc, argv);  // false without a display; the tests then skip
  const int result = RUN_ALL_TESTS();
  if (started) wxEntryCleanup();
  return result;
}
