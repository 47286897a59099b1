#pragma once
// Shared helpers of the compound-file tests.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "CompoundFileWriter.h"

namespace oletest {

// Bytes that differ from stream to stream and from offset to offset.
inline std::vector<uint8_t> Pattern(size_t size, uint32_t seed) {
  std::vector<uint8_t> bytes(size);
  uint32_t x = seed * 2654435761u + 1;
  for (size_t i = 0; i < size; ++i) {
    x = x * 1103515245u + 12345u;
    bytes[i] = uint8_t(x >> 16);
  }
  return bytes;
}

// A fresh folder for one test, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    std::string templ = (std::filesystem::temp_directory_path() / "oletest-XXXXXX").string();
    path_ = ::mkdtemp(templ.data());
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  const std::filesystem::path& path() const { return path_; }
  // Names of the files in the folder.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path_))
      names.push_back(e.path().filename().string());
    return names;
  }

 private:
  std::filesystem::path path_;
};

struct NamedBytes {
  std::u16string name;
  std::vector<uint8_t> bytes;
};

// Writes the streams into a new container at path; true when it was committed.
inline bool WriteContainer(const std::filesystem::path& path, const std::vector<NamedBytes>& streams) {
  ole::CompoundFileWriter writer;
  if (!writer.Create(path)) return false;
  for (const NamedBytes& s : streams) {
    ole::CompoundStream* stream = writer.CreateStream(s.name);
    if (stream == nullptr || !stream->Write(s.bytes.data(), s.bytes.size())) return false;
  }
  return writer.Commit();
}

inline std::string Narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    if (c == 1) out += "\\1";
    else if (c == 5) out += "\\5";
    else out += char(c);
  }
  return out;
}

}  // namespace oletest
