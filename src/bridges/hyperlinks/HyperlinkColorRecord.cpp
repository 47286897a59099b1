#include "HyperlinkColorRecord.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "FileReplace.h"

namespace {

constexpr size_t TEXT_UNITS = 1000;
constexpr size_t ADDRESS_BYTES = 2084;

void PutUtf16(std::string& out, size_t offset, const std::u16string& text) {
  size_t units = text.size() < TEXT_UNITS - 1 ? text.size() : TEXT_UNITS - 1;
  // A surrogate pair is never cut in half.
  if (units < text.size() && units > 0 && text[units - 1] >= 0xD800 && text[units - 1] < 0xDC00) --units;
  for (size_t i = 0; i < units; ++i) {
    out[offset + 2 * i] = static_cast<char>(text[i] & 0xFF);
    out[offset + 2 * i + 1] = static_cast<char>(text[i] >> 8);
  }
}

void PutUtf8(std::string& out, size_t offset, const std::string& text) {
  size_t bytes = text.size() < ADDRESS_BYTES - 1 ? text.size() : ADDRESS_BYTES - 1;
  // Back up to the start of a character.
  while (bytes < text.size() && bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
  std::memcpy(&out[offset], text.data(), bytes);
}

void PutInt32(std::string& out, size_t offset, int32_t value) {
  uint32_t bits = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) out[offset + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
}

}  // namespace

std::string SerializeHyperlinkRecord(const HyperlinkColorRecord& record) {
  std::string out(HYPERLINK_RECORD_SIZE, '\0');
  PutUtf16(out, 0, record.displayText);
  PutUtf8(out, 2000, record.address);
  PutUtf16(out, 4084, record.name);
  PutInt32(out, 6084, record.textColor);
  PutInt32(out, 6088, record.markerColor);
  PutInt32(out, 6092, record.isBookmarkLink);
  PutInt32(out, 6096, record.carriesTarget);
  PutInt32(out, 6100, record.targetColor);
  PutInt32(out, 6104, record.targetMarkerColor);
  return out;
}

bool WriteHyperlinkFile(const std::string& path, const std::vector<HyperlinkColorRecord>& records, std::string& error) {
  std::string bytes(4, '\0');
  PutInt32(bytes, 0, static_cast<int32_t>(records.size()));
  for (const HyperlinkColorRecord& record : records) bytes += SerializeHyperlinkRecord(record);
  if (!win::ReplaceFileWhole(path, bytes, 0600)) {
    error = "could not write the hyperlink file " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

std::string HyperlinkFilePath(const std::string& folder, const std::string& copyPath) {
  std::string name = copyPath.substr(copyPath.find_last_of('/') + 1);
  size_t dot = name.find_last_of('.');
  if (dot != std::string::npos) name.erase(dot);
  return folder + "/Microsoft Word - " + name + ".tmp";
}
