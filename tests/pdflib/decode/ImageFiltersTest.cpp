#include "ImageFilters.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "ASError.h"
#include "DecodeFixtures.h"

namespace {

using namespace decodetest;

ASErrorCode ErrorOf(const std::function<void()>& body) { return PDFLTry(body); }

int MaxDifference(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return 256;
  int worst = 0;
  for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(int(uint8_t(a[i])) - int(uint8_t(b[i]))));
  return worst;
}

std::string Inverted(std::string bytes) {
  for (char& c : bytes) c = char(~uint8_t(c));
  return bytes;
}

// One-bit rows with the bits past the last pixel cleared (writers fill them either way).
std::string Unpadded(std::string rows, int width) {
  size_t rowBytes = size_t(width + 7) / 8;
  uint8_t mask = uint8_t(0xFF << ((8 - width % 8) % 8));
  for (size_t i = rowBytes - 1; i < rows.size(); i += rowBytes) rows[i] = char(uint8_t(rows[i]) & mask);
  return rows;
}

TEST(ImageSize, LimitsAndRowBytes) {
  EXPECT_EQ(ImageRowBytes(9, 1, 1), 2u);
  EXPECT_EQ(ImageRowBytes(3, 3, 4), 5u);
  EXPECT_EQ(ImageRowBytes(10, 4, 16), 80u);
  struct Case {
    uint64_t w, h, c, bpc;
    ASErrorCode error;
  } cases[] = {
      {100, 100, 3, 8, kASErrNone},
      {0, 100, 3, 8, kPDErrBadFile},
      {100, 100, 0, 8, kPDErrBadFile},
      {1u << 20, 1u << 20, 1, 1, kASErrLimit},
      {1u << 30, 1, 1, 8, kASErrLimit},
      {20000, 20000, 4, 16, kASErrLimit},
      {UINT64_MAX, UINT64_MAX, 3, 8, kASErrLimit},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ErrorOf([&] { CheckImageSize(c.w, c.h, c.c, c.bpc); }), c.error) << c.w << "x" << c.h;
}

class DCT : public ::testing::TestWithParam<const char*> {};

// JPEG files of every colour model, as ImageMagick decodes them (Adobe's inverted CMYK included).
TEST_P(DCT, AgreesWithImageMagick) {
  TempFolder dir;
  std::string model = GetParam();
  std::string jpg = dir / "picture.jpg";
  std::string colourspace = model == "cmyk" ? "CMYK" : model == "gray" ? "Gray" : "sRGB";
  ASSERT_EQ(fixtures::Run("convert -size 67x41 gradient:orange-navy -swirl 90 -colorspace " + colourspace + " " +
                          fixtures::Quote(jpg)),
            0);
  DecodedSamples s = DecodeDCT(ReadFile(jpg), -1);
  EXPECT_EQ(s.width, 67);
  EXPECT_EQ(s.height, 41);
  EXPECT_EQ(s.components, model == "cmyk" ? 4 : model == "gray" ? 1 : 3);
  EXPECT_LE(MaxDifference(s.data, MagickSamples(jpg, model)), 1);
}

INSTANTIATE_TEST_SUITE_P(Models, DCT, ::testing::Values("rgb", "cmyk", "gray"));

