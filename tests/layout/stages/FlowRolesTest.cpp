// What each region of a page is to the running text a word processor sets region after region: a
// title over it, read first, or text under all the text read before it, set after it.
#include <gtest/gtest.h>

#include "LayoutKit.h"

namespace {

// A region with a line at its top and one at its foot.
PDFObjectDomain* AddRegion(TestPage& page, const PDFRect& rect, bool flowing) {
  PDFObjectDomain* d = page.Add(
      MakeDomain(rect, {MakeRun(u"top", rect.left, rect.top + 192), MakeRun(u"foot", rect.left, rect.bottom - 48)}));
  d->SetFlowing(flowing);
  return d;
}

TEST(FlowRoles, ATitleOverTheColumnsAndTextUnderThemAreRunningTextTheRestNothing) {
  struct Region {
    const char* name;
    PDFRect rect;  // lines of text at its top left and bottom left
    bool flowing, anchored, framed;
    FlowRole role;
  };
  // Two columns of running text side by side from 3000 to 6000.
  const Region regions[] = {
      {"left column", {1000, 3000, 5000, 6000}, true, false, false, FlowRole::kNone},
      {"right column", {6000, 3000, 10000, 6000}, true, false, false, FlowRole::kNone},
      {"title over them", {1000, 1500, 10000, 2000}, false, false, false, FlowRole::kTitle},
      {"text under them", {1000, 7000, 10000, 8000}, false, false, false, FlowRole::kUnderColumns},
      {"framed text under them", {1000, 9000, 10000, 9500}, false, false, true, FlowRole::kNone},
      {"box hung on a line", {1000, 10000, 10000, 10500}, false, true, false, FlowRole::kNone},
      {"box beside the columns", {10500, 4000, 11500, 4500}, false, false, false, FlowRole::kNone},
  };
  TestPage page(PDFOUT_RTF);
  std::vector<PDFObjectDomain*> domains;
  for (const Region& r : regions) {
    PDFObjectDomain* d = AddRegion(page, r.rect, r.flowing);
    d->SetAnchored(r.anchored);
    if (r.framed) d->SetFrame(true, 0, 20, false, -1, false, -1, 0, 0);
    domains.push_back(d);
  }
  page.Root().MarkFlowRoles();
  for (size_t i = 0; i < domains.size(); ++i) {
    SCOPED_TRACE(regions[i].name);
    EXPECT_EQ(domains[i]->GetFlowRole(), regions[i].role);
  }
}

// The merges may leave a region in an earlier slot than one a reader meets before it: the titles,
// and the regions under the columns, are read in their own order all the same.
TEST(FlowRoles, RegionsLeftOutOfOrderAreReadInOrder) {
  struct Region {
    const char* name;
    PDFRect rect;
    bool flowing;
    FlowRole role;
    int readAt;  // place among the page's regions once read in order
  };
  // Added in the page's order the merges left: each half of the title and the two regions under
  // the columns the wrong way round.
  const Region regions[] = {
      {"title's right half", {6000, 1500, 10000, 2000}, false, FlowRole::kTitle, 1},
      {"title's left half", {1000, 1500, 5000, 2000}, false, FlowRole::kTitle, 0},
      {"left column", {1000, 3000, 5000, 6000}, true, FlowRole::kNone, 2},
      {"right column", {6000, 3000, 10000, 6000}, true, FlowRole::kNone, 3},
      {"table's region under the text", {1000, 8500, 10000, 9500}, false, FlowRole::kUnderColumns, 5},
      {"text under the columns", {1000, 7000, 10000, 8000}, false, FlowRole::kUnderColumns, 4},
  };
  TestPage page(PDFOUT_RTF);
  std::vector<PDFObjectDomain*> domains;
  for (const Region& r : regions) {
    PDFObjectDomain* d = AddRegion(page, r.rect, r.flowing);
    domains.push_back(d);
  }
  page.Root().MarkFlowRoles();
  for (size_t i = 0; i < domains.size(); ++i) {
    SCOPED_TRACE(regions[i].name);
    EXPECT_EQ(domains[i]->GetFlowRole(), regions[i].role);
    EXPECT_EQ(page.Root().GetChild(regions[i].readAt), domains[i]);
  }
}

// A heading left at the foot of the longer column, over the first line of its section, ends that
// column when the line fills the column's measure and its sentence goes on at the top of the column
// beside: it is set right after that column, before the one beside. Text under both stays under
// them.
TEST(FlowRoles, TheEndOfTheLongerColumnUnderTheFootOfTheOtherIsReadWithIt) {
  // A character is 120 twips wide: 33 fill the left column's measure, 1000 to 5000.
  const std::u16string full = u"aaaaaaa bbbbbbb ccccccc ddddddd e";
  const struct {
    const char* what;
    std::u16string right;  // the right column's first line
    std::u16string foot;   // the region's last line
    int footSize;
    FlowRole role;
  } cases[] = {
      {"a sentence going on in the column beside", u"fffff ggg", full, 240, FlowRole::kColumnFoot},
      {"a sentence ended", u"fffff ggg", full + u".", 240, FlowRole::kUnderColumns},
      {"a short line (a footer)", u"fffff ggg", u"Page 1", 240, FlowRole::kUnderColumns},
      {"the column beside opens a sentence", u"Fffff ggg", full, 240, FlowRole::kUnderColumns},
      {"a heading alone, in larger type", u"fffff ggg", u"Heading over the table", 360,
       FlowRole::kUnderColumns},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestPage page(PDFOUT_RTF);
    PDFObjectDomain* left =
        page.Add(MakeDomain({1000, 3000, 5000, 6000}, {MakeRun(full, 1000, 3192), MakeRun(u"jjj kkk.", 1000, 5952)}));
    left->SetFlowing(true);
    PDFObjectDomain* right = page.Add(MakeDomain(
        {6000, 3000, 10000, 6300}, {MakeRun(c.right, 6000, 3192), MakeRun(u"hhhh iii.", 6000, 6252)}));
    right->SetFlowing(true);
    PDFObjectDomain* foot = page.Add(MakeDomain(
        {1000, 6500, 5000, 7100},
        {MakeRun(u"2 Heading", 1000, 6692), MakeRun(c.foot, 1000, 7052, RunOptions{c.footSize})}));
    page.Root().MarkFlowRoles();
    EXPECT_EQ(foot->GetFlowRole(), c.role);
    EXPECT_EQ(page.Root().GetChild(0), left);
    EXPECT_EQ(page.Root().GetChild(c.role == FlowRole::kColumnFoot ? 1 : 2), foot);
    EXPECT_EQ(page.Root().GetChild(c.role == FlowRole::kColumnFoot ? 2 : 1), right);
  }
}

}  // namespace
