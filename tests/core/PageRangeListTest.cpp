#include "PageRange.h"

#include <gtest/gtest.h>

TEST(PageRangeListParse, ValidTextsSortAndMergeOverlaps) {
  struct Case {
    const char16_t* text;
    std::vector<PageRange> ranges;
    const char16_t* formatted;
  } cases[] = {
      {u"1-3, 5", {{1, 3}, {5, 5}}, u"1-3, 5"},
      {u"5, 1-3", {{1, 3}, {5, 5}}, u"1-3, 5"},
      {u"1-5, 2-3", {{1, 5}}, u"1-5"},
      {u"1-3,3-5", {{1, 5}}, u"1-5"},
      {u"1-3,4-5", {{1, 3}, {4, 5}}, u"1-3, 4-5"},
      {u" 1 2 - 1 4 ", {{12, 14}}, u"12-14"},
      {u"7,7,7", {{7, 7}}, u"7"},
      {u"2147483647", {{2147483647, 2147483647}}, u"2147483647"},
  };
  for (const Case& c : cases) {
    PageRangeList list;
    ASSERT_TRUE(list.Parse(c.text));
    EXPECT_EQ(list.GetRanges(), c.ranges);
    EXPECT_EQ(list.Format(), c.formatted);
  }
}

TEST(PageRangeListParse, MalformedTextsLeaveAnEmptyList) {
  for (const char16_t* text : std::initializer_list<const char16_t*>{u"3-1", u"1-", u"-1", u",1", u"1,,2", u"1,", u"a", u"", u"   ", u"1-2-3", u"1;2",
                               u"１", u"0", u"0-3", u"2-0", u"2147483648", u"99999999999999999999999", nullptr}) {
    PageRangeList list;
    list.SetRange(1, 2);
    EXPECT_FALSE(list.Parse(text)) << (text ? std::string(text, text + std::char_traits<char16_t>::length(text)) : "null");
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.Format(), u"");
  }
}

TEST(PageRangeListEdit, RemoveAddContainsSet) {
  PageRangeList list;
  ASSERT_TRUE(list.Parse(u"1-7"));
  list.RemovePage(4);
  EXPECT_EQ(list.Format(), u"1-3, 5-7");
  list.RemovePage(9);
  list.RemovePage(1);
  list.RemovePage(7);
  EXPECT_EQ(list.Format(), u"2-3, 5-6");
  list.SetRange(5, 5);
  list.RemovePage(5);
  EXPECT_EQ(list.GetCount(), 0);

  list.AddPage(6);
  EXPECT_EQ(list.Format(), u"6");
  ASSERT_TRUE(list.Parse(u"1-3"));
  list.AddPage(4);
  EXPECT_EQ(list.Format(), u"1-3, 4");  // touching ranges stay apart
  list.AddPage(2);
  list.AddPage(0);
  EXPECT_EQ(list.Format(), u"1-3, 4");
  EXPECT_TRUE(list.Contains(4));
  EXPECT_FALSE(list.Contains(5));
  EXPECT_FALSE(list.Contains(0));

  list.SetRange(9, 2);  // stored as given
  EXPECT_EQ(list.GetRanges(), (std::vector<PageRange>{{9, 2}}));
  EXPECT_TRUE(ComparePageRangeFirst({1, 9}, {2, 2}));
  EXPECT_FALSE(ComparePageRangeFirst({2, 2}, {2, 9}));
}
