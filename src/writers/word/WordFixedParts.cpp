#include "WordFixedParts.h"

#include <cstring>
#include <string>

#include "Guid.h"
#include "LittleEndian.h"

namespace {

constexpr ole::Guid kWordDocumentClass = {0x00020906, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

void AppendCountedAnsi(std::vector<uint8_t>& out, const char* text) {
  ole::AppendU32(out, uint32_t(std::strlen(text) + 1));
  ole::AppendBytes(out, text, std::strlen(text) + 1);
}

// A style name: its length, the UTF-16 characters and a zero.
void AppendStyleName(std::vector<uint8_t>& out, const char16_t* name) {
  std::u16string s(name);
  ole::AppendU16(out, uint16_t(s.size()));
  for (char16_t c : s) ole::AppendU16(out, c);
  ole::AppendU16(out, 0);
}

void AppendStdHeader(std::vector<uint8_t>& out, uint16_t stiAndFlags, uint16_t stkAndBase,
                     uint16_t upxAndNext, uint16_t bchUpe, uint16_t grfstd) {
  for (uint16_t v : {stiAndFlags, stkAndBase, upxAndNext, bchUpe, grfstd}) ole::AppendU16(out, v);
}

}  // namespace

std::vector<uint8_t> WordCompObj() {
  std::vector<uint8_t> out;
  ole::AppendU16(out, 1);
  ole::AppendU16(out, 0xFFFE);
  ole::AppendU32(out, 0x00000A03);
  ole::AppendU32(out, 0xFFFFFFFF);
  uint8_t clsid[16];
  kWordDocumentClass.WriteTo(clsid);
  ole::AppendBytes(out, clsid, 16);
  AppendCountedAnsi(out, "Microsoft Word Document");
  AppendCountedAnsi(out, "MSWordDoc");
  AppendCountedAnsi(out, "Word.Document.8");
  ole::AppendU32(out, 0x71B239F4);
  for (int i = 0; i < 3; ++i) ole::AppendU32(out, 0);
  return out;
}

std::vector<uint8_t> WordStyleSheet() {
  std::vector<uint8_t> out;
  ole::AppendU16(out, 18);  // cbStshi
  for (uint16_t v : {15, 10, 1, 91, 15, 2, 0, 0, 0}) ole::AppendU16(out, v);
  // istd 0: "Normal", a paragraph style with a paragraph and a character property list.
  ole::AppendU16(out, 48);
  AppendStdHeader(out, 0x4000, 0xFFF1, 0x0002, 48, 0x140C);
  AppendStyleName(out, u"Normal");
  ole::AppendU16(out, 2);
  ole::AppendU16(out, 0);  // the paragraph list: istd 0
  ole::AppendU16(out, 16);
  for (uint16_t v : {0x485F, 0x0401, 0x486D, 0x0409, 0x4873, 0x0409, 0x4874, 0x0409})
    ole::AppendU16(out, v);  // languages
  for (int i = 1; i <= 9; ++i) ole::AppendU16(out, 0);
  // istd 10: "Default Paragraph Font", a character style with an empty list.
  ole::AppendU16(out, 60);
  AppendStdHeader(out, 0x4041, 0xFFF2, 0x00A1, 60, 0x0D0C);
  AppendStyleName(out, u"Default Paragraph Font");
  ole::AppendU16(out, 0);
  for (int i = 11; i <= 14; ++i) ole::AppendU16(out, 0);
  return out;
}

std::vector<uint8_t> WordDop() {
  std::vector<uint8_t> d(500, 0);
  auto put16 = [&](int at, uint16_t v) { ole::PutU16(&d[at], v); };
  auto put32 = [&](int at, uint32_t v) { ole::PutU32(&d[at], v); };
  put16(0, 0x0022);  // widow control, footnotes at the page end
  put16(2, 0x0004);  // footnotes numbered from 1
  d[5] = 0x08;
  d[6] = 0x88;
  d[7] = 0x18;
  d[9] = 0xF0;
  put16(10, 720);    // default tab stop
  put16(14, 360);    // hyphenation zone
  put32(20, 0x86E8641B);  // created
  put32(24, 0x86E8641B);  // revised
  put16(32, 2);      // revision
  put32(42, 3);      // characters
  put16(46, 1);      // pages
  put32(48, 1);      // paragraphs
  put16(52, 0x0004); // endnotes numbered from 1
  put16(54, 3);      // endnotes at the end of the document
  put32(56, 1);      // lines
  put32(64, 3);
  put16(68, 1);
  put32(70, 1);
  put32(74, 1);
  put16(82, 0x0321); // page view at 100 %
  put32(84, 0x0010F000);
  put16(90, 0x0003);
  put16(400, 1701);  // drawing grid
  put16(402, 1984);
  put16(404, 120);
  put16(406, 120);
  put16(408, 0x0083);
  put16(410, 0x0012);
  put32(426, 3);
  put32(430, 3);
  put16(494, 2);     // endnote numbers in lower-case Roman
  return d;
}
