/*
 * Checks two things that need a running toolkit: that a message box asked for on a worker thread
 * is presented on the main thread, and that the display report has its five lines. Both tests swap
 * in a callback of their own, let the code under test call it, and take it out again before
 * judging what it recorded.
 */
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/thread.h>

#include <atomic>
#include <regex>
#include <thread>

#include "Log.h"
#include "MessageBox.h"
#include "TextEncoding.h"

namespace {

// GTEST_SKIP returns from the function it stands in, so this belongs directly in a test body,
// ahead of any use of the toolkit.
#define NEED_TOOLKIT() \
  if (wxTheApp == nullptr) GTEST_SKIP() << "needs a display (run the tests under xvfb-run)"

std::atomic<int> g_shownOnMain{0}, g_shownElsewhere{0};
std::u16string g_lastText;
int AnswerYes(const std::u16string& text, long) {
  (wxThread::IsMain() ? g_shownOnMain : g_shownElsewhere)++;
  g_lastText = text;
  return kIdYes;
}

TEST(MessageBoxFromWorker, IsShownByTheUserInterfaceThread) {
  NEED_TOOLKIT();
  SetMessageBoxPresenter(&AnswerYes);
  wxGUIEventLoop loop;
  std::atomic<int> answer{0};
  std::thread worker([&] {
    answer = ShowMessageBoxOnUiThread(u"from a worker", kMbYesNo);
    // Exit is queued and not called from the worker: the loop handles it on its own thread, after
    // the answer is stored, even if the worker gets here before Run.
    wxTheApp->CallAfter([&loop] { loop.Exit(); });
  });
  loop.Run();  // the user-interface thread, handling what the worker asked for
  worker.join();
  SetMessageBoxPresenter(nullptr);
  EXPECT_EQ(answer, kIdYes);
  EXPECT_EQ(g_shownOnMain, 1);
  EXPECT_EQ(g_shownElsewhere, 0);
  EXPECT_EQ(g_lastText, u"from a worker");
}

std::vector<std::string> g_lines;
void Record(const char16_t* line, void*) { g_lines.push_back(win::Utf16ToUtf8(line)); }

TEST(LogDisplayInfo, DescribesTheDisplay) {
  NEED_TOOLKIT();
  SetLogHook(&Record, nullptr);
  LogDisplayInfo();
  SetLogHook(nullptr, nullptr);
  ASSERT_EQ(g_lines.size(), 5u);
  EXPECT_EQ(g_lines[0], "--- Display info ---");
  EXPECT_TRUE(std::regex_match(g_lines[1], std::regex("\tNumber of monitors: [1-9]\\d*"))) << g_lines[1];
  EXPECT_TRUE(std::regex_match(g_lines[2], std::regex("\tScreen resolution: [1-9]\\d*x[1-9]\\d*"))) << g_lines[2];
  EXPECT_TRUE(std::regex_match(g_lines[3], std::regex("\tVirtual resolution: [1-9]\\d*x[1-9]\\d*"))) << g_lines[3];
  EXPECT_TRUE(std::regex_match(g_lines[4], std::regex("\tBits per pixel: [1-9]\\d*"))) << g_lines[4];
}

}  // namespace
