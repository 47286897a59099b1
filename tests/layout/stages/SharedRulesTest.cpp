// The rules of a page shared by the underline stage of every text region: the same underlines,
// strike-throughs and rules left as each region building the page's rules for itself.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ChainWalk.h"
#include "LayoutKit.h"
#include "SharedRulePieces.h"

namespace {

// What one page holds: regions of words in a grid, and rules drawn by the page (or, for some,
// inside a region) under, through, beside and across the words, as producers draw them.
struct Word {
  int region;
  int x, baseline;
  std::u16string text;
};

struct Rule {
  int region;  // -1: drawn by the page
  int x, y, w, h;
  int32_t colour;
  bool line;  // a stroked line rather than a filled bar
};

struct Layout {
  std::vector<PDFRect> regions;
  std::vector<Word> words;
  std::vector<Rule> rules;
};

Layout RandomLayout(unsigned seed) {
  std::mt19937 random(seed);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  Layout page;
  const int columns = 1 + pick(3), rows = 2 + pick(4);
  const int cellW = 11000 / columns, cellH = 14000 / rows;
  const std::u16string texts[] = {u"one", u"two", u"three", u"form", u"field", u"amount"};
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const int region = static_cast<int>(page.regions.size());
      const int left = 600 + c * cellW, top = 600 + r * cellH;
      page.regions.push_back(PDFRect{left, top, left + cellW - 400, top + cellH - 400});
      for (int line = 0, baseline = top + 300; line < 4 && baseline < top + cellH - 500; ++line, baseline += 320) {
        int x = left + 60;
        for (int k = 0; k < 3; ++k) {
          const std::u16string& t = texts[pick(6)];
          page.words.push_back({region, x, baseline, t});
          x += RunWidth(t) + RunWidth(u" ");
        }
      }
    }
  }
  // Some words printed twice, in their region and the next: both regions reach their rules.
  const size_t count = page.words.size();
  for (size_t i = 0; i < count; ++i) {
    const Word w = page.words[i];
    if (w.region + 1 < static_cast<int>(page.regions.size()) && pick(6) == 0) page.words.push_back({w.region + 1, w.x, w.baseline, w.text});
  }
  for (const Word& w : page.words) {
    const int width = RunWidth(w.text);
    const int owner = pick(5) == 0 ? w.region : -1;
    switch (pick(9)) {
      case 0:  // underline
        page.rules.push_back({owner, w.x, w.baseline + 12, width, 10, 0, false});
        break;
      case 1:  // strike-through
        page.rules.push_back({owner, w.x, w.baseline - 70, width, 10, 0, false});
        break;
      case 2:  // an underline of another colour: a rule
        page.rules.push_back({owner, w.x, w.baseline + 12, width, 10, 0xFF, false});
        break;
      case 3: {  // an underline drawn in two or three touching pieces
        const int parts = 2 + pick(2);
        for (int i = 0; i < parts; ++i)
          page.rules.push_back({owner, w.x + i * width / parts, w.baseline + 12, width / parts + (i + 1 == parts ? width % parts : 0), 10, 0, false});
        break;
      }
      case 4:  // a double underline: two strips one on the other
        page.rules.push_back({owner, w.x, w.baseline + 12, width, 10, 0, false});
        page.rules.push_back({owner, w.x, w.baseline + 22, width, 10, 0, false});
        break;
      case 5:  // a stroked underline
        page.rules.push_back({owner, w.x, w.baseline + 20, width, 0, 0, true});
        break;
      case 6:  // a rule a little longer than the word, or shifted
        page.rules.push_back({owner, w.x - pick(60), w.baseline + 12, width + pick(120), 10, 0, false});
        break;
      default:
        break;
    }
  }
  // Rules across the page and the regions (table rules), which no word takes.
  for (int i = 0; i < 6; ++i) page.rules.push_back({-1, 300, 600 + pick(14000), 11600, 10 + pick(20), 0, pick(2) == 0});
  return page;
}

