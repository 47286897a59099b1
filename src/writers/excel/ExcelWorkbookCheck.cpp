// The check of a written workbook.
#include "ExcelWorkbookCheck.h"

#include <vector>

#include "CompoundFileReader.h"
#include "LittleEndian.h"

namespace {

// One record with the data of the CONTINUE records after it as further pieces.
struct Record {
  // Every Record is created with one piece, so pieces[0] exists even for a record without data;
  // CONTINUE data only adds to the list.
  uint16_t id = 0;
  std::vector<std::vector<uint8_t>> pieces;
};

// Reads the shared strings across pieces the way Excel does.
class SstReader {
 public:
  explicit SstReader(const Record& record) : record_(record) {}

  // Runs once per reader, since it moves the shared position. The first eight bytes are the number
  // of references and the number of distinct strings. After the last string no byte may be left,
  // so a wrong count fails at AtEnd even if each string parses.
  bool Check() {
    if (Total() < 8) return false;
    uint32_t total = U32(), unique = U32();
    if (total < unique) return false;
    for (uint32_t s = 0; s < unique; ++s)
      if (!CheckString()) return false;
    return AtEnd();
  }

 private:
  size_t Total() const {
    size_t n = 0;
    for (const auto& p : record_.pieces) n += p.size();
    return n;
  }
  // Steps over used-up and empty pieces, so trailing empty continuations do not count as leftover
  // data.
  bool AtEnd() {
    while (piece_ < record_.pieces.size() && at_ >= record_.pieces[piece_].size()) ++piece_, at_ = 0;
    return piece_ >= record_.pieces.size();
  }
  // at_ never passes the end of its piece, because Take checks before it advances; the subtraction
  // therefore cannot wrap.
  size_t LeftInPiece() const { return piece_ < record_.pieces.size() ? record_.pieces[piece_].size() - at_ : 0; }
  // n bytes that must lie in one piece (moving to the next one when this one is used up).
  const uint8_t* Take(size_t n) {
    if (LeftInPiece() == 0 && piece_ < record_.pieces.size()) ++piece_, at_ = 0;
    if (LeftInPiece() < n) return nullptr;
    const uint8_t* p = record_.pieces[piece_].data() + at_;
    at_ += n;
    return p;
  }
  // A failed read gives 0 and leaves the bytes unread, so AtEnd still rejects the table.
  uint32_t U32() {
    const uint8_t* p = Take(4);
    return p ? ole::GetU32(p) : 0;
  }

  bool CheckString() {
    const uint8_t* head = Take(3);
    if (head == nullptr) return false;
    const uint16_t count = ole::GetU16(head);
    uint8_t options = head[2];
    // Only three option bits are accepted: 0x01 for 16-bit characters, 0x04 for phonetic data and
    // 0x08 for formatting runs.
    if (count == 0 || (options & ~0x0D) != 0) return false;
    uint16_t runs = 0;
    uint32_t phonetic = 0;
    if (options & 0x08) {
      const uint8_t* p = Take(2);
      if (p == nullptr) return false;
      runs = ole::GetU16(p);
      if (runs > count + 1) return false;
    }
    if (options & 0x04) {
      const uint8_t* p = Take(4);
      if (p == nullptr) return false;
      phonetic = ole::GetU32(p);
    }
    for (uint16_t done = 0; done < count;) {
      if (LeftInPiece() == 0) {
        // The characters go on in the next piece, which repeats the width flag.
        const uint8_t* flag = Take(1);
        if (flag == nullptr || (*flag != 0 && *flag != 1)) return false;
        options = uint8_t((options & ~1) | *flag);
      }
      const size_t width = (options & 1) ? 2 : 1;
      // A 16-bit character may not straddle two pieces. With 5 bytes left and more to read, two
      // characters are taken, then the odd byte gives a fit of 0 and the check fails.
      const size_t fit = LeftInPiece() / width;
      if (fit == 0) return false;
      const size_t take = std::min<size_t>(fit, size_t(count - done));
      if (Take(take * width) == nullptr) return false;
      done = uint16_t(done + take);
    }
    // Each four-byte run must lie whole in one piece, but the list may go on in the next one,
    // there without a width flag.
    for (uint16_t r = 0; r < runs; ++r)
      if (Take(4) == nullptr) return false;
    // Taken byte by byte, so this data may cross pieces anywhere; an oversized length stops at the
    // first missing byte.
    for (uint32_t b = 0; b < phonetic; ++b)
      if (Take(1) == nullptr) return false;
    return true;
  }

  const Record& record_;
  size_t piece_ = 0, at_ = 0;
};

// Checks one record by its id and counts worksheet BOFs in *worksheets; ids without a rule pass.
bool CheckRecord(const Record& record, int* worksheets) {
  const std::vector<uint8_t>& data = record.pieces[0];
  switch (record.id) {
    case 0x0809:
      if (data.size() != 16) return false;
      if (ole::GetU16(data.data() + 2) == 0x0010) ++*worksheets;
      return true;
    case 0x0031:
      if (record.pieces.size() != 1 || data.size() <= 1) return false;
      if (data.size() < 2) return false;
      return ole::GetU16(data.data()) >= 10 && ole::GetU16(data.data()) <= 8191;
    case 0x007D:
      return data.size() == 12 && ole::GetU16(data.data()) <= 255 && ole::GetU16(data.data() + 2) <= 255;
    case 0x00FC:
      return SstReader(record).Check();
    default:
      return true;
  }
}

}  // namespace

bool ExcelWorkbookCheck(const std::filesystem::path& path, bool* noCells) {
  if (noCells != nullptr) *noCells = true;
  ole::CompoundFileReader reader;
  if (!reader.Open(path)) return false;  // not a compound file: not a workbook either
  std::vector<uint8_t> stream;
  if (!reader.ReadStream(u"Workbook", &stream)) return false;

  std::vector<Record> records;
  for (size_t at = 0; at < stream.size();) {
    if (stream.size() - at < 4) return false;
    const uint16_t id = ole::GetU16(&stream[at]), length = ole::GetU16(&stream[at + 2]);
    at += 4;
    if (length > 8224 || stream.size() - at < length) return false;
    std::vector<uint8_t> data(stream.begin() + std::ptrdiff_t(at), stream.begin() + std::ptrdiff_t(at + length));
    at += length;
    // A CONTINUE at the very start has nothing to extend and becomes a record of its own.
    if (id == 0x003C && !records.empty()) {
      records.back().pieces.push_back(std::move(data));
    } else {
      records.push_back({id, {std::move(data)}});
    }
    // These ids carry cell values. BLANK (0x0201) is not among them, so a sheet with only
    // formatted empty cells still counts as having no cells.
    if (noCells != nullptr && (id == 0x0006 || id == 0x00BD || id == 0x00FD || id == 0x0203 || id == 0x0205 || id == 0x027E))
      *noCells = false;
  }
  int worksheets = 0;
  for (const Record& record : records)
    if (!CheckRecord(record, &worksheets)) return false;
  return !records.empty() && worksheets > 0;
}
