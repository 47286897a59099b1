// Reading order and paragraph shape on everyday pages that LibreOffice, reportlab, Ghostscript and
// cairo make: tables between paragraphs, in columns and under them, full-width text between column
// parts, pages in several Office fonts, turned side headings and header cells, centred and
// right-aligned paragraphs, Chinese and Japanese paragraphs, sub- and superscripts, paragraphs
// followed by pictures; columns of unequal length, tables ruled across only, boxes floated beside a
// paragraph, one-line and indented paragraphs. Every output, read back by a program we did not write,
// gives the source's text with its paragraphs in the source's order; the HTML file too, read in the
// order it gives its lines and cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "PDFDocument.h"
#include "PdfFixtures.h"
#include "ShellCommand.h"
#include "TextEncoding.h"

namespace {

std::u16string U(const std::string& s) { return win::Utf8ToUtf16(s); }

const std::string kData = VOZIVO_TEST_DATA "/export/order";

// LibreOffice's PDFs, committed with the sources and the script that made them.
const char* const kLibreOfficePdfs[] = {"lo-table-between", "lo-shaded-header", "lo-two-tables", "lo-table-columns",
                                        "lo-fullwidth",     "lo-office-fonts",  "lo-aligned",    "lo-cjk",
                                        "lo-scripts",       "lo-turned",        "html-table",    "lo-pictures",
                                        "lo-picture-anchored", "html-picture"};

// Pages whose paragraphs the RTF gives back one for one: centred and right-aligned paragraphs of
// several lines, Chinese and Japanese paragraphs, lines with sub- and superscripts, headings and
// paragraphs in several Office fonts, full-width text between column parts.
const std::set<std::string> kParagraphPages = {"lo-aligned",      "lo-cjk",       "lo-scripts",         "rl-aligned",
                                               "rl-scripts",      "ps-aligned",   "lo-office-fonts",    "lo-fullwidth",
                                               "cairo-lo-fullwidth"};

struct Scores {
  std::map<std::string, double> of;  // "name output measure" -> score
  double Get(const std::string& name, const std::string& output, const std::string& measure) const {
    auto it = of.find(name + " " + output + " " + measure);
    return it == of.end() ? -1 : it->second;
  }
};

// Writes the test-time PDFs and copies the committed ones into folder; the names of all.
std::vector<std::string> MakeDocuments(const fixtures::TempFolder& folder) {
  std::string made;
  EXPECT_EQ(testsupport::Run("/usr/bin/python3 " EXPORT_TEST_DIR "/make_order_pdfs.py " +
                                 testsupport::Quote(folder.path()) + " " + testsupport::Quote(kData),
                             &made),
            0)
      << made;
  std::vector<std::string> names;
  std::istringstream list(made);
  for (std::string name; list >> name;) names.push_back(name);
  for (const char* name : kLibreOfficePdfs) {
    for (const char* ext : {".pdf", ".words", ".turned", ".cells"}) {
      const std::string from = kData + "/" + name + ext;
      if (std::filesystem::exists(from)) std::filesystem::copy_file(from, folder / (std::string(name) + ext));
    }
    names.push_back(name);
  }
  return names;
}

// Converts dir/name.pdf into the outputs asked for: "txt", "html", "epub", "mobi", "rtf", "doc", "xls".
void Convert(const fixtures::TempFolder& dir, const std::string& name, const std::set<std::string>& outputs) {
  SCOPED_TRACE(name);
  PDFDocument doc;
  ASSERT_TRUE(doc.Open(U(dir / (name + ".pdf")).c_str(), nullptr));
  const PageRange pages{1, doc.GetPageCount()};
  auto out = [&](const char* suffix) { return U(dir / (name + suffix)); };
  const std::pair<const char*, std::function<bool()>> conversions[] = {
      {"txt", [&] { return doc.ConvertToText(out(".txt").c_str(), 1, &pages); }},
      {"html", [&] { return doc.ConvertToHtml(out(".html").c_str(), 1, &pages, 0, false); }},
      {"epub", [&] { return doc.ConvertToEpub(out(".epub").c_str(), 1, &pages); }},
      {"mobi", [&] { return doc.ConvertToMobi(out(".mobi").c_str(), 1, &pages); }},
      {"rtf", [&] { return doc.ConvertToRtf(out("-rtf.rtf").c_str(), 1, &pages); }},
      {"doc", [&] { return doc.ConvertToDoc(out("-doc.doc").c_str(), 1, &pages); }},
      {"xls", [&] { return doc.ConvertToXls(out(".xls").c_str(), 1, &pages); }}};
  for (const auto& [output, convert] : conversions) {
    if (outputs.count(output) != 0) {
      EXPECT_TRUE(convert()) << output << ": " << doc.GetLastError();
    }
  }
}

// The scores order_scores.py gives the outputs of the named documents in dir.
Scores ScoreOutputs(const fixtures::TempFolder& dir, const std::vector<std::string>& names, std::string* text) {
  std::string all;
  for (const std::string& name : names) all += " " + name;
  EXPECT_EQ(testsupport::Run("/usr/bin/python3 " EXPORT_TEST_DIR "/order_scores.py " + testsupport::Quote(dir.path()) + all,
                             text),
            0)
      << *text;
  Scores scores;
  std::istringstream in(*text);
  std::string name, output, measure;
  double score = 0;
  while (in >> name >> output >> measure >> score) scores.of[name + " " + output + " " + measure] = score;
  return scores;
}

TEST(ReadingOrder, EveryOutputGivesTheSourcesParagraphsInTheirOrder) {
  fixtures::TempFolder dir;
  const std::vector<std::string> names = MakeDocuments(dir);
  ASSERT_EQ(names.size(), 13u + std::size(kLibreOfficePdfs));
  for (const std::string& name : names) {
    std::set<std::string> outputs = {"txt", "html", "epub", "mobi", "rtf", "doc"};
    if (std::filesystem::exists(dir / (name + ".cells"))) outputs.insert("xls");
    Convert(dir, name, outputs);
  }
  // One LibreOffice call reads every RTF and Word file.
  std::string log;
  ASSERT_EQ(testsupport::ConvertWithLibreOffice(dir.path(), "odt", {".rtf", ".doc"}, &log), 0) << log;
  std::string text;
  const Scores scores = ScoreOutputs(dir, names, &text);

  for (const std::string& n : names) {
    SCOPED_TRACE(n);
    const bool turned = std::filesystem::exists(dir / (n + ".turned"));
    for (const std::string out : {"txt", "html", "epub", "mobi", "rtf", "doc"}) {
      // HTML places only upright lines: turned words are not in it, the rest is in order.
      if (out != "html" || !turned) {
        EXPECT_EQ(scores.Get(n, out, "found"), 1.0) << out;
        EXPECT_GE(scores.Get(n, out, "chars"), 0.98) << out;
      }
      EXPECT_GE(scores.Get(n, out, "tau"), 0.98) << out;
    }
    if (kParagraphPages.count(n) != 0) {
      EXPECT_GE(scores.Get(n, "rtf", "paras"), 0.95);
    }
    // The book's markup nests as HTML allows: HTML parsers keep every word and element where it stands.
    for (const char* measure : {"lxml", "html5lib", "nesting"})
      EXPECT_EQ(scores.Get(n, "mobi", measure), 1.0) << measure;
    // Turned side headings and header cells come out as whole words.
    if (turned) {
      EXPECT_EQ(scores.Get(n, "txt", "turned"), 1.0);
    }
    // A table whose header cells are turned is a table, those words in its cells: a real table in
    // what LibreOffice reads of the RTF and Word files, table cells in the books and the worksheet.
    if (std::filesystem::exists(dir / (n + ".cells"))) {
      for (const char* out : {"rtf", "doc"}) EXPECT_GE(scores.Get(n, out, "tables"), 1.0) << out;
      for (const char* out : {"rtf", "doc", "epub", "mobi", "xls"})
        EXPECT_EQ(scores.Get(n, out, "cells"), 1.0) << out;
    }
  }
  RecordProperty("scores", text);
  std::cout << text;
}

// Pages whose reading order or paragraphs are easy to get wrong, made by LibreOffice (committed) and by
// reportlab: columns ending at different heights or parted by a narrow gutter, tables ruled across
// only with a wide gap inside their rows, boxes floated beside a paragraph's lines, tables side by
// side in two columns, one-line Chinese and Japanese paragraphs between Latin ones, paragraphs with
// every kind of indent; tables of three to six columns ruled as reports rule them (a shaded header
// between two rules, a rule under the last row), their figures flush right and a few cells empty;
// one-line Chinese, Japanese and Korean paragraphs of one length, each ending with a full stop; report
// pages whose table of words and flush-right figures (three to five columns, ruled as reports rule
// them, unruled, or ruled under every row) stands under its heading right under a section in two or
// three columns, or under full-width paragraphs after it; a price list without leaders in the two
// columns of the contents over it.
const char* const kLayoutPatterns[] = {"columns-uneven",         "columns-three",         "hrules-table",
                                       "partial-rules",          "float-box",             "column-tables",
                                       "cjk-lines",              "indents",               "report-tables",
                                       "cjk-stops",              "columns-report",        "columns-report-between",
                                       "columns-report-bare",    "columns-report-ruled",  "columns-report-three"};

// Two justified columns 20 pt apart in type leaded so loosely that the page's map cuts them line by
// line and word by word (reportlab, in Times and in Helvetica, and cairo's copy without spaces): the
// gutter parts the columns, which are read one after the other.
const char* const kGutterPages[] = {"rl-columns-gutter", "rl-columns-gutter-sans", "cairo-rl-columns-gutter"};

// A contents and a price list in the same two columns, the list without leaders: each name flush left,
// its price flush right at the column's edge (reportlab, in Helvetica, and in Times with a rule in a
// narrower gutter, and in Times, set close under a heading that runs across the gutter, whose rows
// the page's map leaves in one region with the heading). The list is read column by column, as the
// contents over it is. The book leaves out the contents' leader dots, so only its order is scored.
const char* const kPriceListPages[] = {"rl-price-list", "rl-price-list-rule", "rl-price-list-heading"};

// The floated boxes in other type (LibreOffice): small sans, where the box's heading stands on the
// baseline of the paragraph's line beside it, and larger Carlito.
// The report tables in serif type and a report page whose table runs across the measure under its
// heading (LibreOffice), and the one-line paragraphs in Ming, Mincho and Batang faces at a larger size.
const char* const kLayoutVariants[] = {"lo-float-box-sans", "lo-float-box-carlito", "lo-report-tables-serif",
                                       "lo-report-page", "lo-cjk-stops-serif"};

// The report tables in reportlab's Times and as Ghostscript sets them in Helvetica and Times, the
// one-line paragraphs in larger type beside Times, cairo's copy of the report page under columns (made
// with the test).
const char* const kMadeVariants[] = {"rl-report-tables-times", "ps-report-tables", "ps-report-tables-times",
                                     "rl-cjk-stops-times", "cairo-rl-columns-report"};

bool Shows(const std::string& name, const char* pattern) { return name.find(pattern) != std::string::npos; }

bool PriceList(const std::string& name) { return Shows(name, "price-list"); }

bool ShortParagraphPattern(const std::string& name) {
  return Shows(name, "cjk-lines") || Shows(name, "indents") || Shows(name, "cjk-stops");
}

// Pages read in every output, RTF too.
bool ReadInRtfToo(const std::string& name) { return Shows(name, "report") || Shows(name, "cjk-stops"); }

// Report pages with a section in columns, whose paragraphs the column break cuts in two.
bool UnderColumns(const std::string& name) { return Shows(name, "columns-report"); }

TEST(ReadingOrder, ColumnsTablesFloatsAndShortParagraphsComeOutInTheSourcesOrder) {
  fixtures::TempFolder dir;
  std::string made;
  ASSERT_EQ(testsupport::Run("/usr/bin/python3 " EXPORT_TEST_DIR "/make_layout_pdfs.py " + testsupport::Quote(dir.path()),
                             &made),
            0)
      << made;
  std::vector<std::string> names;
  std::istringstream list(made);
  for (std::string name; list >> name;) names.push_back(name);
  std::vector<std::string> committed(std::begin(kLayoutVariants), std::end(kLayoutVariants));
  for (const char* pattern : kLayoutPatterns) committed.push_back(std::string("lo-") + pattern);
  for (const std::string& name : committed) {
    for (const char* ext : {".pdf", ".words", ".rows"}) {
      const std::string from = kData + "/" + name + ext;
      if (std::filesystem::exists(from)) std::filesystem::copy_file(from, dir / (name + ext));
    }
    names.push_back(name);
  }
  ASSERT_EQ(names.size(), 2 * std::size(kLayoutPatterns) + std::size(kLayoutVariants) + std::size(kGutterPages) +
                              std::size(kMadeVariants) + std::size(kPriceListPages));
  for (const char* gutter : kGutterPages) EXPECT_EQ(std::count(names.begin(), names.end(), gutter), 1) << gutter;
  for (const char* list : kPriceListPages) EXPECT_EQ(std::count(names.begin(), names.end(), list), 1) << list;
  for (const char* made : kMadeVariants) EXPECT_EQ(std::count(names.begin(), names.end(), made), 1) << made;
  for (const std::string& name : names) {
    std::set<std::string> outputs = {"txt", "html", "epub", "mobi"};
    if (ShortParagraphPattern(name) || ReadInRtfToo(name)) outputs.insert("rtf");
    Convert(dir, name, outputs);
  }
  std::string log;
  ASSERT_EQ(testsupport::ConvertWithLibreOffice(dir.path(), "odt", {".rtf"}, &log), 0) << log;
  std::string text;
  const Scores scores = ScoreOutputs(dir, names, &text);
  for (const std::string& n : names) {
    SCOPED_TRACE(n);
    for (const char* out : {"txt", "html", "epub", "mobi", "rtf"}) {
      if (std::string(out) == "rtf" && !ReadInRtfToo(n)) continue;
      if (std::string(out) != "epub" || !PriceList(n)) {
        EXPECT_EQ(scores.Get(n, out, "found"), 1.0) << out;
        EXPECT_GE(scores.Get(n, out, "chars"), 0.98) << out;
      }
      EXPECT_GE(scores.Get(n, out, "tau"), 0.98) << out;
    }
    for (const char* measure : {"lxml", "html5lib", "nesting"})
      EXPECT_EQ(scores.Get(n, "mobi", measure), 1.0) << measure;
    // Each one-line paragraph and each indented paragraph is a paragraph of its own, whole; so is
    // each row of a table ruled as reports rule them, under columns too (read as a row, not cell
    // by cell beside the column above it).
    if (ShortParagraphPattern(n) || (ReadInRtfToo(n) && !UnderColumns(n))) {
      for (const char* out : {"rtf", "epub", "mobi"}) EXPECT_GE(scores.Get(n, out, "paras"), 0.95) << out;
    }
    if (UnderColumns(n)) {
      for (const char* out : {"txt", "rtf", "epub", "mobi"}) EXPECT_EQ(scores.Get(n, out, "rows"), 1.0) << out;
    }
  }
  RecordProperty("scores", text);
  std::cout << text;
}

// Column pages as other producers set them (committed with their sources and
// make_column_producer_pages.py): a pdflatex paper whose last page, under a figure across both columns,
// leaves the right column short of the left, which holds a section's heading low down; a figure of
// lines alone with its caption over the left column, the right column's text beside it; a bold
// subheading halfway down a full left column beside a short right one; a list of references in one
// column whose justified first lines stretch the space after the authors' small capitals, an entry's
// last line short under its first words (no table's row whose cell wraps); Chromium's print of a grid of main text and a bordered sidebar;
// LibreOffice's two and three justified columns in double spacing; a page of references as dvips and
// Distiller set it (a page of a package's manual), whose justified lines the map cuts at their widest
// space after the authors' small capitals, the entry over each ending in a short line at the hanging
// indent: each line read whole, in its place; Chromium's CSS columns in double spacing: two justified
// under a rule, a line a band, whose first lines show no gutter until the third; three justified of
// small type filling a page and ending in short columns atop the next; two set ragged in large type,
// long words three to a line, the columns' lines level (made by tools/columnpages/make_column_pages.py,
// web-spaced-columns seeds 104 and 117, web-spaced-long-columns seed 113). (tex-list-level, a bullet
// level with a numbered item across the gutter, is committed too but still reads the bullet after the
// right column.)
const char* const kProducerColumnPages[] = {
    "tex-figure-unbalanced", "tex-lines-figure",   "tex-subheading",        "chr-grid-sidebar",
    "lo-double-two",         "lo-double-three",    "real-fancyref-refs",    "tex-references",
    "chr-double-two",        "chr-double-three-tail", "chr-double-ragged"};

TEST(ReadingOrder, ColumnPagesOfOtherProducersReadInTheirOrder) {
  fixtures::TempFolder dir;
  std::vector<std::string> names;
  for (const char* name : kProducerColumnPages) {
    for (const char* ext : {".pdf", ".words"})
      std::filesystem::copy_file(kData + "/" + name + ext, dir / (std::string(name) + ext));
    names.push_back(name);
    Convert(dir, name, {"txt", "html", "epub", "mobi"});
  }
  std::string text;
  const Scores scores = ScoreOutputs(dir, names, &text);
  for (const std::string& n : names) {
    SCOPED_TRACE(n);
    for (const char* out : {"txt", "html", "epub", "mobi"}) {
      EXPECT_EQ(scores.Get(n, out, "found"), 1.0) << out;
      EXPECT_GE(scores.Get(n, out, "chars"), 0.99) << out;
      EXPECT_GE(scores.Get(n, out, "tau"), 0.99) << out;
    }
  }
  RecordProperty("scores", text);
  std::cout << text;
}

}  // namespace
