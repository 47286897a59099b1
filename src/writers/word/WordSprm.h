#pragma once
// Word 97 property modifiers (sprms): a 16-bit opcode and its operand, little-endian, appended
// to a property run's bytes.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "LittleEndian.h"

namespace sprm {

// Character properties.
constexpr uint16_t kCPicLocation = 0x6A03;
constexpr uint16_t kCFBold = 0x0835;
constexpr uint16_t kCFItalic = 0x0836;
constexpr uint16_t kCFStrike = 0x0837;
constexpr uint16_t kCFShadow = 0x0839;
constexpr uint16_t kCFSmallCaps = 0x083A;
constexpr uint16_t kCFCaps = 0x083B;
constexpr uint16_t kCKul = 0x2A3E;
constexpr uint16_t kCDxaSpace = 0x8840;
constexpr uint16_t kCIco = 0x2A42;
constexpr uint16_t kCHps = 0x4A43;
constexpr uint16_t kCHpsPos = 0x4845;
constexpr uint16_t kCIss = 0x2A48;
constexpr uint16_t kCRgFtc0 = 0x4A4F;
constexpr uint16_t kCRgFtc2 = 0x4A51;
constexpr uint16_t kCCharScale = 0x4852;
constexpr uint16_t kCFSpec = 0x0855;
constexpr uint16_t kCFBoldBi = 0x085C;
constexpr uint16_t kCFItalicBi = 0x085D;
constexpr uint16_t kCHpsBi = 0x4A61;
constexpr uint16_t kCRgLid0_80 = 0x486D;
constexpr uint16_t kCRgLid1_80 = 0x486E;
constexpr uint16_t kCCv = 0x6870;
constexpr uint16_t kCFNoProof = 0x0875;
// Paragraph properties.
constexpr uint16_t kPJc80 = 0x2403;
constexpr uint16_t kPDxaRight80 = 0x840E;
constexpr uint16_t kPDxaLeft80 = 0x840F;
constexpr uint16_t kPDxaLeft180 = 0x8411;
constexpr uint16_t kPDyaLine = 0x6412;
constexpr uint16_t kPDyaBefore = 0xA413;
constexpr uint16_t kPDyaAfter = 0xA414;
constexpr uint16_t kPFInTable = 0x2416;
constexpr uint16_t kPFTtp = 0x2417;
constexpr uint16_t kPDxaAbs = 0x8418;
constexpr uint16_t kPDyaAbs = 0x8419;
constexpr uint16_t kPPc = 0x261B;
constexpr uint16_t kPDxaFromText = 0x842F;
constexpr uint16_t kPFWidowControl = 0x2431;
constexpr uint16_t kPFAutoSpaceDE = 0x2437;
constexpr uint16_t kPFAutoSpaceDN = 0x2438;
constexpr uint16_t kPFAdjustRight = 0x2448;
constexpr uint16_t kPDxaRight = 0x845D;
constexpr uint16_t kPDxaLeft = 0x845E;
constexpr uint16_t kPDxaLeft1 = 0x8460;
constexpr uint16_t kPJc = 0x2461;
constexpr uint16_t kPHugePapx = 0x6646;
constexpr uint16_t kPItap = 0x6649;
// Table properties.
constexpr uint16_t kTDyaRowHeight = 0x9407;
constexpr uint16_t kTDefTable = 0xD608;
constexpr uint16_t kTDefTableShd80 = 0xD609;
constexpr uint16_t kTPc = 0x360D;
constexpr uint16_t kTDxaAbs = 0x940E;
constexpr uint16_t kTDyaAbs = 0x940F;
constexpr uint16_t kTDefTableShd = 0xD612;
constexpr uint16_t kTTableWidth = 0xF614;
constexpr uint16_t kTCellTopColor = 0xD61A;
constexpr uint16_t kTCellLeftColor = 0xD61B;
constexpr uint16_t kTCellBottomColor = 0xD61C;
constexpr uint16_t kTCellRightColor = 0xD61D;
constexpr uint16_t kTWidthIndent = 0xF661;
// Section properties.
constexpr uint16_t kSFEndnote = 0x3012;
constexpr uint16_t kSPgnStart = 0x501C;
constexpr uint16_t kSBOrientation = 0x301D;
constexpr uint16_t kSXaPage = 0xB01F;
constexpr uint16_t kSYaPage = 0xB020;
constexpr uint16_t kSDxaLeft = 0xB021;
constexpr uint16_t kSDxaRight = 0xB022;
constexpr uint16_t kSDyaTop = 0x9023;
constexpr uint16_t kSDyaBottom = 0x9024;
constexpr uint16_t kSDzaGutter = 0xB025;
constexpr uint16_t kSDmPaperReq = 0x5026;

// A value as a 16-bit operand, held inside the signed 16-bit range.
inline uint16_t Clamp16(int64_t v) { return uint16_t(int16_t(std::clamp<int64_t>(v, -32768, 32767))); }

inline void Add8(std::vector<uint8_t>& out, uint16_t op, uint8_t v) {
  ole::AppendU16(out, op);
  out.push_back(v);
}
inline void Add16(std::vector<uint8_t>& out, uint16_t op, int64_t v) {
  ole::AppendU16(out, op);
  ole::AppendU16(out, Clamp16(v));
}
inline void Add32(std::vector<uint8_t>& out, uint16_t op, uint32_t v) {
  ole::AppendU16(out, op);
  ole::AppendU32(out, v);
}

// The character properties of break, mark and closing characters: 12 points.
inline std::vector<uint8_t> TwelvePoint() {
  std::vector<uint8_t> s;
  Add16(s, kCHps, 24);
  Add16(s, kCHpsBi, 24);
  return s;
}

}  // namespace sprm