TEST(DCTErrors, DamagedAndOversizedData) {
  TempFolder dir;
  std::string jpg = dir / "small.jpg";
  ASSERT_EQ(fixtures::Run("convert -size 16x16 xc:red " + fixtures::Quote(jpg)), 0);
  std::string bytes = ReadFile(jpg);
  EXPECT_EQ(ErrorOf([] { DecodeDCT("not a jpeg", -1); }), kPDErrBadFile);
  EXPECT_EQ(ErrorOf([&] { DecodeDCT(bytes.substr(0, 30), -1); }), kPDErrBadFile);
  // The frame header claims 60000 x 60000 pixels: refused before anything that size is made.
  size_t sof = bytes.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  bytes.replace(sof + 5, 4, "\xEA\x60\xEA\x60");
  EXPECT_EQ(ErrorOf([&] { DecodeDCT(bytes, -1); }), kASErrLimit);
  // Data cut short in its coded part decodes what is there.
  std::string big = dir / "big.jpg";
  ASSERT_EQ(fixtures::Run("convert -size 64x64 gradient:red-blue -swirl 120 " + fixtures::Quote(big)), 0);
  std::string cut = ReadFile(big);
  DecodedSamples partial;
  EXPECT_EQ(ErrorOf([&] { partial = DecodeDCT(cut.substr(0, cut.size() * 2 / 3), -1); }), kASErrNone);
  EXPECT_EQ(partial.data.size(), 64u * 64 * 3);
}

const std::string kData = std::string(VOZIVO_TEST_DATA) + "/pdflib/decode/";
constexpr int kPatternWidth = 100, kPatternHeight = 37;

