#pragma once
// Builds EXIF sections (big- or little-endian TIFF directories) for the EXIF and JPEG tests.
#include <cstdint>
#include <string>
#include <vector>

namespace imagetest {

struct ExifEntry {
  uint16_t tag;
  uint16_t format;
  uint32_t count;
  std::vector<uint8_t> value;  // in the file's byte order; -1 link below replaces it
  int link = -1;               // index of a directory whose offset is the value
};

struct ExifBuilder {
  bool bigEndian = true;
  std::vector<std::vector<ExifEntry>> dirs;  // dirs[0] is the first directory

  void Put16(std::vector<uint8_t>& out, uint32_t v) const {
    if (bigEndian) {
      out.push_back(uint8_t(v >> 8));
      out.push_back(uint8_t(v));
    } else {
      out.push_back(uint8_t(v));
      out.push_back(uint8_t(v >> 8));
    }
  }
  void Put32(std::vector<uint8_t>& out, uint32_t v) const {
    if (bigEndian) {
      Put16(out, v >> 16);
      Put16(out, v & 0xFFFF);
    } else {
      Put16(out, v & 0xFFFF);
      Put16(out, v >> 16);
    }
  }
  std::vector<uint8_t> U16(uint32_t v) const {
    std::vector<uint8_t> o;
    Put16(o, v);
    o.resize(4);
    return o;
  }
  std::vector<uint8_t> U32(uint32_t v) const {
    std::vector<uint8_t> o;
    Put32(o, v);
    return o;
  }
  std::vector<uint8_t> Rational(uint32_t num, uint32_t den) const {
    std::vector<uint8_t> o;
    Put32(o, num);
    Put32(o, den);
    return o;
  }

  // The TIFF structure: header, then each directory followed by its outside values.
  std::vector<uint8_t> Tiff() const {
    std::vector<uint32_t> offsets;
    uint32_t at = 8;
    for (const auto& d : dirs) {
      offsets.push_back(at);
      at += 2 + 12 * uint32_t(d.size()) + 4;
      for (const auto& e : d)
        if (e.value.size() > 4) at += uint32_t(e.value.size());
    }
    std::vector<uint8_t> out;
    out.push_back(bigEndian ? 'M' : 'I');
    out.push_back(bigEndian ? 'M' : 'I');
    Put16(out, 42);
    Put32(out, 8);
    for (size_t i = 0; i < dirs.size(); ++i) {
      const auto& d = dirs[i];
      uint32_t extra = offsets[i] + 2 + 12 * uint32_t(d.size()) + 4;
      std::vector<uint8_t> outside;
      Put16(out, uint32_t(d.size()));
      for (const auto& e : d) {
        Put16(out, e.tag);
        Put16(out, e.format);
        Put32(out, e.count);
        if (e.link >= 0) {
          Put32(out, offsets[size_t(e.link)]);
        } else if (e.value.size() > 4) {
          Put32(out, extra + uint32_t(outside.size()));
          outside.insert(outside.end(), e.value.begin(), e.value.end());
        } else {
          std::vector<uint8_t> v = e.value;
          v.resize(4);
          out.insert(out.end(), v.begin(), v.end());
        }
      }
      Put32(out, 0);
      out.insert(out.end(), outside.begin(), outside.end());
    }
    return out;
  }

  // The APP1 section with its marker: FF E1, length, "Exif\0\0", TIFF structure.
  std::vector<uint8_t> Section() const {
    std::vector<uint8_t> tiff = Tiff();
    uint32_t len = uint32_t(tiff.size()) + 8;
    std::vector<uint8_t> out = {0xFF, 0xE1, uint8_t(len >> 8), uint8_t(len), 'E', 'x', 'i', 'f', 0, 0};
    out.insert(out.end(), tiff.begin(), tiff.end());
    return out;
  }
};

// A JPEG stream with extra sections placed right after its start-of-image marker.
inline std::vector<uint8_t> InsertAfterSoi(const std::vector<uint8_t>& jpeg,
                                           const std::vector<uint8_t>& sections) {
  std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
  out.insert(out.end(), sections.begin(), sections.end());
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

}  // namespace imagetest
