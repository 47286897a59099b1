#pragma once
// Checking what other programs print about a document: its lines, and lines that must come in
// a given order.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace writer_script {

// The lines of a program's output, without carriage returns and byte-order marks.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);  // the byte-order mark
    lines.push_back(line);
  }
  return lines;
}

// The lines of `lines` must contain `expected` in this order (others may come between).
inline void ExpectInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected,
                          const std::string& what) {
  size_t at = 0;
  for (const std::string& line : expected) {
    while (at < lines.size() && lines[at] != line) ++at;
    if (at == lines.size()) {
      std::string all;
      for (const std::string& l : lines) all += l + "\n";
      ADD_FAILURE() << what << ": missing or out of order: " << line << "\nwhole:\n" << all;
      return;
    }
    ++at;
  }
}

}  // namespace writer_script
