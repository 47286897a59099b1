#pragma once
// Reading the UTF-16LE log back in tests.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "TextEncoding.h"

namespace logtest {

// A fresh folder under the temporary folder, removed with its contents at the end.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vozivo-test-XXXXXX").string();
    m_path = mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  const std::filesystem::path& path() const { return m_path; }
  std::u16string u16(const std::string& name = {}) const {
    return win::Utf8ToUtf16((name.empty() ? m_path : m_path / name).string());
  }

 private:
  std::filesystem::path m_path;
};

inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The file's lines as UTF-8, without the byte-order mark; false in *bom when the mark is missing.
inline std::vector<std::string> ReadLogLines(const std::filesystem::path& path, bool* bom = nullptr) {
  const std::string bytes = ReadBytes(path);
  size_t start = 0;
  const bool hasBom = bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE';
  if (bom) *bom = hasBom;
  if (hasBom) start = 2;
  std::u16string text;
  for (size_t i = start; i + 1 < bytes.size(); i += 2)
    text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                         (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  std::vector<std::string> lines;
  std::u16string line;
  for (char16_t c : text) {
    if (c == u'\n') {
      lines.push_back(win::Utf16ToUtf8(line));
      line.clear();
    } else {
      line.push_back(c);
    }
  }
  if (!line.empty()) lines.push_back(win::Utf16ToUtf8(line));
  return lines;
}

// Waits for a file another process writes (it appears whole, by a rename), for a minute at most:
// on a loaded machine the program may be slow to start.
inline bool WaitForFile(const std::filesystem::path& path) {
  for (int i = 0; i < 6000; ++i) {
    if (std::filesystem::exists(path) && std::filesystem::file_size(path) > 0) return true;
    usleep(10000);
  }
  return false;
}

}  // namespace logtest
