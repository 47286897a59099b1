// The bytes of the book: the PalmDB header and record list, record 0 with its PalmDOC, MOBI and
// EXTH headers and the full name, the text records, the pictures, FLIS, FCIS and the end record.
// Every integer is big-endian.
#include <limits>

#include "MobiWriter.h"

namespace {

constexpr size_t kPalmHeaderSize = 78;
constexpr size_t kRecord0FixedSize = 244;  // PalmDOC header (16) and MOBI header (228)
constexpr size_t kFullNameArea = 2048;
constexpr size_t kMaxRecords = 0xFFFF;     // the record count is a 16-bit field
constexpr uint32_t kNoIndex = 0xFFFFFFFF;

void WriteField(std::string& out, uint64_t value, int bytes) {
  for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

void WriteZeros(std::string& out, size_t count) { out.append(count, '\0'); }

void WriteFixedString(std::string& out, const std::string& s, size_t width) {
  out.append(s, 0, std::min(s.size(), width));
  if (s.size() < width) WriteZeros(out, width - s.size());
}

std::string FlisRecord() {
  std::string r = "FLIS";
  WriteField(r, 8, 4);
  WriteField(r, 65, 2);
  WriteField(r, 0, 2);
  WriteField(r, 0, 4);
  WriteField(r, kNoIndex, 4);
  WriteField(r, 1, 2);
  WriteField(r, 3, 2);
  WriteField(r, 3, 4);
  WriteField(r, 1, 4);
  WriteField(r, kNoIndex, 4);
  return r;
}

std::string FcisRecord(uint32_t textLength) {
  std::string r = "FCIS";
  for (uint32_t v : {20u, 16u, 1u, 0u, textLength, 0u, 32u, 8u}) WriteField(r, v, 4);
  WriteField(r, 1, 2);
  WriteField(r, 1, 2);
  WriteField(r, 0, 4);
  return r;
}

}  // namespace

std::string MobiWriter::BuildBookFile(std::string* error) const {
  const size_t textLength = text_.size();
  if (textLength > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {  // page starts are 32-bit
    *error = "the book's text is too long";
    return {};
  }
  // Text records with their trailing byte (no multibyte character continues into the next record).
  std::vector<std::string> records;
  for (size_t at = 0; at < textLength; at += kRecordSize) {
    const size_t n = std::min(kRecordSize, textLength - at);
    records.push_back(CompressRecord(reinterpret_cast<const uint8_t*>(text_.data() + at), n));
    records.back() += '\0';
  }
  const size_t textRecords = records.size();
  for (const MobiPictureEntry& picture : pictures_)
    records.emplace_back(reinterpret_cast<const char*>(picture.data.data()), picture.data.size());
  // The pictures end with one zero byte, counted in the last picture's record, as each text record
  // ends with its trailing byte: the book's records all end the same way. A picture's decoder stops
  // at the picture's own end marker, so readers that hand the record over whole show it unharmed.
  if (!pictures_.empty()) records.back() += '\0';
  records.push_back(FlisRecord());
  records.push_back(FcisRecord(static_cast<uint32_t>(textLength)));
  records.push_back("\xE9\x8E\x0D\x0A");
  const size_t recordCount = 1 + records.size();
  if (recordCount > kMaxRecords) {
    *error = "the book has too many records";
    return {};
  }

  size_t exthLength = 12;
  for (const MobiExthRecord& r : exth_) exthLength += r.data.size() + 8;
  const size_t headerSize = kPalmHeaderSize + 8 * recordCount + 2;
  const size_t record0Size = kRecord0FixedSize + exthLength + kFullNameArea;
  uint64_t fileSize = headerSize + record0Size;
  for (const std::string& r : records) fileSize += r.size();
  if (fileSize > std::numeric_limits<uint32_t>::max()) {
    *error = "the book is too large";
    return {};
  }

  std::string out;
  out.reserve(static_cast<size_t>(fileSize));
  WriteFixedString(out, DatabaseNameOf(nextBookPath_.empty() ? outputPath_ : nextBookPath_), 32);
  WriteField(out, 0, 2);  // attributes
  WriteField(out, 0, 2);  // version
  WriteField(out, header_.created, 4);
  WriteField(out, header_.created, 4);
  WriteZeros(out, 16);  // backup date, modification number, appInfoID, sortInfoID
  out += "BOOKMOBI";
  WriteField(out, recordCount, 4);  // unique-id seed
  WriteField(out, 0, 4);            // next record list
  WriteField(out, recordCount, 2);
  uint64_t offset = headerSize;
  for (size_t k = 0; k < recordCount; ++k) {
    WriteField(out, offset, 4);
    WriteField(out, 0, 1);
    WriteField(out, k, 3);
    offset += k == 0 ? record0Size : records[k - 1].size();
  }
  WriteField(out, 0, 2);  // gap

  // Record 0: the PalmDOC header.
  WriteField(out, 2, 2);  // PalmDOC compression
  WriteField(out, 0, 2);
  WriteField(out, textLength, 4);
  WriteField(out, textRecords, 2);
  WriteField(out, kRecordSize, 2);
  WriteField(out, 0, 4);  // no encryption
  // The MOBI header.
  out += "MOBI";
  WriteField(out, 228, 4);
  WriteField(out, 2, 4);      // a book
  WriteField(out, 65001, 4);  // UTF-8
  WriteField(out, header_.uniqueId, 4);
  WriteField(out, 5, 4);  // file version
  for (int i = 0; i < 10; ++i) WriteField(out, kNoIndex, 4);
  WriteField(out, textRecords + 1, 4);  // first non-book record
  WriteField(out, kRecord0FixedSize + exthLength + 1, 4);
  WriteField(out, title_.size(), 4);
  WriteField(out, 9, 4);  // locale: English
  WriteField(out, 0, 4);
  WriteField(out, 0, 4);
  WriteField(out, 5, 4);                // minimum reader version
  WriteField(out, textRecords + 1, 4);  // first picture record
  WriteZeros(out, 16);                  // no Huffman compression
  WriteField(out, 0x40, 4);             // an EXTH block follows
  WriteZeros(out, 32);
  WriteField(out, kNoIndex, 4);  // no DRM
  WriteField(out, kNoIndex, 4);
  WriteField(out, 0, 4);
  WriteField(out, 0, 4);
  WriteZeros(out, 62);
  WriteField(out, 1, 2);  // every text record ends with one trailing byte
  // The EXTH block, the full name and its area.
  out += "EXTH";
  WriteField(out, exthLength, 4);
  WriteField(out, exth_.size(), 4);
  for (const MobiExthRecord& r : exth_) {
    WriteField(out, r.type, 4);
    WriteField(out, r.data.size() + 8, 4);
    out += r.data;
  }
  const size_t nameArea = out.size();
  out += '\0';
  out += title_;  // at most kMaxFullNameBytes, so its two closing zeros fit too
  out.resize(nameArea + kFullNameArea, '\0');

  for (const std::string& r : records) out += r;
  return out;
}
