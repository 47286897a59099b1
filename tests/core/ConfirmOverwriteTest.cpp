/*
 * Drives ConfirmOverwrite through its questions without showing a window. Answer takes the place
 * of the message box: it records each box in g_boxes and runs the entry of g_answers at the same
 * position. The answers are functions, so one of them can change the disk between two attempts, as
 * a user would. The fixture gives each test a fresh folder and empty lists, and removes the
 * presenter afterwards.
 */
#include "ConfirmOverwrite.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "MessageBox.h"
#include "Messages.h"

namespace fs = std::filesystem;

namespace {

struct Box {
  std::string text;
  long style;
};
std::vector<Box> g_boxes;
std::vector<std::function<int()>> g_answers;  // one per box, in order

int Answer(const std::u16string& text, long style) {
  g_boxes.push_back({utf16to8(text), style});
  // A box beyond the scripted answers gets Cancel, so an unexpected question ends the dialogue
  // instead of reading past the list.
  if (g_answers.size() < g_boxes.size()) return kIdCancel;
  return g_answers[g_boxes.size() - 1]();
}

class ConfirmOverwriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("overwrite-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    g_boxes.clear();
    g_answers.clear();
    SetMessageBoxPresenter(Answer);
  }
  void TearDown() override {
    SetMessageBoxPresenter(nullptr);
    fs::remove_all(dir_);
  }
  std::u16string U(const fs::path& p) { return utf8to16(p.string()); }

  fs::path dir_;
};

TEST_F(ConfirmOverwriteTest, MissingFileNeedsNoQuestion) {
  EXPECT_TRUE(ConfirmOverwrite(U(dir_ / "new.pdf").c_str(), u"vozivo"));
  EXPECT_TRUE(g_boxes.empty());
}

TEST_F(ConfirmOverwriteTest, ExistingFileIsReplacedOnlyOnYesAndIsNotChangedByAsking) {
  const fs::path file = dir_ / "out.pdf";
  std::ofstream(file) << "keep";
  g_answers = {[] { return kIdNo; }};
  EXPECT_FALSE(ConfirmOverwrite(U(file).c_str(), u"vozivo"));
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0].text, file.string() + " already exists.\nDo you want to replace it?");
  // The second button, No, is the default, so pressing Enter by habit does not replace the file.
  EXPECT_EQ(g_boxes[0].style, kMbYesNo | kMbIconExclamation | kMbDefButton2);

  // The boxes must be cleared together with the new answers, because the number of recorded boxes
  // selects the answer.
  g_boxes.clear();
  g_answers = {[] { return kIdYes; }};
  EXPECT_TRUE(ConfirmOverwrite(U(file).c_str(), u"vozivo"));
  EXPECT_EQ(g_boxes.size(), 1u);
  std::ifstream in(file);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");
}

TEST_F(ConfirmOverwriteTest, AFileThatCannotBeWrittenIsExplainedWithItsRealReasonUntilRetrySucceeds) {
  const fs::path target = dir_ / "out.pdf";
  fs::create_directories(target);  // a folder in the way: no program to close would help
  // Yes leads to the first attempt, which fails; the first Retry fails again with the same text;
  // the last answer puts a plain file in place, so the attempt after it succeeds. That makes three
  // boxes.
  g_answers = {[] { return kIdYes; },
               [] { return kIdRetry; },
               [&] {  // the user clears the way, then retries
                 fs::remove(target);
                 std::ofstream(target) << "x";
                 return kIdRetry;
               }};
  EXPECT_TRUE(ConfirmOverwrite(U(target).c_str(), u"vozivo"));
  ASSERT_EQ(g_boxes.size(), 3u);
  EXPECT_EQ(g_boxes[1].text, target.string() + " cannot be overwritten: Is a directory.\nCorrect this and click Retry.");
  EXPECT_EQ(g_boxes[1].style, kMbRetryCancel | kMbIconStop);
  EXPECT_EQ(g_boxes[2].text, g_boxes[1].text);

  fs::remove(target);
  fs::create_directories(target);
  g_boxes.clear();
  g_answers = {[] { return kIdYes; }, [] { return kIdCancel; }};
  // Cancel at the explanation counts as a refusal, even though the replacement itself was
  // confirmed.
  EXPECT_FALSE(ConfirmOverwrite(U(target).c_str(), u"vozivo"));
  EXPECT_EQ(g_boxes.size(), 2u);
}

}  // namespace
