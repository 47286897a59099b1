#pragma once
// A small reader of the Word 97 files the writer makes, for checking them field by field: the
// FIB, the text by CP, the character and paragraph properties from the property pages, and the
// tables of the table stream.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CompoundFileReader.h"
#include "LittleEndian.h"

namespace doctest {

struct Sprm {
  uint16_t opcode = 0;
  std::vector<uint8_t> operand;
  int32_t Int() const {  // the operand as a little-endian number of its size
    int64_t v = 0;
    for (size_t i = 0; i < operand.size() && i < 4; ++i) v |= int64_t(operand[i]) << (8 * i);
    if (operand.size() == 2) return int16_t(v);
    return int32_t(v);
  }
};

// The sprms of a property list. The operand size comes from the opcode; the two table
// definitions carry a 16-bit size, other variable operands an 8-bit one.
inline std::vector<Sprm> ParseSprms(const uint8_t* p, size_t n) {
  std::vector<Sprm> out;
  size_t i = 0;
  while (i + 2 <= n) {
    Sprm s;
    s.opcode = ole::GetU16(p + i);
    i += 2;
    size_t size;
    switch (s.opcode >> 13) {
      case 0: case 1: size = 1; break;
      case 2: case 4: case 5: size = 2; break;
      case 3: size = 4; break;
      case 7: size = 3; break;
      default:
        if (s.opcode == 0xD608 || s.opcode == 0xD606) {
          size = i + 2 <= n ? ole::GetU16(p + i) + 1 : 0;  // the size word counts itself less one
        } else {
          size = i < n ? p[i] + 1 : 0;
        }
    }
    if (i + size > n) break;
    s.operand.assign(p + i, p + i + size);
    i += size;
    out.push_back(std::move(s));
  }
  return out;
}

inline const Sprm* FindSprm(const std::vector<Sprm>& sprms, uint16_t opcode) {
  for (const Sprm& s : sprms)
    if (s.opcode == opcode) return &s;
  return nullptr;
}

struct PropertyRun {
  int32_t startCp = 0, endCp = 0;
  std::vector<Sprm> sprms;
};

class DocFile {
 public:
  bool Open(const std::string& path) {
    if (!file_.Open(path) || !file_.ReadStream(u"WordDocument", &main_) ||
        !file_.ReadStream(u"1Table", &table_))
      return false;
    file_.ReadStream(u"Data", &data_);
    if (main_.size() < 898 || ole::GetU16(&main_[0]) != 0xA5EC) return false;
    ReadText();
    charRuns_ = ReadRuns(12, false);
    paraRuns_ = ReadRuns(13, true);
    return true;
  }
  const ole::CompoundFileReader& Container() const { return file_; }
  uint32_t Fib32(int offset) const { return ole::GetU32(&main_[offset]); }
  uint32_t Fc(int pair) const { return Fib32(154 + 8 * pair); }
  uint32_t Lcb(int pair) const { return Fib32(158 + 8 * pair); }
  // The bytes of a table in the table stream.
  std::vector<uint8_t> Table(int pair) const {
    if (Lcb(pair) == 0 || Fc(pair) + Lcb(pair) > table_.size()) return {};
    return std::vector<uint8_t>(table_.begin() + Fc(pair), table_.begin() + Fc(pair) + Lcb(pair));
  }
  // A PLC: n + 1 CPs and n elements of elementSize bytes.
  std::pair<std::vector<int32_t>, std::vector<std::vector<uint8_t>>> Plc(int pair, size_t elementSize) const {
    std::vector<uint8_t> t = Table(pair);
    std::vector<int32_t> cps;
    std::vector<std::vector<uint8_t>> elements;
    if (t.size() < 4) return {cps, elements};
    size_t n = (t.size() - 4) / (4 + elementSize);
    for (size_t i = 0; i <= n; ++i) cps.push_back(int32_t(ole::GetU32(&t[4 * i])));
    for (size_t i = 0; i < n; ++i) {
      size_t at = 4 * (n + 1) + i * elementSize;
      elements.emplace_back(t.begin() + at, t.begin() + at + elementSize);
    }
    return {cps, elements};
  }

