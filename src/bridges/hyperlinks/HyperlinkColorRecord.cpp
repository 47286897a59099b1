/*
 * Converts link records to and from a fixed binary layout and moves whole lists of them through a
 * file. SerializeHyperlinkRecord and ParseHyperlinkRecord spell out the same offsets by hand, so a
 * change to one must be made in the other: 2000 + 2084 + 2000 bytes of text and six integers of 4
 * bytes make 6108. Integers and UTF-16 units are built byte by byte, which keeps the layout
 * independent of the machine's byte order. The file functions add the leading count and report
 * failures through a bool and an error text.
 */
#include "HyperlinkColorRecord.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "FileReplace.h"
#include "OwnFileRead.h"

namespace {

constexpr size_t TEXT_UNITS = 1000;
constexpr size_t ADDRESS_BYTES = 2084;

// Writes at most 999 units, leaving the last one of the field zero. A text of 1200 units is cut to
// 999, or to 998 when the 999th is the first half of a pair.
void PutUtf16(std::string& out, size_t offset, const std::u16string& text) {
  size_t units = text.size() < TEXT_UNITS - 1 ? text.size() : TEXT_UNITS - 1;
  // A surrogate pair is never cut in half.
  if (units < text.size() && units > 0 && text[units - 1] >= 0xD800 && text[units - 1] < 0xDC00) --units;
  for (size_t i = 0; i < units; ++i) {
    out[offset + 2 * i] = static_cast<char>(text[i] & 0xFF);
    out[offset + 2 * i + 1] = static_cast<char>(text[i] >> 8);
  }
}

// The loop looks at the first byte left out. If a three-byte character occupies bytes 2082 to
// 2084, the cut moves from 2083 back to 2082 and drops that character whole.
void PutUtf8(std::string& out, size_t offset, const std::string& text) {
  size_t bytes = text.size() < ADDRESS_BYTES - 1 ? text.size() : ADDRESS_BYTES - 1;
  // Back up to the start of a character.
  while (bytes < text.size() && bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
  std::memcpy(&out[offset], text.data(), bytes);
}

void PutInt32(std::string& out, size_t offset, int32_t value) {
  // Shifting the unsigned form gives negative values a defined bit pattern; 0x030201 is stored as
  // 01 02 03 00.
  uint32_t bits = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) out[offset + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
}

std::u16string GetUtf16(std::string_view bytes, size_t offset) {
  std::u16string text;
  for (size_t i = 0; i < TEXT_UNITS; ++i) {
    // The casts to unsigned char stop a byte of 0x80 or more from being sign-extended and spilling
    // ones into the other half of the unit.
    const char16_t unit = static_cast<char16_t>(static_cast<unsigned char>(bytes[offset + 2 * i]) |
                                                static_cast<unsigned char>(bytes[offset + 2 * i + 1]) << 8);
    if (unit == 0) break;
    text.push_back(unit);
  }
  return text;
}

int32_t GetInt32(std::string_view bytes, size_t offset) {
  uint32_t bits = 0;
  for (int i = 3; i >= 0; --i) bits = bits << 8 | static_cast<unsigned char>(bytes[offset + i]);
  return static_cast<int32_t>(bits);
}

}  // namespace

HyperlinkColorRecord ParseHyperlinkRecord(std::string_view bytes) {
  HyperlinkColorRecord record;
  // Too few bytes give a default record and no error. Bytes beyond the record size are ignored.
  if (bytes.size() < HYPERLINK_RECORD_SIZE) return record;
  record.displayText = GetUtf16(bytes, 0);
  // The address fills its bytes without a terminator when it is that long.
  const std::string_view address = bytes.substr(2000, ADDRESS_BYTES);
  record.address = std::string(address.substr(0, address.find('\0')));
  record.name = GetUtf16(bytes, 4084);
  record.textColor = GetInt32(bytes, 6084);
  record.markerColor = GetInt32(bytes, 6088);
  record.isBookmarkLink = GetInt32(bytes, 6092);
  record.carriesTarget = GetInt32(bytes, 6096);
  record.targetColor = GetInt32(bytes, 6100);
  record.targetMarkerColor = GetInt32(bytes, 6104);
  return record;
}

bool ReadHyperlinkFile(const std::string& path, std::vector<HyperlinkColorRecord>& records, std::string& error) {
  // Cleared before anything can fail, so a false return leaves the list empty.
  records.clear();
  std::string bytes;
  if (!win::ReadOwnFile(path, 4 + size_t(MAX_HYPERLINK_RECORDS) * HYPERLINK_RECORD_SIZE, bytes)) {
    error = "could not read the hyperlink file " + path + ": " + std::strerror(errno);
    return false;
  }
  // A file too short to hold a count becomes -1 and takes the same error path as a bad count.
  const int32_t count = bytes.size() >= 4 ? GetInt32(bytes, 0) : -1;
  // The range of count is tested before it is used in the size. A count of 2 needs exactly 4 + 2 *
  // 6108 = 12220 bytes, and this match keeps the substr calls below within the data.
  if (count < 0 || count > MAX_HYPERLINK_RECORDS || bytes.size() != 4 + size_t(count) * HYPERLINK_RECORD_SIZE) {
    error = "the hyperlink file " + path + " is damaged: its size does not fit its count of records";
    return false;
  }
  const std::string_view all(bytes);
  for (int32_t i = 0; i < count; ++i)
    records.push_back(ParseHyperlinkRecord(all.substr(4 + size_t(i) * HYPERLINK_RECORD_SIZE, HYPERLINK_RECORD_SIZE)));
  return true;
}

std::string SerializeHyperlinkRecord(const HyperlinkColorRecord& record) {
  // The zero fill supplies the terminators and the padding, since the Put helpers write neither.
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
  // The file is assembled in memory and handed over in one call. An empty list gives four zero
  // bytes, which ReadHyperlinkFile accepts as no records.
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
  // Without a slash, find_last_of gives npos and adding 1 wraps to 0, so the whole string is the
  // name. "/t/__0A1B2C3D__.doc" leads to "Microsoft Word - __0A1B2C3D__.tmp" in the folder.
  std::string name = copyPath.substr(copyPath.find_last_of('/') + 1);
  size_t dot = name.find_last_of('.');
  if (dot != std::string::npos) name.erase(dot);
  return folder + "/Microsoft Word - " + name + ".tmp";
}
