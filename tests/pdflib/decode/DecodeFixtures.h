#pragma once
// Fixtures for the image decoders: a bilevel pattern, files made from it by ImageMagick, PDFs that
// carry encoded data as an image for poppler's pdfimages to decode, and the answers of those tools.
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../../support/PdfFixtures.h"

namespace decodetest {

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A folder of its own for each test, removed at the end.
class TempFolder {
 public:
  TempFolder() {
    path_ = std::filesystem::temp_directory_path() / ("pdflib-decode-" + std::to_string(::getpid()) + "-" +
                                                      std::to_string(counter_++));
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
  static inline int counter_ = 0;
};

// A bilevel pattern of width x height as PBM rows (1 is black), with stripes and scattered dots.
inline std::string PatternRows(int width, int height) {
  std::string rows;
  size_t rowBytes = size_t(width + 7) / 8;
  for (int y = 0; y < height; ++y) {
    std::string row(rowBytes, '\0');
    for (int x = 0; x < width; ++x) {
      bool black = (x > width / 5 && x < width / 2.5) || ((x * 7 + y * 13) % 11 == 0) || y == height / 2;
      if (black) row[size_t(x / 8)] = char(uint8_t(row[size_t(x / 8)]) | (0x80 >> (x % 8)));
    }
    rows += row;
  }
  return rows;
}

inline void WritePbm(const std::string& path, int width, int height, const std::string& rows) {
  WriteFile(path, "P4\n" + std::to_string(width) + " " + std::to_string(height) + "\n" + rows);
}

// The pixel rows of a PNM file (P4, P5 or P6), header skipped.
inline std::string PnmRows(const std::string& path) {
  std::string bytes = ReadFile(path);
  size_t pos = 0;
  int fields = bytes.size() > 1 && bytes[1] == '4' ? 3 : 4;
  for (int seen = 0; seen < fields && pos < bytes.size();) {
    while (pos < bytes.size() && std::isspace(uint8_t(bytes[pos]))) ++pos;
    if (bytes[pos] == '#') {
      while (pos < bytes.size() && bytes[pos] != '\n') ++pos;
      continue;
    }
    while (pos < bytes.size() && !std::isspace(uint8_t(bytes[pos]))) ++pos;
    ++seen;
  }
  return bytes.substr(pos + 1);
}

// A one-page PDF showing one image XObject with the given dictionary entries and encoded data.
inline void WriteImagePdf(const std::string& path, const std::string& imageEntries, const std::string& data) {
  QPDF q;
  q.emptyPDF();
  QPDFObjectHandle image = QPDFObjectHandle::newStream(&q, data);
  image.replaceDict(QPDFObjectHandle::parse("<< /Type /XObject /Subtype /Image " + imageEntries + " >>"));
  QPDFObjectHandle page = q.makeIndirectObject(QPDFObjectHandle::parse(
      "<< /Type /Page /MediaBox [0 0 200 200] /Resources << /XObject << /Im0 null >> >> >>"));
  page.getKey("/Resources").getKey("/XObject").replaceKey("/Im0", image);
  page.replaceKey("/Contents", QPDFObjectHandle::newStream(&q, "q 200 0 0 200 0 0 cm /Im0 Do Q"));
  QPDFPageDocumentHelper(q).addPage(page, false);
  QPDFWriter w(q, path.c_str());
  w.setStreamDataMode(qpdf_s_preserve);
  w.write();
}

// pdfimages' decoding of the one image of a PDF, as PNM rows.
inline std::string PdfimagesRows(const std::string& pdf, const std::string& prefix) {
  if (fixtures::Run("pdfimages " + fixtures::Quote(pdf) + " " + fixtures::Quote(prefix)) != 0) return {};
  for (const char* ext : {"-000.pbm", "-000.pgm", "-000.ppm"})
    if (std::filesystem::exists(prefix + ext)) return PnmRows(prefix + ext);
  return {};
}

// ImageMagick's decoding of a picture file as raw 8-bit samples of a colour model ("rgb", "cmyk",
// "gray", or "alpha" for the alpha channel as grey).
inline std::string MagickSamples(const std::string& file, const std::string& model) {
  std::string out;
  std::string what = model == "alpha" ? " -alpha extract -depth 8 gray:-" : " -depth 8 " + model + ":-";
  if (fixtures::Run("(convert " + fixtures::Quote(file) + what + " 2>/dev/null)", &out) != 0) return {};
  return out;
}

}  // namespace decodetest