// CCITT data from ImageMagick (made once by the data folder's script), decoded by poppler as well.
TEST(CCITT, AgreesWithThePatternAndPdfimages) {
  TempFolder dir;
  const int w = kPatternWidth, h = kPatternHeight;
  std::string pattern = PnmRows(kData + "pattern.pbm");
  struct Case {
    const char* file;
    CCITTParams params;
    const char* parms;
  } cases[] = {
      {"pattern.g4", {-1, false, w, h, true, false}, "/K -1"},
      {"pattern.g3", {0, false, w, h, true, false}, "/K 0 /EndOfLine true"},
      {"pattern.g3", {0, false, w, 0, true, false}, "/K 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string data = ReadFile(kData + c.file);
    DecodedSamples s = DecodeCCITT(data, c.params, h);
    ASSERT_EQ(s.width, w);
    ASSERT_EQ(s.height, h);
    EXPECT_EQ(s.bitsPerComponent, 1);
    // PBM and BlackIs1 have black as one; PDF's default has it as zero.
    EXPECT_EQ(Unpadded(Inverted(s.data), w), pattern);
    std::string pdf = dir / "image.pdf";
    WriteImagePdf(pdf,
                  "/Width 100 /Height 37 /BitsPerComponent 1 /ColorSpace /DeviceGray /Filter /CCITTFaxDecode "
                  "/DecodeParms << /Columns 100 " + std::string(c.parms) + " >>",
                  data);
    EXPECT_EQ(Unpadded(Inverted(s.data), w), Unpadded(PdfimagesRows(pdf, dir / "out"), w));
    CCITTParams black = c.params;
    black.blackIs1 = true;
    EXPECT_EQ(Unpadded(DecodeCCITT(data, black, h).data, w), pattern);
  }
}

TEST(CCITT, ShortAndDamagedData) {
  std::string data = ReadFile(kData + "pattern.g4");
  CCITTParams p{-1, false, kPatternWidth, 0, true, false};
  // Half the data: the rows it reaches, then white.
  DecodedSamples half = DecodeCCITT(data.substr(0, data.size() / 2), p, kPatternHeight);
  ASSERT_EQ(half.data.size(), 13u * kPatternHeight);
  EXPECT_EQ(half.data.substr(half.data.size() - 13), std::string(13, '\xFF'));
  EXPECT_EQ(ErrorOf([&] { DecodeCCITT(std::string(50, '\0'), p, kPatternHeight); }), kPDErrBadFile);
  p.columns = 0;
  EXPECT_EQ(ErrorOf([&] { DecodeCCITT(data, p, kPatternHeight); }), kPDErrBadFile);
  p.columns = 1 << 30;
  EXPECT_EQ(ErrorOf([&] { DecodeCCITT(data, p, 1 << 20); }), kASErrLimit);
}

// An embedded JBIG2 stream (a generic region coded with MMR) against the pattern and poppler.
TEST(JBIG2, AgreesWithThePatternAndPdfimages) {
  TempFolder dir;
  std::string data = ReadFile(kData + "pattern.jb2");
  std::string pattern = PnmRows(kData + "pattern.pbm");
  DecodedSamples s = DecodeJBIG2(data, "");
  ASSERT_EQ(s.width, kPatternWidth);
  ASSERT_EQ(s.height, kPatternHeight);
  EXPECT_EQ(Unpadded(Inverted(s.data), kPatternWidth), pattern);
  std::string pdf = dir / "image.pdf";
  WriteImagePdf(pdf, "/Width 100 /Height 37 /BitsPerComponent 1 /ColorSpace /DeviceGray /Filter /JBIG2Decode", data);
  EXPECT_EQ(Unpadded(Inverted(s.data), kPatternWidth), Unpadded(PdfimagesRows(pdf, dir / "out"), kPatternWidth));
  // Globals that hold nothing of use do not disturb the page.
  EXPECT_EQ(Unpadded(DecodeJBIG2(data, std::string(8, '\0')).data, kPatternWidth), Unpadded(s.data, kPatternWidth));
}

TEST(JBIG2, DamagedAndOversizedPages) {
  std::string data = ReadFile(kData + "pattern.jb2");
  EXPECT_EQ(ErrorOf([] { DecodeJBIG2("", ""); }), kPDErrBadFile);
  EXPECT_EQ(ErrorOf([] { DecodeJBIG2(std::string(100, '\x55'), ""); }), kPDErrBadFile);
  EXPECT_NE(ErrorOf([&] { DecodeJBIG2(data.substr(0, 20), ""); }), kASErrNone);
  // A page of 200000 x 200000 pixels is refused, not allocated.
  EXPECT_NE(ErrorOf([&] { DecodeJBIG2(ReadFile(kData + "huge.jb2"), ""); }), kASErrNone);
}

// JPEG 2000 from ImageMagick, as ImageMagick decodes it.
TEST(JPX, AgreesWithImageMagick) {
  struct Case {
    const char* file;
    const char* model;
    int components;
  } cases[] = {{"picture.jp2", "rgb", 3}, {"picture.j2k", "rgb", 3}, {"gray.jp2", "gray", 1}, {"alpha.jp2", "rgb", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    DecodedSamples s = DecodeJPX(ReadFile(kData + c.file), false);
    EXPECT_EQ(s.width, 40);
    EXPECT_EQ(s.height, 30);
    EXPECT_EQ(s.components, c.components);
    EXPECT_TRUE(s.alpha.empty());
    EXPECT_LE(MaxDifference(s.data, MagickSamples(kData + c.file, c.model)), 1);
  }
  DecodedSamples withMask = DecodeJPX(ReadFile(kData + "alpha.jp2"), true);
  EXPECT_EQ(withMask.components, 3);
  EXPECT_EQ(withMask.declaredComponents, 3);
  EXPECT_LE(MaxDifference(withMask.alpha, MagickSamples(kData + "alpha.jp2", "alpha")), 1);
}

TEST(JPX, DamagedAndOversizedData) {
  std::string data = ReadFile(kData + "picture.j2k");
  EXPECT_EQ(ErrorOf([] { DecodeJPX("not jpeg 2000", false); }), kPDErrBadFile);
  EXPECT_EQ(ErrorOf([&] { DecodeJPX(data.substr(0, 60), false); }), kPDErrBadFile);
  // The size marker claims 200000 x 200000 pixels in one tile: refused before decoding.
  size_t siz = data.find("\xFF\x51");
  ASSERT_NE(siz, std::string::npos);
  const std::string huge("\x00\x03\x0D\x40\x00\x03\x0D\x40", 8);
  data.replace(siz + 6, 8, huge);
  data.replace(siz + 22, 8, huge);
  EXPECT_EQ(ErrorOf([&] { DecodeJPX(data, false); }), kASErrLimit);
}

}  // namespace
