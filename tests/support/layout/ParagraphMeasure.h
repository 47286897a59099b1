#pragma once
// Measuring the paragraphs of a laid-out page against those of the document it was set from.
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "PDFObjectDomain.h"
#include "PDFTextRun.h"

namespace paragraphs {

inline std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline std::vector<std::string> SplitWords(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The page's paragraphs as the writers see them: every chain of text, domain by domain in tree
// order, with its run texts joined (UTF-8). A chain of a flowing domain whose line runs on (the
// no-break flag: no paragraph mark is written after it) is continued by the next such chain. The
// letter of a drop cap (a box of one word, at least three times the size of the text beside it, or
// one the layout marked) starts the paragraph it stands beside.
void CollectParagraphs(PDFObjectDomain& domain, std::vector<std::string>& out);

// Paragraph starts as positions in the page's characters other than white space (the first
// paragraph's start left out: it always agrees). Spaces are left out of the comparison: whether a
// gap between words became a space run is the run chains' concern, not the paragraphs'.
inline std::set<size_t> Starts(const std::vector<std::string>& paragraphs, std::string* characters) {
  std::set<size_t> starts;
  for (const std::string& p : paragraphs) {
    if (!characters->empty()) starts.insert(characters->size());
    for (const std::string& w : SplitWords(p)) *characters += w;
  }
  return starts;
}

// Agreement of paragraph starts summed over pages.
struct Agreement {
  size_t found = 0, expected = 0, both = 0;

  void Add(const std::set<size_t>& f, const std::set<size_t>& e) {
    found += f.size();
    expected += e.size();
    for (size_t s : f) both += e.count(s);
  }
  void Add(const Agreement& other) {
    found += other.found;
    expected += other.expected;
    both += other.both;
  }
  double Precision() const { return found == 0 ? 1.0 : static_cast<double>(both) / found; }
  double Recall() const { return expected == 0 ? 1.0 : static_cast<double>(both) / expected; }
  double F1() const {
    const double p = Precision(), r = Recall();
    return p + r > 0 ? 2 * p * r / (p + r) : 0;
  }
};

}  // namespace paragraphs