  const std::u16string& Text() const { return text_; }
  uint32_t StoryLength(int index) const {
    static const int kOffsets[7] = {76, 80, 84, 92, 96, 100, 104};
    return Fib32(kOffsets[index]);
  }
  const std::vector<PropertyRun>& CharRuns() const { return charRuns_; }
  const std::vector<PropertyRun>& ParagraphRuns() const { return paraRuns_; }
  // The properties of the run or paragraph holding cp.
  const PropertyRun* CharRunAt(int32_t cp) const { return RunAt(charRuns_, cp); }
  const PropertyRun* ParagraphAt(int32_t cp) const { return RunAt(paraRuns_, cp); }
  // The CP where text first occurs, -1 when it does not.
  int32_t Find(const std::u16string& text) const {
    size_t at = text_.find(text);
    return at == std::u16string::npos ? -1 : int32_t(at);
  }

 private:
  static const PropertyRun* RunAt(const std::vector<PropertyRun>& runs, int32_t cp) {
    for (const PropertyRun& r : runs)
      if (r.startCp <= cp && cp < r.endCp) return &r;
    return nullptr;
  }

  void ReadText() {
    std::vector<uint8_t> clx = Table(33);
    if (clx.size() < 21 || clx[0] != 2) return;
    int32_t cpEnd = int32_t(ole::GetU32(&clx[9]));
    textStart_ = ole::GetU32(&clx[15]) & 0x3FFFFFFF;
    for (int32_t cp = 0; cp < cpEnd && textStart_ + 2 * cp + 1 < main_.size(); ++cp)
      text_.push_back(char16_t(ole::GetU16(&main_[textStart_ + 2 * cp])));
  }

  // The runs of the property pages listed by a bin table.
  std::vector<PropertyRun> ReadRuns(int pair, bool paragraphs) const {
    std::vector<PropertyRun> runs;
    auto [fcs, pages] = Plc(pair, 4);
    for (const auto& pageNumber : pages) {
      size_t at = size_t(ole::GetU32(pageNumber.data())) * 512;
      if (at + 512 > main_.size()) continue;
      const uint8_t* page = &main_[at];
      int n = page[511];
      for (int i = 0; i < n; ++i) {
        PropertyRun r;
        r.startCp = int32_t((ole::GetU32(page + 4 * i) - textStart_) / 2);
        r.endCp = int32_t((ole::GetU32(page + 4 * i + 4) - textStart_) / 2);
        int entrySize = paragraphs ? 13 : 1;
        int offset = 2 * page[4 * (n + 1) + i * entrySize];
        if (offset != 0) r.sprms = PropertyList(page + offset, paragraphs);
        runs.push_back(std::move(r));
      }
    }
    return runs;
  }

  std::vector<Sprm> PropertyList(const uint8_t* p, bool paragraph) const {
    if (!paragraph) return ParseSprms(p + 1, p[0]);
    size_t size = p[0] ? 2 * p[0] - 1 : 2 * size_t(p[1]);
    const uint8_t* list = p[0] ? p + 1 : p + 2;
    std::vector<Sprm> sprms = ParseSprms(list + 2, size - 2);  // after istd
    const Sprm* huge = FindSprm(sprms, 0x6646);
    if (huge != nullptr) {
      uint32_t at = uint32_t(huge->Int());
      if (at + 2 <= data_.size()) {
        size_t n = ole::GetU16(&data_[at]);
        if (at + 2 + n <= data_.size()) return ParseSprms(&data_[at + 2], n);
      }
    }
    return sprms;
  }

  ole::CompoundFileReader file_;
  std::vector<uint8_t> main_, table_, data_;
  uint32_t textStart_ = 0;
  std::u16string text_;
  std::vector<PropertyRun> charRuns_, paraRuns_;
};

}  // namespace doctest
