#pragma once
// Comparing the words of two texts as multisets (order ignored): precision, recall and their F1.
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

inline std::vector<std::string> SplitWords(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

struct WordAgreement {
  double precision = 0;
  double recall = 0;
  double f1 = 0;
  std::vector<std::string> missing;  // expected words not found (one per missing occurrence)
  std::vector<std::string> extra;    // found words not expected
};

inline WordAgreement CompareWords(const std::vector<std::string>& found, const std::vector<std::string>& expected) {
  std::map<std::string, int> counts;
  for (const std::string& w : expected) ++counts[w];
  WordAgreement a;
  int matched = 0;
  for (const std::string& w : found) {
    auto it = counts.find(w);
    if (it != counts.end() && it->second > 0) {
      --it->second;
      ++matched;
    } else {
      a.extra.push_back(w);
    }
  }
  for (const auto& [w, n] : counts)
    for (int i = 0; i < n; ++i) a.missing.push_back(w);
  a.precision = found.empty() ? (expected.empty() ? 1 : 0) : double(matched) / found.size();
  a.recall = expected.empty() ? 1 : double(matched) / expected.size();
  a.f1 = a.precision + a.recall > 0 ? 2 * a.precision * a.recall / (a.precision + a.recall) : 0;
  return a;
}

}  // namespace testsupport