// The page laid into a root with its regions, and each region's runs chained as the text merge
// chains them, with the rules turned into underlines either with the page's rules shared or
// with every region building them for itself.
std::string RunsAndRulesAfterMerge(const Layout& layout, bool shared) {
  TestPage page;
  std::vector<PDFObjectDomain*> regions;
  for (const PDFRect& r : layout.regions) {
    PDFObjectDomain* d = MakeDomain(r, {});
    d->SetDocument(&page.Context());
    d->SetRootDomain(&page.Root());
    regions.push_back(d);
  }
  // The rules are drawn between the words, so that drawing order mixes them; every third bar of
  // the page's joins the page's bar before it in one path of several rectangles, as some
  // producers draw them.
  size_t next = 0;
  PDFShape* lastBar = nullptr;
  auto draw = [&](const Rule& rule) {
    if (rule.line) {
      PDFShape* s = MakeLine(rule.x, rule.y, rule.x + rule.w, rule.y, rule.colour, 635 * 10);
      if (rule.region < 0) page.Add(s);
      else regions[static_cast<size_t>(rule.region)]->AddChild(s);
      return;
    }
    std::unique_ptr<PDFShape> s(MakeRect(rule.x, rule.y, rule.w, rule.h, rule.colour));
    if (rule.region >= 0) {
      regions[static_cast<size_t>(rule.region)]->AddChild(s.release());
    } else if (lastBar != nullptr && next % 3 == 0 && lastBar->GetFillColor() == rule.colour) {
      int n = 0;
      lastBar->AddSegment(*s->GetSegments(&n), true);
    } else {
      lastBar = page.Add(s.release());
    }
  };
  for (const Word& w : layout.words) {
    regions[static_cast<size_t>(w.region)]->AddChild(MakeRun(w.text, w.x, w.baseline));
    for (int k = 0; k < 2 && next < layout.rules.size(); ++k, ++next) draw(layout.rules[next]);
  }
  for (; next < layout.rules.size(); ++next) draw(layout.rules[next]);
  for (PDFObjectDomain* d : regions) page.Add(d);
  page.Prepare();
  page.Root().SetParentLinks();
  {
    std::unique_ptr<SharedRulesScope> sharing(shared ? new SharedRulesScope(&page.Root()) : nullptr);
    for (PDFObjectDomain* d : regions) {
      d->SortByOrderNumber();
      d->BuildRunChains(false);
    }
  }
  EXPECT_EQ(CheckDomainTree(&page.Root(), true), "");
  return DumpTree(page.Root());
}

TEST(SharedRules, RegionsTakeTheSameUnderlinesAsWhenEachBuildsThePageRules) {
  int underlined = 0, struck = 0;
  for (unsigned seed = 1; seed <= 40; ++seed) {
    const Layout layout = RandomLayout(seed);
    const std::string alone = RunsAndRulesAfterMerge(layout, false);
    const std::string shared = RunsAndRulesAfterMerge(layout, true);
    EXPECT_EQ(shared, alone) << "seed " << seed;
    for (size_t at = alone.find("[U"); at != std::string::npos; at = alone.find("[U", at + 1)) ++underlined;
    for (size_t at = alone.find("K]"); at != std::string::npos; at = alone.find("K]", at + 1)) ++struck;
  }
  // The pages hold enough of each kind for the comparison to mean something.
  EXPECT_GT(underlined, 100);
  EXPECT_GT(struck, 30);
}

// A rule one region took is gone for the next, and the shared rules leave the page's other
// shapes as they were.
TEST(SharedRules, ARuleTakenByOneRegionIsNotTakenAgain) {
  for (bool shared : {false, true}) {
    TestPage page;
    PDFTextRun* a = MakeRun(u"Hello", 1000, 2000);
    PDFTextRun* b = MakeRun(u"Hello", 1000, 2000);
    PDFObjectDomain* first = MakeDomain({900, 1500, 4000, 2200}, {a});
    PDFObjectDomain* second = MakeDomain({900, 1500, 4000, 2200}, {b});
    for (PDFObjectDomain* d : {first, second}) {
      d->SetDocument(&page.Context());
      d->SetRootDomain(&page.Root());
    }
    page.Add(MakeRect(1000, 2010, RunWidth(u"Hello"), 10, 0));
    page.Add(MakeRect(500, 9000, 9000, 10, 0));
    page.Add({first, second});
    page.Prepare();
    page.Root().SetParentLinks();
    std::unique_ptr<SharedRulesScope> sharing(shared ? new SharedRulesScope(&page.Root()) : nullptr);
    first->ConvertRulesToUnderlines(false);
    second->ConvertRulesToUnderlines(false);
    EXPECT_EQ(a->underline, 1) << shared;
    EXPECT_EQ(b->underline, 0) << shared;
    EXPECT_EQ(page.Root().CountShapes(), 1) << shared << "\n" << DumpTree(page.Root());
  }
}

}  // namespace
