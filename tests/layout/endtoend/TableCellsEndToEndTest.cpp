// Tables of pages that LibreOffice made from documents with known tables, read and laid out: the
// cells found (their text and their row and column) against the cells written. Pages come from HTML
// (ruled and unruled tables) and from flat ODT (tables with some of their rules, merged cells, a table
// beside text, tables in and across text columns).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "DocumentContext.h"
#include "LayoutKit.h"
#include "PDFTable.h"
#include "PageFonts.h"
#include "PageMargins.h"
#include "PDDoc.h"
#include "PageReader.h"
#include "PdfFixtures.h"
#include "ShellCommand.h"

namespace {

namespace fs = std::filesystem;

using Cell = std::tuple<int, int, int, std::string>;  // table, row, column, text

std::string Normalized(const std::string& text) {
  std::istringstream words(text);
  std::string word, out;
  while (words >> word) out += (out.empty() ? "" : " ") + word;
  return out;
}

// The page's tables from top to bottom, wherever they sit in the tree.
void CollectTables(PDFObjectDomain& domain, std::vector<PDFTable*>& out) {
  for (int i = 0; i < domain.GetChildCount(); ++i) {
    PDFObject* o = domain.GetChild(i);
    if (o == nullptr || o->IsDeleted()) continue;
    if (o->GetType() == PDFOBJ_TABLE) out.push_back(static_cast<PDFTable*>(o));
    else if (o->GetType() == PDFOBJ_DOMAIN) CollectTables(*static_cast<PDFObjectDomain*>(o), out);
  }
}

// The cells of the page's tables, numbered on from firstTable; firstTable moves past them.
void AddFoundCells(PDFObjectDomain& root, int& firstTable, std::set<Cell>& found) {
  std::vector<PDFTable*> tables;
  CollectTables(root, tables);
  std::stable_sort(tables.begin(), tables.end(), [](PDFTable* a, PDFTable* b) {
    int32_t l, ta, r, bo, tb;
    a->GetCellsBounds(&l, &ta, &r, &bo);
    b->GetCellsBounds(&l, &tb, &r, &bo);
    return ta < tb;
  });
  for (PDFTable* table : tables) {
    // A table resolved onto a regular grid numbers its cells by grid column, so a cell right of a
    // merged one keeps its column.
    bool gridded = false;
    for (int i = 0; i < table->GetCellCount(); ++i)
      gridded = gridded || table->GetCellAt(i)->GetGridColumn() > 0 || table->GetCellAt(i)->GetGridRow() > 0;
    for (int i = 0; i < table->GetCellCount(); ++i) {
      CTableCell* c = table->GetCellAt(i);
      std::string text;
      for (const std::string& line : LineTexts(*c->GetDomain())) text += line + " ";
      text = Normalized(text);
      if (!text.empty())
        found.emplace(firstTable, gridded ? c->GetGridRow() : c->GetRow(),
                      gridded ? c->GetGridColumn() : c->GetIndexInRow(), text);
    }
    ++firstTable;
  }
}

struct Score {
  size_t matched = 0, found = 0, expected = 0;
  double F1() const { return found + expected == 0 ? 0 : 2.0 * matched / static_cast<double>(found + expected); }
};

TEST(TableCellsEndToEnd, LibreOfficeTables) {
  fixtures::TempFolder folder;
  const fs::path dir = folder.path();
  std::string log;
  for (const char* maker : {"/make_table_pages.py ", "/make_odt_table_pages.py "})
    ASSERT_EQ(testsupport::Run(std::string("/usr/bin/python3 " TABLE_TEST_DIR) + maker + testsupport::Quote(dir.string()),
                               &log),
              0)
        << log;
  ASSERT_EQ(testsupport::ConvertToPdfWithLibreOffice(dir, {".html", ".fodt"}, &log), 0) << log;

  std::map<std::string, std::set<Cell>> expected;
  std::map<std::string, std::string> kinds;
  std::ifstream truth(dir / "truth.tsv");
  for (std::string line; std::getline(truth, line);) {
    std::istringstream fields(line);
    std::string name, kind, t, r, c, text;
    std::getline(fields, name, '\t');
    std::getline(fields, kind, '\t');
    std::getline(fields, t, '\t');
    std::getline(fields, r, '\t');
    std::getline(fields, c, '\t');
    std::getline(fields, text);
    expected[name].emplace(std::stoi(t), std::stoi(r), std::stoi(c), Normalized(text));
    kinds[name] = kind;
  }
  ASSERT_FALSE(expected.empty());

  // Per kind of table: ruled (every rule drawn), grid (rules between cells, no outer frame), narrow
  // (as grid, but only two rules between columns: the frame is not completed), open (too few rules
  // to close a cell), unruled.
  std::map<std::string, Score> scores;
  for (const auto& [name, cells] : expected) {
    testsupport::OpenDocument doc((dir / (name + ".pdf")).string());
    ASSERT_NE(doc.get(), nullptr) << name;
    DocumentContext context;
    context.Options().outputType = PDFOUT_DOC;
    PageReader reader(&context);
    reader.SetDocument(doc.get());
    // LibreOffice may start a table on a page of its own.
    std::set<Cell> found;
    int tables = 0;
    for (int page = 0; page < PDDocGetNumPages(doc.get()); ++page) {
      PageMargins defaults{1440, 1440, 1440, 1440}, margins{};
      int width = 0, height = 0;
      ASSERT_TRUE(reader.ReadPage(page, &width, &height, &defaults, &margins)) << name << " page " << page;
      AddFoundCells(reader.RootDomain(), tables, found);
    }
    Score page;
    page.found = found.size();
    page.expected = cells.size();
    for (const Cell& c : found) page.matched += cells.count(c);
    for (const Cell& c : cells)
      if (found.count(c) == 0)
        std::printf("%s: missing table %d row %d column %d \"%s\"\n", name.c_str(), std::get<0>(c), std::get<1>(c),
                    std::get<2>(c), std::get<3>(c).c_str());
    for (const Cell& c : found)
      if (cells.count(c) == 0)
        std::printf("%s: wrong table %d row %d column %d \"%s\"\n", name.c_str(), std::get<0>(c), std::get<1>(c),
                    std::get<2>(c), std::get<3>(c).c_str());
    std::printf("%-22s %-8s cell F1 %.3f (%zu of %zu found, %zu expected)\n", name.c_str(), kinds[name].c_str(),
                page.F1(), page.matched, page.found, page.expected);
    Score& s = scores[kinds[name]];
    s.found += page.found;
    s.expected += page.expected;
    s.matched += page.matched;
    reader.SetDocument(nullptr);
  }
  for (const auto& [kind, s] : scores)
    std::printf("cell F1 %-8s %.3f (%zu of %zu found, %zu expected)\n", kind.c_str(), s.F1(), s.matched, s.found,
                s.expected);
  EXPECT_GE(scores["ruled"].F1(), 0.95);
  EXPECT_GE(scores["grid"].F1(), 0.95);
  // Only the middle column of a narrow table closes into cells: the score is printed.
  // Tables are found from their rules only: a table without rules, or with too few of them to close a
  // cell, stays text, so its score is printed and not held to anything but that nothing found is wrong.
  for (const char* kind : {"open", "unruled"}) EXPECT_EQ(scores[kind].found, scores[kind].matched) << kind;
}

}  // namespace
