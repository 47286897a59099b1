#include "SystemFontProgram.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

constexpr size_t kTrailerZeros = 512;  // the zeros before a Type 1 program's cleartomark

uint32_t Be32(const std::string& s, size_t at) {
  if (at + 4 > s.size()) return 0;
  auto b = [&](size_t i) { return uint32_t(static_cast<unsigned char>(s[at + i])); };
  return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

uint16_t Be16(const std::string& s, size_t at) {
  if (at + 2 > s.size()) return 0;
  return uint16_t(static_cast<unsigned char>(s[at]) << 8 | static_cast<unsigned char>(s[at + 1]));
}

void PutBe16(std::string& s, uint32_t v) {
  s += char(v >> 8 & 0xFF);
  s += char(v & 0xFF);
}

void PutBe32(std::string& s, uint32_t v) {
  PutBe16(s, v >> 16);
  PutBe16(s, v & 0xFFFF);
}

bool StartsWith(const std::string& s, std::string_view head) { return s.compare(0, head.size(), head) == 0; }

bool IsSfntVersion(uint32_t v) { return v == 0x00010000 || v == 0x74727565 /* true */ || v == 0x4F54544F /* OTTO */; }

struct SfntTable {
  uint32_t tag = 0, checksum = 0, offset = 0, length = 0;
};

// The table directory of the face whose offset table starts at `at`; false when it does not fit
// in the file.
bool ReadTableDirectory(const std::string& file, size_t at, std::vector<SfntTable>* tables) {
  if (!IsSfntVersion(Be32(file, at))) return false;
  const uint16_t count = Be16(file, at + 4);
  if (count == 0 || at + 12 + size_t(count) * 16 > file.size()) return false;
  for (uint16_t i = 0; i < count; ++i) {
    const size_t r = at + 12 + size_t(i) * 16;
    SfntTable t{Be32(file, r), Be32(file, r + 4), Be32(file, r + 8), Be32(file, r + 12)};
    if (uint64_t(t.offset) + t.length > file.size()) return false;
    tables->push_back(t);
  }
  return true;
}

// Where the offset table of a face starts: 0 in a single-face file, from the header of a
// collection; false when the face is not there.
bool FaceDirectory(const std::string& file, int32_t faceIndex, size_t* at) {
  if (faceIndex < 0) return false;
  if (!StartsWith(file, "ttcf")) {
    *at = 0;
    return faceIndex == 0;
  }
  const uint32_t faces = Be32(file, 8);
  if (uint32_t(faceIndex) >= faces || 12 + size_t(faces) * 4 > file.size()) return false;
  *at = Be32(file, 12 + size_t(faceIndex) * 4);
  return true;
}

const SfntTable* FindTable(const std::vector<SfntTable>& tables, const char tag[5]) {
  const uint32_t wanted = Be32(std::string(tag, 4), 0);
  for (const SfntTable& t : tables)
    if (t.tag == wanted) return &t;
  return nullptr;
}

// A single-face file of the face's tables, each at a four-byte boundary.
std::string SingleFaceFile(const std::string& file, size_t directory, const std::vector<SfntTable>& tables) {
  const uint16_t count = uint16_t(tables.size());
  uint16_t power = 1, log2 = 0;
  while (power * 2 <= count) {
    power = uint16_t(power * 2);
    ++log2;
  }
  std::string out;
  PutBe32(out, Be32(file, directory));
  PutBe16(out, count);
  PutBe16(out, power * 16u);
  PutBe16(out, log2);
  PutBe16(out, count * 16u - power * 16u);
  size_t offset = 12 + size_t(count) * 16;
  for (const SfntTable& t : tables) {
    PutBe32(out, t.tag);
    PutBe32(out, t.checksum);
    PutBe32(out, uint32_t(offset));
    PutBe32(out, t.length);
    offset += (size_t(t.length) + 3) & ~size_t(3);
  }
  for (const SfntTable& t : tables) {
    out.append(file, t.offset, t.length);
    out.append((4 - t.length % 4) % 4, '\0');
  }
  return out;
}

EmbeddedProgram TrueTypeFace(const std::string& sfnt, int32_t faceIndex) {
  EmbeddedProgram p;
  size_t at = 0;
  std::vector<SfntTable> tables;
  if (!FaceDirectory(sfnt, faceIndex, &at) || !ReadTableDirectory(sfnt, at, &tables)) return p;
  if (FindTable(tables, "glyf") == nullptr || FindTable(tables, "loca") == nullptr) return p;
  p.kind = EmbeddedProgramKind::kTrueType;
  p.bytes = StartsWith(sfnt, "ttcf") ? SingleFaceFile(sfnt, at, tables) : sfnt;
  return p;
}

EmbeddedProgram CffProgram(const std::string& file, int32_t faceIndex) {
  EmbeddedProgram p;
  size_t at = 0;
  std::vector<SfntTable> tables;
  if (FaceDirectory(file, faceIndex, &at) && ReadTableDirectory(file, at, &tables)) {
    const SfntTable* cff = FindTable(tables, "CFF ");
    if (cff == nullptr || cff->length == 0) return p;  // CFF2 has no place in a PDF
    p.bytes = file.substr(cff->offset, cff->length);
  } else if (faceIndex == 0 && file.size() > 4 && file[0] == 1) {
    p.bytes = file;  // a bare CFF program (major version 1)
  } else {
    return p;
  }
  p.kind = EmbeddedProgramKind::kCFF;
  return p;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// The hex digits from `at` on, blanks skipped, as bytes, up to the first other character (whose
// place goes to *end); an odd last digit counts as its high half.
std::string DecodeHex(const std::string& s, size_t at, size_t limit, size_t* end) {
  std::string out;
  int high = -1;
  for (; at < limit; ++at) {
    if (IsBlank(s[at])) continue;
    const int v = HexValue(s[at]);
    if (v < 0) break;
    if (high < 0) {
      high = v;
    } else {
      out += char(high << 4 | v);
      high = -1;
    }
  }
  if (high >= 0) out += char(high << 4);
  if (end != nullptr) *end = at;
  return out;
}

// The TrueType font a Type 42 font carries: its sfnts array of hex strings joined, each string's
// padding byte dropped.
EmbeddedProgram Type42Face(const std::string& file, int32_t faceIndex) {
  const size_t key = file.find("/sfnts");
  if (faceIndex != 0 || key == std::string::npos) return {};
  size_t at = file.find_first_not_of(" \t\r\n\f", key + 6);
  if (at == std::string::npos || file[at] != '[') return {};
  std::string sfnt;
  for (++at; at < file.size();) {
    if (IsBlank(file[at])) {
      ++at;
    } else if (file[at] == '<') {
      size_t end = 0;
      std::string part = DecodeHex(file, at + 1, file.size(), &end);
      if (end >= file.size() || file[end] != '>') return {};
      if (part.size() % 2 == 1 && part.back() == '\0') part.pop_back();
      sfnt += part;
      at = end + 1;
    } else if (file[at] == ']') {
      return TrueTypeFace(sfnt, 0);
    } else {
      return {};  // strings of other kinds are not read
    }
  }
  return {};
}

// The three parts of a Type 1 program saved as PFB segments.
EmbeddedProgram Type1FromSegments(const std::string& file) {
  std::string parts[3];
  int part = 0;
  for (size_t at = 0; at + 2 <= file.size();) {
    if (static_cast<unsigned char>(file[at]) != 0x80) return {};
    const int type = file[at + 1];
    if (type == 3) break;
    if (at + 6 > file.size()) return {};
    uint32_t length = 0;
    for (int i = 3; i >= 0; --i) length = length << 8 | static_cast<unsigned char>(file[at + 2 + i]);
    at += 6;
    if (length > file.size() - at) return {};
    if (type == 2) {
      if (part == 2) return {};
      part = 1;
    } else if (type == 1) {
      if (part == 1) part = 2;
    } else {
      return {};
    }
    parts[part].append(file, at, length);
    at += length;
  }
  if (parts[0].empty() || parts[1].empty()) return {};
  EmbeddedProgram p;
  p.kind = EmbeddedProgramKind::kType1;
  p.length1 = int64_t(parts[0].size());
  p.length2 = int64_t(parts[1].size());
  p.length3 = int64_t(parts[2].size());
  p.bytes = parts[0] + parts[1] + parts[2];
  return p;
}

// Where the trailer of a Type 1 program starts: its 512 zeros, or as many as there are, before
// the last cleartomark; the end of the file without one.
size_t Type1TrailerStart(const std::string& file, size_t from) {
  const size_t mark = file.rfind("cleartomark");
  if (mark == std::string::npos || mark < from) return file.size();
  size_t start = mark, zeros = 0;
  for (size_t at = mark; at > from && zeros < kTrailerZeros;) {
    const char c = file[--at];
    if (c == '0') {
      ++zeros;
      start = at;
    } else if (!IsBlank(c)) {
      break;
    }
  }
  return start;
}

// A Type 1 program as one text (PFA, its encrypted part in hex) or with its encrypted part in
// binary after the clear text.
EmbeddedProgram Type1FromText(const std::string& file) {
  const size_t eexec = file.find("eexec");
  if (eexec == std::string::npos) return {};
  size_t encrypted = eexec + 5;
  while (encrypted < file.size() && IsBlank(file[encrypted])) ++encrypted;
  const size_t trailer = Type1TrailerStart(file, encrypted);
  if (trailer <= encrypted) return {};
  std::string binary;
  const bool hex = trailer - encrypted >= 4 &&
                   std::all_of(file.begin() + long(encrypted), file.begin() + long(encrypted) + 4,
                               [](char c) { return HexValue(c) >= 0; });
  if (hex) {
    size_t end = 0;
    binary = DecodeHex(file, encrypted, trailer, &end);
  } else {
    binary = file.substr(encrypted, trailer - encrypted);
  }
  if (binary.empty()) return {};
  EmbeddedProgram p;
  p.kind = EmbeddedProgramKind::kType1;
  p.length1 = int64_t(encrypted);
  p.length2 = int64_t(binary.size());
  p.length3 = int64_t(file.size() - trailer);
  p.bytes = file.substr(0, encrypted) + binary + file.substr(trailer);
  return p;
}

}  // namespace

EmbeddedProgram ReadEmbeddedProgram(const std::string& file, int32_t faceIndex, const std::string& format) {
  if (format == "TrueType") return TrueTypeFace(file, faceIndex);
  if (format == "CFF") return CffProgram(file, faceIndex);
  if (format == "Type 42") return Type42Face(file, faceIndex);
  if (format == "Type 1" && faceIndex == 0) {
    if (!file.empty() && static_cast<unsigned char>(file[0]) == 0x80) return Type1FromSegments(file);
    return Type1FromText(file);
  }
  return {};
}
