/*
 * Runs table-driven checks on message formatting, text lookup by id, the string converters, slash
 * handling and the file checks, comparing each result with exact text. Nothing is shown on screen:
 * functions that report through a callback get a recorder instead, which appends to a global
 * vector. A test that uses a recorder clears its vector, installs the recorder, makes its calls
 * and then installs null. Keep that order, because the callback setting outlives a single test.
 */
#include "Messages.h"

#include <gtest/gtest.h>

#include <new>

namespace {

// One row of the formatting table. Inserts are numbered from one, so inserts[0] fills %1, and name
// is printed only when the row fails.
struct FormatCase {
  const char* name;
  std::u16string format;
  std::vector<MessageInsert> inserts;
  std::u16string expected;
};

TEST(FormatMessageInserts, FollowsTheInsertRules) {
  // Rows worth knowing: %10 reads both digits, otherwise the row would give "10" (insert "1" and a
  // literal 0) instead of "ten". In !5d! the 5 is a minimum width, so 42 gets three leading
  // spaces. 5000000000 does not fit in 32 bits and so proves the I64 prefix. An insert's own type
  // wins over the slot's, so text in a !d! slot is still written as text.
  const FormatCase cases[] = {
      {"text insert", u"File \"%1\" is open", {u"a.pdf"}, u"File \"a.pdf\" is open"},
      {"inserts out of order", u"%2 then %1", {u"one", u"two"}, u"two then one"},
      {"number insert", u"%1!d! files", {int64_t{3}}, u"3 files"},
      {"number then per-cent", u"%1!d!%% of %2", {int64_t{50}, u"x"}, u"50% of x"},
      {"bare per-cent pair", u"100%%", {}, u"100%"},
      {"width", u"[%1!5d!]", {int64_t{42}}, u"[   42]"},
      {"left-aligned text", u"[%1!-4s!]", {u"ab"}, u"[ab  ]"},
      {"hexadecimal", u"%1!x! %1!X!", {int64_t{255}}, u"ff FF"},
      {"64-bit size prefix", u"%1!I64d!", {int64_t{5000000000}}, u"5000000000"},
      {"negative", u"%1!d!", {int64_t{-7}}, u"-7"},
      {"number in a text slot", u"%1", {int64_t{7}}, u"7"},
      {"text in a number slot", u"%1!d!", {u"seven"}, u"seven"},
      {"two-digit insert", u"%10", {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"ten"}, u"ten"},
      {"missing insert stays", u"a %3 b", {u"x"}, u"a %3 b"},
      {"%0 ends the text", u"kept%0dropped", {}, u"kept"},
      {"line break and tab", u"a%nb%tc", {}, u"a\nb\tc"},
      {"escaped punctuation", u"%. %! %x", {}, u". ! x"},
      {"trailing per-cent", u"50 %", {}, u"50 %"},
      {"literal newline kept", u"a\nb", {}, u"a\nb"},
      {"surrogates pass through", u"%1", {std::u16string{0xD83D, 0xDE00}}, std::u16string{0xD83D, 0xDE00}},
  };
  for (const FormatCase& c : cases) EXPECT_EQ(FormatMessageInserts(c.format, c.inserts), c.expected) << c.name;
}

TEST(FormatMessageInserts, AnEmptyResultThrowsOutOfMemory) {
  EXPECT_THROW(FormatMessageString(u""), std::bad_alloc);
  // %0 ends the text before its first character, so this result is as empty as the one above.
  EXPECT_THROW(FormatMessageString(u"%0ignored"), std::bad_alloc);
}

// The arguments after the id become the inserts in order, numbers and text mixed: for entry 52 the
// values 2, 10 and the name give "page 2/10 of file b.pdf".
TEST(LoadMessage, FormatsTableEntries) {
  EXPECT_EQ(LoadMessage(33, u"a.pdf"), u"File \"a.pdf\" is password protected.");
  EXPECT_EQ(LoadMessage(53, 50, u"a.pdf"), u"Performing OCR. Recognized 50% of a.pdf...");
  EXPECT_EQ(LoadMessage(52, 2, 10, u"b.pdf"), u"Converting page 2/10 of file b.pdf...");
  EXPECT_EQ(LoadMessage(314, 3), u"3 files converted");
  EXPECT_EQ(LoadMessage(32, u"/x/a.pdf"), u"/x/a.pdf already exists.\nDo you want to replace it?");
  EXPECT_EQ(LoadMessage(4, u"Vozivo ZAR Odizu"), u"&About Vozivo ZAR Odizu...");
  // The square brackets are ordinary characters here; only %2!d! between them is replaced, giving
  // [7].
  EXPECT_EQ(FormatMessageString(u"%1_page[%2!d!].pdf", u"/out/doc", 7), u"/out/doc_page[7].pdf");
}

TEST(LoadMessage, MissingIdGivesQuestionMarks) {
  EXPECT_EQ(LoadResourceString(0), u"???");
  EXPECT_EQ(LoadResourceString(9999), u"???");
  // An unknown id does not throw. The insert is dropped, since the question marks have no slot for
  // it.
  EXPECT_EQ(LoadMessage(9999, u"ignored"), u"???");
}

TEST(LoadResourceString, HoldsEveryMessageTheProgramShows) {
  // These texts are compared whole. Lookup alone does no formatting, so %1 must still stand in
  // entries 18 and 51.
  const std::pair<unsigned, std::u16string> entries[] = {
      {12, u"Could not initialize the PDF library. Exiting."},
      {18, u"Could not open file %1"},
      {29, u"Do you really want to quit?"},
      {42, u"Ready."},
      {51, u"MFC Error:\n%1"},
      {61, u"Cannot open file because of password."},
      {65, u"Range is invalid."},
      {313, u"1 file converted"},
      {358, u"You have to select at least 2 files to merge."},
      {381, u"High (128-bit AES) - Acrobat 7.0 and later"},
  };
  for (const auto& [id, text] : entries) EXPECT_EQ(LoadResourceString(id), text) << id;
  // For these ids only presence is checked: the question marks are what a missing entry returns,
  // so any other text passes.
  for (unsigned id : {4u, 22u, 31u, 38u, 49u, 63u, 67u, 69u, 71u, 73u, 304u, 305u, 306u, 307u, 308u, 309u, 310u,
                      311u, 312u, 314u, 324u, 359u, 360u, 361u, 371u, 379u, 380u})
    EXPECT_NE(LoadResourceString(id), u"???") << id;
}

// The handler sees each null input; the texts name the converter.
std::vector<std::u16string> g_reports;
// Stores a copy of the text, so the record does not depend on how long the caller keeps its
// buffer.
void RecordReport(const char16_t* text) { g_reports.emplace_back(text); }

TEST(Converters, NullInputReportsAndGivesEmptyText) {
  g_reports.clear();
  SetConversionErrorHandler(&RecordReport);
  // The cast selects the pointer overload; the same name also accepts a string view, as the later
  // tests use it.
  EXPECT_EQ(utf16to8(static_cast<const char16_t*>(nullptr)), "");
  EXPECT_EQ(utf8to16(static_cast<const char*>(nullptr)), u"");
  EXPECT_EQ(cp1252to16(nullptr), u"");
  SetConversionErrorHandler(nullptr);
  EXPECT_EQ(utf16to8(static_cast<const char16_t*>(nullptr)), "");  // no handler: still no crash
  // Four null inputs were converted with a UTF-16 or byte converter, but the last came after the
  // handler was removed, so three reports are expected. ASSERT stops the test before the indexing
  // below could run past the end.
  ASSERT_EQ(g_reports.size(), 3u);
  EXPECT_EQ(g_reports[0], u"NULL string detected (utf16to8)");
  EXPECT_EQ(g_reports[1], u"NULL string detected (utf8to16)");
  EXPECT_EQ(g_reports[2], u"NULL string detected (cp1252to16)");
}

// Valid sequences decode by their payload bits: E2 82 AC gives 2000 + 80 + 2C = 20AC hex. Above
// FFFF a surrogate pair results. Each malformed sequence in the table gives a single U+FFFD, even
// the four bytes F4 90 80 80, and a following letter such as x survives.
TEST(Converters, Utf8ToUtf16) {
  const std::pair<std::string, std::u16string> cases[] = {
      {"plain", u"plain"},
      {"\xC3\xA9\xE2\x82\xAC", u"\u00E9\u20AC"},
      {"\xF0\x9F\x98\x80", std::u16string{0xD83D, 0xDE00}},      // surrogate pair
      {"\xF4\x8F\xBF\xBF", std::u16string{0xDBFF, 0xDFFF}},      // U+10FFFF
      {"a\xFFz", u"a\uFFFDz"},                                   // byte that never starts a sequence
      {"\x80", u"\uFFFD"},                                       // stray continuation byte
      {"\xC0\x80", u"\uFFFD"},                                   // overlong NUL
      {"\xED\xA0\x80", u"\uFFFD"},                               // encoded surrogate
      {"\xE2\x82", u"\uFFFD"},                                   // cut short at the end
      {"\xE2\x82x", u"\uFFFDx"},                                 // cut short before a letter
      {"\xF4\x90\x80\x80", u"\uFFFD"},                           // above U+10FFFF
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(utf8to16(std::string_view(in)), out) << in;
}

// In the last row the first high surrogate has no partner and becomes EF BF BD, while the second
// still pairs with DE00. The decoder must therefore not swallow the unit after a lone surrogate.
// The literal before "b" is split because b is a hex digit and would extend the \xBD escape.
TEST(Converters, Utf16ToUtf8) {
  const std::pair<std::u16string, std::string> cases[] = {
      {u"plain", "plain"},
      {u"\u00E9\u20AC", "\xC3\xA9\xE2\x82\xAC"},
      {std::u16string{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
      {std::u16string{u'a', 0xD83D}, "a\xEF\xBF\xBD"},            // lone high surrogate at the end
      {std::u16string{0xDE00, u'b'}, "\xEF\xBF\xBD" "b"},         // lone low surrogate
      {std::u16string{0xD83D, 0xD83D, 0xDE00}, "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(utf16to8(std::u16string_view(in)), out);
}

// Only 80 to 9F hex need a table; from A0 up the byte equals the code point. 81, 8D, 8F, 90 and 9D
// have no character assigned and pass through unchanged.
TEST(Converters, Cp1252ToUtf16) {
  const std::pair<std::string, std::u16string> cases[] = {
      {"A", u"A"},
      {"\x80", u"\u20AC"},   // euro sign
      {"\x81", u"\u0081"},   // unassigned: kept as the control value
      {"\x8D\x8F\x90\x9D", u"\u008D\u008F\u0090\u009D"},
      {"\x85\x96\x99", u"\u2026\u2013\u2122"},
      {"\x9F", u"\u0178"},
      {"\xA0\xE9\xFF", u"\u00A0\u00E9\u00FF"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(cp1252to16(in.c_str()), out) << in;
}

// A slash is added only when the text does not already end in one, so "a/b/" is not doubled, while
// empty text becomes "/".
TEST(Messages, ForwardSlashesEndWithOneSlash) {
  EXPECT_EQ(ToForwardSlashes(u"a\\b\\c"), u"a/b/c/");
  EXPECT_EQ(ToForwardSlashes(u"a/b/"), u"a/b/");
  EXPECT_EQ(ToForwardSlashes(u""), u"/");
}

}  // namespace

#include <fstream>

#include "LogTestSupport.h"
#include "MessageBox.h"

namespace {

std::vector<std::pair<std::u16string, long>> g_checkBoxes;
// Stands in for the message box: it records text and style and answers at once, so no test waits
// for a user.
int RecordCheckBox(const std::u16string& text, long style) {
  g_checkBoxes.emplace_back(text, style);
  return kIdCancel;
}

TEST(CheckFile, ReadableWritableMissingAndFolder) {
  logtest::TempFolder folder;
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // it is checked.
  std::ofstream(folder.path() / "ok.pdf") << "x";
  g_checkBoxes.clear();
  SetMessageBoxPresenter(&RecordCheckBox);
  EXPECT_TRUE(CheckFileReadable(folder.u16("ok.pdf").c_str()));
  EXPECT_TRUE(CheckFileWritable(folder.u16("ok.pdf").c_str()));
  // Success is silent; each failing check below adds exactly one box.
  EXPECT_TRUE(g_checkBoxes.empty());

  EXPECT_FALSE(CheckFileReadable(folder.u16("missing.pdf").c_str()));
  ASSERT_EQ(g_checkBoxes.size(), 1u);
  EXPECT_EQ(g_checkBoxes[0].first, u"No such file or directory");

  // A folder cannot be opened for appending.
  EXPECT_FALSE(CheckFileWritable(folder.u16().c_str()));
  // The presenter is removed before the next ASSERT, which may leave the test early.
  SetMessageBoxPresenter(nullptr);
  ASSERT_EQ(g_checkBoxes.size(), 2u);
  EXPECT_EQ(g_checkBoxes[1].first, u"Could not open file " + folder.u16() + u" for writing. Is a directory");
  EXPECT_EQ(g_checkBoxes[1].second, kMbOk | kMbIconExclamation);
}

}  // namespace
