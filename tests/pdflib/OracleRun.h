#pragma once
// Runs an oracle program (ORACLE_DIR, set by each test folder) with Debian's Python and splits its
// output into lines of words.
#include <sstream>
#include <string>
#include <vector>

#include "../support/PdfFixtures.h"

// UTF-16 as the oracles print text: UTF-32 values in hexadecimal, separated by spaces ("-" for none).
inline std::string Utf16ToHex(const std::u16string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size()) c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%s%X", out.empty() ? "" : " ", unsigned(c));
    out += buf;
  }
  return out.empty() ? "-" : out;
}

inline std::vector<std::vector<std::string>> RunOracle(const std::string& script, const std::string& args = "") {
  std::string out;
  int status = fixtures::Run("/usr/bin/python3 " + fixtures::Quote(std::string(ORACLE_DIR) + "/" + script) +
                                 (args.empty() ? "" : " " + args),
                             &out);
  std::vector<std::vector<std::string>> lines;
  if (status != 0) return lines;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<std::string> row;
    std::string w;
    while (words >> w) row.push_back(w);
    if (!row.empty()) lines.push_back(row);
  }
  return lines;
}
