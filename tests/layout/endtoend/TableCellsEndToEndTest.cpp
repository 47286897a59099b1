// Tables of pages that LibreOffice made from documents with known tables, read and laid out: the
// cells found (their text and their row and column) against the cells written.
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
    for (int i = 0; i < table->GetCellCount(); ++i) {
      CTableCell* c = table->GetCellAt(i);
      std::string text;
      for (const std::string& line : LineTexts(*c->GetDomain())) text += line + " ";
      text = Normalized(text);
      if (!text.empty()) found.emplace(firstTable, c->GetRow(), c->GetIndexInRow(), text);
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
  ASSERT_EQ(testsupport::Run("/usr/bin/python3 " TABLE_TEST_DIR "/make_table_pages.py " +
                                 testsupport::Quote(dir.string()),
                             &log),
            0)
      << log;
  // One LibreOffice call for every page.
  std::string pages;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().extension() == ".html") pages += " " + testsupport::Quote(entry.path().filename().string());
  const fs::path home = dir / "office";
  ASSERT_EQ(testsupport::Run("cd " + testsupport::Quote(dir.string()) + " && HOME=" + home.string() +
                                 " timeout 300 soffice --headless -env:UserInstallation=file://" + home.string() +
                                 "/profile --convert-to pdf:writer_pdf_Export" + pages,
                             &log),
            0)
      << log;

  std::map<std::string, std::set<Cell>> expected;
  std::map<std::string, bool> ruled;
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
    ruled[name] = kind == "ruled";
  }
  ASSERT_FALSE(expected.empty());

  Score scores[2];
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
    Score& s = scores[ruled[name] ? 0 : 1];
    s.found += found.size();
    s.expected += cells.size();
    for (const Cell& c : found) s.matched += cells.count(c);
    for (const Cell& c : cells)
      if (found.count(c) == 0)
        std::printf("%s: missing table %d row %d column %d \"%s\"\n", name.c_str(), std::get<0>(c), std::get<1>(c),
                    std::get<2>(c), std::get<3>(c).c_str());
    reader.SetDocument(nullptr);
  }
  std::printf("cell F1: ruled %.3f (%zu of %zu found, %zu expected), unruled %.3f (%zu of %zu, %zu)\n",
              scores[0].F1(), scores[0].matched, scores[0].found, scores[0].expected, scores[1].F1(),
              scores[1].matched, scores[1].found, scores[1].expected);
  EXPECT_GE(scores[0].F1(), 0.95);
  // Tables are found from their rules only: an unruled table stays text, so its score is printed
  // and not held to anything.
  EXPECT_EQ(scores[1].found, scores[1].matched);
}

}  // namespace
