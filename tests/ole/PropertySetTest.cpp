// Summary information as python3-olefile and our reader read it back.
#include <gtest/gtest.h>

#include "../support/OlefileDump.h"
#include "CompoundFileReader.h"
#include "FileTime.h"
#include "OleTestUtil.h"
#include "PropertySetReader.h"
#include "PropertySetWriter.h"

namespace {

std::string Utf8(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | c >> 6);
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xE0 | c >> 12);
      out += char(0x80 | (c >> 6 & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::vector<uint8_t> Summary(const std::u16string& title, const std::u16string& author) {
  ole::PropertySetWriter set(ole::kFmtidSummaryInformation);
  set.AddText(2, title);
  set.AddText(4, author);
  set.AddText(18, u"Vozivo");
  set.AddFileTime(12, ole::FileTimeFromUnix(1700000000));  // 2023-11-14 22:13:20
  set.AddInt32(14, 7);
  return set.Serialize();
}

}  // namespace

TEST(PropertySet, TextsReadBackInTheCodePageTheSetNames) {
  struct Case {
    std::u16string title;
    std::string codePage;  // as olefile prints it (a signed 16-bit value)
  } cases[] = {{u"Gr\u00FC\u00DFe \u20AC 100", "1252"}, {u"\u4E2D\u6587 and \u00E9", "-535"}};
  for (const Case& c : cases) {
    oletest::TempFolder folder;
    ASSERT_TRUE(oletest::WriteContainer(
        folder / "s.doc", {{ole::kSummaryInformationName, Summary(c.title, u"A. Writer")}}));
    testsupport::OlefileDump dump = testsupport::ReadWithOlefile((folder / "s.doc").string());
    ASSERT_TRUE(dump.ok) << dump.output;
    EXPECT_EQ(dump.meta["codepage"], c.codePage);
    EXPECT_EQ(dump.meta["title"], Utf8(c.title)) << dump.output;
    EXPECT_EQ(dump.meta["author"], "A. Writer");
    EXPECT_EQ(dump.meta["creating_application"], "Vozivo");
    EXPECT_EQ(dump.meta["num_pages"], "7");
    EXPECT_EQ(dump.meta["create_time"], "2023-11-14 22:13:20");

    ole::CompoundFileReader file;
    ASSERT_TRUE(file.Open(folder / "s.doc"));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(file.ReadStream(ole::kSummaryInformationName, &bytes));
    ole::PropertySetReader set;
    ASSERT_TRUE(set.Parse(bytes));
    EXPECT_TRUE(set.FormatId() == ole::kFmtidSummaryInformation);
    ASSERT_NE(set.Find(2), nullptr);
    EXPECT_TRUE(set.Find(2)->text == c.title);
    EXPECT_EQ(set.Find(14)->integer, 7);
  }
}

TEST(PropertySet, LongTextsAreCutAtACharacterBoundary) {
  // 600 two-byte characters and one three-byte one: UTF-8, over the 1,023-byte limit.
  std::u16string title = u"\u4E2D" + std::u16string(600, u'\u00E9');
  ole::PropertySetReader set;
  ASSERT_TRUE(set.Parse(Summary(title, u"x")));
  const std::u16string& back = set.Find(2)->text;
  EXPECT_EQ(back.size(), 1u + (ole::kMaxPropertyTextBytes - 3) / 2);
  EXPECT_EQ(back, title.substr(0, back.size()));
}

TEST(PropertySet, DamagedSetsAreRefused) {
  std::vector<uint8_t> good = Summary(u"title", u"author");
  ole::PropertySetReader set;
  ASSERT_TRUE(set.Parse(good));
  for (size_t cut : {0, 20, 47, 60, 100}) {
    std::vector<uint8_t> bytes(good.begin(), good.begin() + cut);
    EXPECT_FALSE(set.Parse(bytes)) << cut;
  }
  std::vector<uint8_t> bad = good;
  bad[48 + 8 + 8 * 2 + 4] = 0xF0;  // an offset far outside the section
  EXPECT_FALSE(set.Parse(bad));
}
