#pragma once
// The writers' fuzz targets read their input as a sequence of writer calls in any order, with
// any arguments and records.
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "MSWordWriter.h"

class FuzzCallReader {
 public:
  FuzzCallReader(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
  bool AtEnd() const { return p_ >= end_; }
  uint8_t Byte() { return p_ < end_ ? *p_++ : 0; }

  int32_t Int() {
    static const int32_t kSpecial[] = {0, 1, -1, INT32_MIN, INT32_MAX, 65535, 23820, 90 << 16};
    const uint8_t b = Byte();
    if (b < 8) return kSpecial[b];
    const int16_t v = int16_t(Byte() | Byte() << 8);
    return (b & 1) ? v * 100 : v;
  }

  // Null for a length byte of 255.
  const char16_t* Text(std::u16string& keep) {
    const uint8_t n = Byte();
    if (n == 255) return nullptr;
    keep.clear();
    for (int i = 0; i < (n & 63); ++i) keep += char16_t(Byte() | Byte() << 8);
    return keep.c_str();
  }

  const char* Link(std::string& keep) {
    const uint8_t n = Byte();
    if (n == 255) return nullptr;
    keep.clear();
    for (int i = 0; i < (n & 63); ++i) keep += char(Byte() | 1);  // no inner terminator
    return keep.c_str();
  }

  // Picture bytes, often starting as a JPEG or PNG does.
  const uint8_t* Picture(std::vector<uint8_t>& keep) {
    static const uint8_t kJpeg[] = {0xFF, 0xD8, 0xFF};
    static const uint8_t kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    const uint8_t kind = Byte();
    if (kind == 255) return nullptr;
    keep.clear();
    if (kind & 1) keep.assign(kJpeg, kJpeg + sizeof kJpeg);
    if (kind & 2) keep.assign(kPng, kPng + sizeof kPng);
    for (int i = 0; i < (Byte() & 31); ++i) keep.push_back(Byte());
    return keep.data();
  }

  template <class Record>
  Record Fill() {
    Record r{};
    uint8_t raw[sizeof(Record)] = {};
    for (size_t i = 0; i < sizeof raw; ++i) raw[i] = Byte();
    std::memcpy(static_cast<void*>(&r), raw, sizeof raw);
    return r;
  }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
};

// Makes one call, chosen and filled from the input.
inline void FuzzOneWriterCall(MSWordWriter& w, FuzzCallReader& in) {
  std::u16string text;
  std::string link, faceLink;
  std::vector<uint8_t> picture;
  const auto charFormat = [&] {
    MSWordCharFormat f = in.Fill<MSWordCharFormat>();
    f.link = in.Link(faceLink);
    return f;
  };
  switch (in.Byte() % 35) {
    case 0: w.SetTitle(in.Text(text)); break;
    case 1: w.SetAuthor(in.Text(text)); break;
    case 2: w.SetSubject(in.Text(text)); break;
    case 3: w.SetKeywords(in.Text(text)); break;
    case 4: w.SetApplicationName(in.Text(text)); break;
    case 5: w.Succeeded(); break;
    case 6: { int32_t a = in.Int(), b = in.Int(), c = in.Int(), d = in.Int(), e = in.Int(), f = in.Int(); w.BeginPage(a, b, c, d, e, f); break; }
    case 7: w.EndPage(in.Byte() & 1); break;
    case 8: w.BeginPath(); break;
    case 9: { bool behind = in.Byte() & 1; w.PaintPath(behind, in.Link(link)); break; }
    case 10: { int32_t x = in.Int(), y = in.Int(); w.MoveTo(x, y); break; }
    case 11: { int32_t x = in.Int(), y = in.Int(); w.LineTo(x, y); break; }
    case 12: { int32_t a = in.Int(), b = in.Int(), c = in.Int(), d = in.Int(), e = in.Int(), f = in.Int(); w.CurveTo(a, b, c, d, e, f); break; }
    case 13: w.ClosePath(); break;
    case 14: { MSWordCharFormat f = charFormat(); w.SetCharFormat(in.Byte() & 1 ? nullptr : &f); break; }
    case 15: { MSWordParaFormat f = in.Fill<MSWordParaFormat>(); w.BeginParagraph(&f); break; }
    case 16: w.WriteText(in.Text(text)); break;
    case 17: w.EndParagraph(in.Byte() & 1); break;
    case 18: { MSWordTextBox b = in.Fill<MSWordTextBox>(); w.BeginTextBox(&b); break; }
    case 19: w.EndTextBox(); break;
    case 20: {
      MSWordImage image = in.Fill<MSWordImage>();
      image.data = in.Picture(picture);
      image.dataSize = image.data ? int32_t(picture.size()) : 0;
      w.InsertImage(&image, in.Link(link));
      break;
    }
    case 21: {
      MSWordCharFormat f = charFormat();
      int32_t l = in.Int(), t = in.Int(), r = in.Int(), b = in.Int(), rotation = in.Int(), z = in.Int();
      w.WriteTextShape(l, t, r, b, &f, rotation, z, in.Text(text), in.Link(link));
      break;
    }
    case 22: { int32_t a = in.Int(), b = in.Int(), c = in.Int(), d = in.Int(), e = in.Int(); bool s = in.Byte() & 1; int32_t f = in.Int(), g = in.Int(); w.SetLineStyle(a, b, c, d, e, s, f, g); break; }
    case 23: {
      bool filled = in.Byte() & 1;
      int32_t c = in.Int(), o = in.Int(), pw = in.Int(), ph = in.Int(), format = in.Byte() % 4;
      const uint8_t* data = in.Picture(picture);
      w.SetFillStyle(filled, c, o, pw, ph, format, data, data ? int32_t(picture.size()) : 0);
      break;
    }
    case 24: { int32_t x = in.Int(), y = in.Int(); w.BeginTable(x, y); break; }
    case 25: w.EndTable(); break;
    case 26: w.BeginRow(); break;
    case 27: { int32_t h = in.Int(); w.EndRow(h, in.Byte() & 1); break; }
    case 28: w.BeginCell(); break;
    case 29: { MSWordTableCell c = in.Fill<MSWordTableCell>(); w.EndCell(&c); break; }
    case 30: { int32_t a = in.Int(), b = in.Int(), c = in.Int(), d = in.Int(); w.SetCellPadding(a, b, c, d); break; }
    case 31: { int32_t a = in.Int(), b = in.Int(), c = in.Int(), d = in.Int(); w.BeginFlowRegion(a, b, c, d); break; }
    case 32: w.EndFlowRegion(); break;
    case 33: w.BeginTextBox(nullptr); break;
    case 34: w.EndParagraph(false); break;
  }
}
