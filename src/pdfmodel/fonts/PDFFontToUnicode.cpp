// The font's ToUnicode map read into a code-to-Unicode table, with the tests that reject maps
// producers wrote wrongly and the repairs of common faults.

#include "DocumentContext.h"
#include "FontNames.h"
#include "FontStatistics.h"
#include "GlyphNames.h"
#include "PDFFont.h"

namespace {

// Units of one code; the count is the map's own (it may exceed what was kept).
struct CodeUnits {
  int count = 0;
  char16_t u[8] = {};
};

CodeUnits Translate(const PDFFontSource& source, uint32_t code, bool multiByte) {
  CodeUnits units;
  units.count = source.TranslateToUnicode(code, multiByte ? 2 : 1, units.u, 8);
  if (units.count < 0) units.count = 0;
  return units;
}

bool Pair(const CodeUnits& t, char16_t a, char16_t b) { return t.u[0] == a && t.u[1] == b; }
bool Triple(const CodeUnits& t, char16_t a, char16_t b, char16_t c) { return Pair(t, a, b) && t.u[2] == c; }

struct PatternCounts {
  int mapped = 0, doubled = 0, zeroPrefix = 0, repeated = 0;
};

void CountPattern(const CodeUnits& t, uint32_t code, PatternCounts& c) {
  ++c.mapped;
  const char16_t* u = t.u;
  if ((t.count == 2 && u[0] == u[1]) || (t.count == 3 && u[0] == u[2] && u[1] != u[0])) ++c.doubled;
  if (t.count == 2 && u[0] == 0 && u[1] == code) ++c.zeroPrefix;
  if ((t.count == 3 && u[0] == u[1] && u[1] == u[2]) ||
      (t.count == 5 && u[0] == u[2] && u[2] == u[4] && u[1] == u[3]) ||
      (t.count == 6 && u[0] == u[2] && u[2] == u[4] && u[1] == u[3] && u[3] == u[5]))
    ++c.repeated;
}

}  // namespace

// The value of a code's units (the map's rules for the pairs, triples and quadruples producers
// write for one glyph).
static int32_t ValueOfUnits(const CodeUnits& t, int count, DocumentContext* owner) {
  const char16_t* u = t.u;
  switch (count) {
    case 0: return CODE_UNMAPPED;
    case 1: return u[0];
    case 2:
      if (Pair(t, 'f', 'f')) return 0xFB00;
      if (Pair(t, 'f', 'i')) return 0xFB01;
      if (Pair(t, 'f', 'l')) return 0xFB02;
      if (Pair(t, 'T', 'h')) return CODE_LIGATURE_TH;
      if (Pair(t, 'f', 'j')) return CODE_LIGATURE_FJ;
      if (Pair(t, 'f', 't')) return CODE_LIGATURE_FT;
      if (Pair(t, 0xB7, 0x2219)) return 0x2219;
      if (Pair(t, 0x20, 0xA0)) return 0x20;
      if (Pair(t, 0x2D, 0xAD)) return 0x2D;
      if (Pair(t, '(', 0xFFFF)) return '(';
      if (Pair(t, ')', 0xFFFF)) return ')';
      if (u[0] >= 0xD800 && u[0] <= 0xDBFF && u[1] >= 0xDC00 && u[1] <= 0xDFFF) {
        // One character outside the basic plane: kept whole.
        CountStatistic(owner, kStatToUnicodeSurrogatePair);
        return 0x10000 + ((u[0] - 0xD800) << 10) + (u[1] - 0xDC00);
      }
      if (Pair(t, 0x20, '.')) return '.';
      if (u[0] >= 0x80 && u[0] <= 0x9F) return u[1];
      CountStatistic(owner, kStatToUnicodeUnknownPair);
      return CODE_UNMAPPED;
    case 3:
      if (Triple(t, 0x2D, 0xAD, 0x2010)) return 0x2D;
      if (Triple(t, 0x09, 0x0D, 0x20)) return 0x20;
      if (Triple(t, 'f', 'f', 'i')) return 0xFB03;
      if (Triple(t, 'f', 'f', 'l')) return 0xFB04;
      CountStatistic(owner, kStatToUnicodeUnknownTriple);
      return CODE_UNMAPPED;
    case 4:
      if (Triple(t, 0x09, 0x0D, 0x20) && u[3] == 0xA0) return 0x20;
      CountStatistic(owner, kStatToUnicodeUnknownQuad);
      return CODE_UNMAPPED;
    default:
      CountStatistic(owner, kStatToUnicodeTooLong);
      return CODE_UNMAPPED;
  }
}

