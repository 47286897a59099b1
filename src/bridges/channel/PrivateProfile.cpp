/*
 * Reads and edits INI text as a list of lines, keeping nothing between calls. The readers share
 * one lookup, fed from a file or from contents in memory. The writer makes its own pass with the
 * same section, key and name helpers, so both sides agree on what a line means, then changes or
 * adds lines and hands the whole text to the file replacement. Lines it does not understand are
 * carried over.
 */
#include "PrivateProfile.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "FileReplace.h"
#include "TextEncoding.h"

using win::Utf16ToUtf8;
using win::Utf8ToUtf16;

namespace {

std::string Trim(std::string_view text) {
  size_t from = text.find_first_not_of(" \t");
  if (from == std::string_view::npos) return "";
  size_t to = text.find_last_not_of(" \t");
  return std::string(text.substr(from, to - from + 1));
}

// Folds A to Z only. Bytes of other UTF-8 characters must match exactly, so accented letters that
// differ in case are different names.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::vector<std::string> LinesOf(std::istream& in) {
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    // The writer puts "\r\n" after each line, so a carriage return left here would be doubled on
    // every rewrite, and Trim would not take it off a value.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> ReadLines(const std::string& file, bool& found) {
  // A file that cannot be opened gives no lines, which lets the writer start a new one.
  std::ifstream in(file, std::ios::binary);
  found = bool(in);
  return LinesOf(in);
}

// The name of a "[section]" line, or nothing for another line.
std::optional<std::string> SectionOf(const std::string& line) {
  std::string trimmed = Trim(line);
  if (trimmed.size() < 2 || trimmed.front() != '[') return std::nullopt;
  size_t close = trimmed.find(']');
  if (close == std::string::npos) return std::nullopt;
  // Text after the bracket is ignored: "[ PDF ] x" names the section "PDF".
  return Trim(std::string_view(trimmed).substr(1, close - 1));
}

// The key of a "key=value" line and where its value starts.
std::optional<std::pair<std::string, size_t>> KeyOf(const std::string& line) {
  // The first equals sign splits the line, so a value may hold more of them: "File0 = a=b" has the
  // key "File0" and its value starts at index 7.
  size_t equals = line.find('=');
  if (equals == std::string::npos) return std::nullopt;
  return std::make_pair(Trim(std::string_view(line).substr(0, equals)), equals + 1);
}

// The first matching key wins. A section that occurs twice is searched in both places, in file
// order.
std::optional<std::string> LookupIn(const std::vector<std::string>& lines, std::string_view section,
                                    std::string_view key) {
  bool inSection = false;
  for (const std::string& line : lines) {
    if (auto name = SectionOf(line)) {
      inSection = SameName(*name, section);
      continue;
    }
    if (!inSection) continue;
    auto entry = KeyOf(line);
    if (entry && SameName(entry->first, key)) return Trim(std::string_view(line).substr(entry->second));
  }
  return std::nullopt;
}

std::optional<std::string> Lookup(const std::string& file, std::string_view section, std::string_view key) {
  bool found;
  return LookupIn(ReadLines(file, found), section, key);
}

bool HasLineBreak(std::u16string_view text) { return text.find_first_of(u"\r\n") != std::u16string_view::npos; }

}  // namespace

std::u16string GetPrivateProfileText(const std::string& file, std::u16string_view section, std::u16string_view key,
                                     std::u16string_view fallback) {
  auto value = Lookup(file, Utf16ToUtf8(section), Utf16ToUtf8(key));
  return value ? Utf8ToUtf16(*value) : std::u16string(fallback);
}

std::u16string PrivateProfileTextIn(std::string_view contents, std::u16string_view section, std::u16string_view key,
                                    std::u16string_view fallback) {
  std::istringstream in{std::string(contents)};
  auto value = LookupIn(LinesOf(in), Utf16ToUtf8(section), Utf16ToUtf8(key));
  return value ? Utf8ToUtf16(*value) : std::u16string(fallback);
}

int GetPrivateProfileNumber(const std::string& file, std::u16string_view section, std::u16string_view key,
                            int fallback) {
  auto value = Lookup(file, Utf16ToUtf8(section), Utf16ToUtf8(key));
  // Only a missing key gives the fallback; a key with an empty value goes on and reads as 0.
  if (!value) return fallback;
  return int(std::strtol(value->c_str(), nullptr, 10));
}

bool WritePrivateProfileText(const std::string& file, std::u16string_view section, std::u16string_view key,
                             std::u16string_view value) {
  if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) return false;
  // Such names could not be found again: a section name ends at its first "]" and a key at its
  // first "=".
  if (section.find(u']') != std::u16string_view::npos || key.find(u'=') != std::u16string_view::npos) return false;
  const std::string sectionName = Utf16ToUtf8(section), keyName = Utf16ToUtf8(key);
  const std::string entry = keyName + "=" + Utf16ToUtf8(value);
  bool found;
  std::vector<std::string> lines = ReadLines(file, found);
  std::optional<size_t> sectionLine, keyLine, lastInSection;
  bool inSection = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (auto name = SectionOf(lines[i])) {
      // Only the first section of this name is edited. A key added there comes before any in a
      // later section of the same name, so the lookup finds the new one.
      inSection = !sectionLine && SameName(*name, sectionName);
      if (inSection) sectionLine = lastInSection = i;
      continue;
    }
    if (!inSection) continue;
    // Blank lines do not move the insertion point, so a new key stays above the gap before the
    // next section. With "[PDF]", "File0=x", "" and "[Document]" it goes in at index 2.
    if (!Trim(lines[i]).empty()) lastInSection = i;
    auto at = KeyOf(lines[i]);
    if (at && !keyLine && SameName(at->first, keyName)) keyLine = i;
  }
  if (keyLine) {
    lines[*keyLine] = entry;
  } else if (sectionLine) {
    lines.insert(lines.begin() + long(*lastInSection) + 1, entry);
  } else {
    lines.push_back("[" + sectionName + "]");
    lines.push_back(entry);
  }
  std::ostringstream out;
  // Every line ends in "\r\n" afterwards, also in a file that came with bare line feeds.
  for (const std::string& line : lines) out << line << "\r\n";
  return win::ReplaceFileWhole(file, out.str());
}
