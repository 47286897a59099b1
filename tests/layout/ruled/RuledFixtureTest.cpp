// The detector on rules read from PDFs that LibreOffice and reportlab made from documents with
// known tables (tests/data/layout/ruled, made by tools/ruledfixtures/make_fixtures.py): every
// table the document holds is found with its rows, columns and merged cells, and no other.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

#include "RuleSets.h"
#include "RuledTableDetector.h"

using namespace ruledtest;

namespace {

using Span = std::tuple<int, int, int, int>;

struct ExpectedTable {
  int rows = 0;
  int columns = 0;
  std::vector<Span> spans;
};

struct Fixture {
  std::string name;
  int32_t width = 0;
  int32_t height = 0;
  RuleList rules;
  std::vector<ExpectedTable> tables;
};

Fixture Read(const std::filesystem::path& path) {
  Fixture f;
  f.name = path.stem().string();
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    if (kind == "page") {
      words >> f.width >> f.height;
    } else if (kind == "rule") {
      RuledSegment r;
      words >> r.top >> r.left >> r.right >> r.bottom >> r.R >> r.G >> r.B;
      r.sources = {int32_t(f.rules.size())};
      f.rules.push_back(r);
    } else if (kind == "table") {
      ExpectedTable t;
      words >> t.rows >> t.columns;
      std::string span;
      int r, c, rs, cs;
      while (words >> span >> r >> c >> rs >> cs) t.spans.push_back({r, c, rs, cs});
      f.tables.push_back(t);
    }
  }
  return f;
}

// What a table builder reads from a result: the regular grid when there are spans.
ExpectedTable Found(const RuledTableDesc& d) {
  const ResolvedGrid& g = d.hasRegularGrid ? *d.regularGrid : *d.grid;
  ExpectedTable t;
  t.rows = int(g.rows.size());
  for (const TableGridRow& row : g.rows) {
    t.columns = std::max(t.columns, int(row.cells.size()));
    for (const TableGridCell& c : row.cells) {
      if (c.rowSpan > 1 || c.columnSpan > 1) t.spans.push_back({c.gridRow, c.gridColumn, c.rowSpan, c.columnSpan});
    }
  }
  return t;
}

std::string Show(const ExpectedTable& t) {
  std::string out = std::to_string(t.rows) + " x " + std::to_string(t.columns);
  for (const auto& [r, c, rs, cs] : t.spans) {
    out += ", " + std::to_string(rs) + "x" + std::to_string(cs) + " at " + std::to_string(r) + "," + std::to_string(c);
  }
  return out;
}

}  // namespace

TEST(RuledFixtures, TablesOfDocumentsMadeByOtherPrograms) {
  std::vector<std::filesystem::path> paths;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(VOZIVO_TEST_DATA) + "/layout/ruled")) {
    if (entry.path().extension() == ".rules") paths.push_back(entry.path());
  }
  std::sort(paths.begin(), paths.end());
  ASSERT_GE(paths.size(), 10u);
  for (const std::filesystem::path& path : paths) {
    const Fixture f = Read(path);
    RuledTableDetector d;
    const bool found = d.Detect(f.rules, f.width, f.height, 1.0, nullptr);
    EXPECT_EQ(found, !f.tables.empty()) << f.name;
    std::vector<std::string> got, expected;
    for (const RuledTableDesc& t : d.GetTables()) {
      if (t.kind == kRuledTableBuilt) got.push_back(Show(Found(t)));
    }
    for (const ExpectedTable& t : f.tables) expected.push_back(Show(t));
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected) << f.name;
  }
}
