// Table detection on pages of scattered bars, corners and grids: it must end, keep the domain tree
// sound and lose no text.
#include <gtest/gtest.h>

#include <random>

#include "ChainWalk.h"
#include "LayoutKit.h"
#include "PDFTable.h"
#include "PageMargins.h"
#include "PageReaderHooks.h"

namespace {

// Characters of text other than spaces on the page, cells included (line building adds spaces).
int TextCharacters(PDFObjectDomain& domain) {
  int n = 0;
  for (int i = 0; i < domain.GetChildCount(); ++i) {
    PDFObject* o = domain.GetChild(i);
    if (o == nullptr || o->IsDeleted()) continue;
    if (o->GetType() == PDFOBJ_TEXTRUN)
      for (char16_t c : static_cast<PDFTextRun*>(o)->text) n += c != u' ';
    if (IsDomainObject(o)) n += TextCharacters(*static_cast<PDFObjectDomain*>(o));
    if (o->GetType() == PDFOBJ_TABLE) {
      auto* t = static_cast<PDFTable*>(o);
      for (int c = 0; c < t->GetCellCount(); ++c) n += TextCharacters(*t->GetCellAt(c)->GetDomain());
    }
  }
  return n;
}

void AddScatter(TestPage& page, std::mt19937& random, int pieces) {
  std::uniform_int_distribution<int> x(1000, 11000), y(1000, 14000), size(1, 3000), kind(0, 5);
  for (int i = 0; i < pieces; ++i) {
    const int px = x(random), py = y(random);
    switch (kind(random)) {
      case 0: page.Add(MakeRect(px, py, size(random), 10, 0)); break;                 // horizontal bar
      case 1: page.Add(MakeRect(px, py, 10, size(random), 0)); break;                 // vertical bar
      case 2: page.Add(MakeRect(px, py, 10, 10, 0)); break;                           // corner
      case 3: page.Add(MakeRect(px, py, 10, 10, 0)), page.Add(MakeRect(px, py, 10, 10, 0)); break;  // pair
      case 4: page.Add(MakeRun(u"cell text", px, py)); break;
      default: {  // a small grid, on the scatter's own lines
        const int rows = 1 + size(random) % 4, columns = 1 + size(random) % 4;
        for (int r = 0; r <= rows; ++r) page.Add(MakeRect(px, py + r * 400, columns * 900 + 10, 10, 0));
        for (int c = 0; c <= columns; ++c) page.Add(MakeRect(px + c * 900, py, 10, rows * 400 + 10, 0));
        for (int r = 0; r < rows; ++r)
          for (int c = 0; c < columns; ++c) page.Add(MakeRun(u"abc", px + c * 900 + 50, py + r * 400 + 300));
      }
    }
  }
}

TEST(TableRobustness, ScatteredRulesAndGrids) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::mt19937 random(seed);
    TestPage page(seed % 4 == 0 ? PDFOUT_XLS : PDFOUT_DOC);
    AddScatter(page, random, 10 + static_cast<int>(seed) * 3);
    page.Prepare();
    const int before = TextCharacters(page.Root());
    page.Root().SetOptions(true, true);
    page.Root().DetectTablesAndTextBoxes();
    EXPECT_EQ(CheckDomainTree(&page.Root(), false), "") << "seed " << seed;
    // Spreadsheets drop only objects that lie in a table but in no cell, and text lands in cells.
    EXPECT_EQ(TextCharacters(page.Root()), before) << "seed " << seed;
  }
}

TEST(TableRobustness, PipelineOverScatteredRules) {
  for (unsigned seed = 100; seed < 110; ++seed) {
    std::mt19937 random(seed);
    TestPage page;
    AddScatter(page, random, 60);
    PageReaderHooks hooks;
    PageMargins margins{1440, 1440, 1440, 1440};
    ASSERT_TRUE(RunLayoutPipeline(PageOf(page), hooks, &margins));
    EXPECT_EQ(CheckDomainTree(&page.Root(), false), "") << "seed " << seed;
  }
}

}  // namespace