bool PDFFont::BuildToUnicodeTable(const PDFFontSource& source, std::vector<int32_t>& table) const {
  const uint32_t size = static_cast<uint32_t>(unicode_.size());
  table.assign(size, CODE_UNMAPPED);
  // 1. How the map writes its values: doubled, repeated, or with a zero in front.
  PatternCounts p;
  for (uint32_t code = 0; code < size; ++code) {
    const CodeUnits t = Translate(source, code, multiByte_);
    if (t.count <= 0) continue;
    CountPattern(t, code, p);
    if ((p.mapped != p.repeated && p.mapped != p.doubled && p.mapped != p.zeroPrefix) || p.zeroPrefix > 127) break;
  }
  const bool firstUnitOnly = p.mapped > 1 && (p.mapped == p.repeated || p.mapped == p.doubled);
  if (firstUnitOnly) Count(kStatToUnicodeFirstUnitMode);
  if (p.zeroPrefix > 127) {
    for (uint32_t code = 0; code < size; ++code) table[code] = static_cast<int32_t>(code);
    Count(kStatToUnicodeIdentity);
    return true;
  }
  // 4. The values, and what they look like taken together.
  int mapped = 0, sameAsFirst = 0, privateUse = 0, control = 0, mappedLow = 0, selfLow = 0;
  int32_t first = CODE_UNMAPPED;
  for (uint32_t code = 0; code < size; ++code) {
    const CodeUnits t = Translate(source, code, multiByte_);
    int32_t value = ValueOfUnits(t, firstUnitOnly && t.count > 0 ? 1 : std::min(t.count, 8), owner_);
    if (value == '.' && program_ != nullptr) {
      FontGlyphBox box;
      if (GetCharWidth(static_cast<int32_t>(code), &box) > 0 && box.top == box.bottom && box.right > box.left) {
        value = 0x20;
        Count(kStatToUnicodePeriodAsSpace);
      }
    }
    table[code] = value;
    if (value == CODE_UNMAPPED) continue;
    if (mapped++ == 0) first = value;
    if (value == first) ++sameAsFirst;
    if (value >= 0xF000 && value <= 0xF0FF) ++privateUse;
    // Control values count against the map only where they stand for another code: producers map
    // the control codes to themselves, which says nothing about the map.
    if (value >= 0 && value <= 8 && value != static_cast<int32_t>(code)) ++control;
    if (code < 128) {
      ++mappedLow;
      if (value == static_cast<int32_t>(code)) ++selfLow;
    }
  }
  // 5. A map of ASCII that forgot the space.
  if (selfLow > 2 && mappedLow == selfLow + 1 && size > 0x20 && table[0x20] != 0x20) {
    table[0x20] = 0x20;
    Count(kStatToUnicodeSpaceRepaired);
  }
  // 6. Maps that say nothing.
  const bool dingbats = IsDingbatFamily(familyName_);
  if ((mapped > 1 && sameAsFirst == mapped) || (!dingbats && privateUse == mapped) || control > 1) {
    Count(kStatToUnicodeRejected);
    return false;
  }
  // 7. Small letters where the encoding reads capitals.
  for (uint32_t code = 0; code < size; ++code) {
    const int32_t v = table[code];
    if (v >= 'a' && v <= 'z' && unicode_[code] == v - 0x20) {
      table[code] = v - 0x20;
      Count(kStatToUnicodeCaseFixed);
    }
  }
  return true;
}

bool PDFFont::IsToUnicodeUsable(const PDFFontSource& source) const {
  if (!source.HasToUnicodeStream()) return true;
  std::vector<int32_t> table;
  return BuildToUnicodeTable(source, table);
}

bool PDFFont::ApplyToUnicode(const PDFFontSource& source) {
  if (unicode_.empty() || !source.HasToUnicodeStream()) return false;
  std::vector<int32_t> work;
  if (!BuildToUnicodeTable(source, work)) return false;
  for (size_t code = 0; code < unicode_.size(); ++code) {
    const int32_t v = work[code];
    if (v < 0x20) continue;
    const int32_t entry = unicode_[code];
    // Private-use small capitals of the encoding stay.
    if (v >= 'a' && v <= 'z' && entry == v + 0xF700) continue;
    if (v >= 'A' && v <= 'Z' && entry == v + 0xF720) continue;
    unicode_[code] = v;
    if (code < readByBaseOnly_.size()) readByBaseOnly_.reset(code);
  }
  return true;
}
