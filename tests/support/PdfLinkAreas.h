#pragma once
// Where a PDF's link annotations lie (pdfminer, support/pdf_link_areas.py) beside where its words
// are printed (pdftotext -bbox): each link's text lies under annotations that go where it should,
// one a line, and they cover no other word.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ShellCommand.h"
#include "WordMultiset.h"

namespace testsupport {

struct PdfBox {
  int page = 0;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the page's user space
};

struct PdfLinkArea {
  PdfBox box;
  std::string target;  // the URI, or "#n" for page n (from 0)
  std::optional<double> top;  // the height a destination shows at the top, when it says one
};

struct PdfWord {
  PdfBox box;
  std::string text;
};

inline std::vector<PdfLinkArea> ReadPdfLinkAreas(const std::string& pdf) {
  std::string out;
  const std::string script = std::string(VOZIVO_TEST_DATA) + "/../support/pdf_link_areas.py";
  EXPECT_EQ(Run("/usr/bin/python3 " + Quote(script) + " " + Quote(pdf), &out), 0) << out;
  std::vector<PdfLinkArea> areas;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    // The target (a URI) may hold '|' itself: the fields after it are found from the end.
    const size_t first = line.find('|');
    size_t last = line.rfind('|');
    if (first == std::string::npos || first == last) continue;
    PdfLinkArea area;
    if (line[first + 1] == '#' && std::count(line.begin(), line.end(), '|') == 3) {
      area.top = std::stod(line.substr(last + 1));
      line.erase(last);
      last = line.rfind('|');
    }
    area.box.page = std::stoi(line.substr(0, first));
    area.target = line.substr(first + 1, last - first - 1);
    std::sscanf(line.c_str() + last + 1, "%lf,%lf,%lf,%lf", &area.box.x0, &area.box.y0, &area.box.x1, &area.box.y1);
    areas.push_back(area);
  }
  return areas;
}

// The words pdftotext finds, page by page, with their boxes turned into the page's user space.
inline std::vector<PdfWord> ReadPdfWordBoxes(const std::string& pdf) {
  std::string out;
  EXPECT_EQ(Run("pdftotext -bbox " + Quote(pdf) + " -", &out), 0) << out;
  std::vector<PdfWord> words;
  const std::regex tag(R"re(<page width="([0-9.]+)" height="([0-9.]+)">|<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
  int page = -1;
  double height = 0;
  for (auto it = std::sregex_iterator(out.begin(), out.end(), tag); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    if (m[1].matched) {
      ++page;
      height = std::stod(m[2]);
      continue;
    }
    PdfWord word;
    word.box = {page, std::stod(m[3]), height - std::stod(m[6]), std::stod(m[5]), height - std::stod(m[4])};
    word.text = m[7];
    words.push_back(word);
  }
  return words;
}

struct ExpectedLink {
  int page = 0;
  std::string text;    // the link's words as pdftotext reads them
  std::string target;  // as PdfLinkArea has it
  size_t lines = 1;    // the annotations it takes: one a line
};

// The area holds the word: all of its width (within 1.5 points), and most of its height (readers
// measure a line's height from different font metrics).
inline bool Covers(const PdfBox& area, const PdfBox& word) {
  const double overlap = std::min(area.y1, word.y1) - std::max(area.y0, word.y0);
  return area.page == word.page && word.x0 >= area.x0 - 1.5 && word.x1 <= area.x1 + 1.5 &&
         overlap >= 0.75 * (word.y1 - word.y0);
}

inline bool HoldsPoint(const PdfBox& area, int page, double x, double y) {
  return area.page == page && x >= area.x0 && x <= area.x1 && y >= area.y0 && y <= area.y1;
}

// Every expected link's words under annotations of its target, as many as its lines; no other
// annotation; no annotation over a word of another text.
inline void ExpectLinksOverTheirWords(const std::string& pdf, const std::vector<ExpectedLink>& links) {
  const std::vector<PdfLinkArea> areas = ReadPdfLinkAreas(pdf);
  const std::vector<PdfWord> words = ReadPdfWordBoxes(pdf);
  std::vector<bool> linkWord(words.size(), false);
  size_t annotations = 0;
  for (const ExpectedLink& link : links) {
    SCOPED_TRACE(link.text);
    const std::vector<std::string> wanted = SplitWords(link.text);
    size_t at = words.size();
    for (size_t i = 0; i + wanted.size() <= words.size() && at == words.size(); ++i) {
      bool same = true;
      for (size_t k = 0; k < wanted.size() && same; ++k) same = words[i + k].box.page == link.page && words[i + k].text == wanted[k];
      if (same) at = i;
    }
    ASSERT_LT(at, words.size()) << "the link's words are not on page " << link.page;
    size_t mine = 0;
    for (const PdfLinkArea& area : areas) mine += area.target == link.target;
    EXPECT_EQ(mine, link.lines) << link.target;
    annotations += mine;
    for (size_t k = 0; k < wanted.size(); ++k) {
      linkWord[at + k] = true;
      bool covered = false;
      for (const PdfLinkArea& area : areas) covered |= area.target == link.target && Covers(area.box, words[at + k].box);
      EXPECT_TRUE(covered) << "\"" << wanted[k] << "\" lies under no annotation going to " << link.target;
    }
  }
  EXPECT_EQ(areas.size(), annotations);
  for (const PdfLinkArea& area : areas)
    for (size_t i = 0; i < words.size(); ++i) {
      const PdfBox& w = words[i].box;
      EXPECT_TRUE(linkWord[i] || !HoldsPoint(area.box, w.page, (w.x0 + w.x1) / 2, (w.y0 + w.y1) / 2))
          << "the link to " << area.target << " covers \"" << words[i].text << "\"";
    }
}

}  // namespace testsupport
