// Pictures made ready for writers, checked with ImageMagick, which also makes the fixtures.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "PDFStatistics.h"
#include "PictureEncoding.h"
#include "PictureStatistics.h"
#include "RasterImage.h"
#include "RunFolder.h"
#include "WriterPicture.h"

namespace {

namespace fs = std::filesystem;

// A folder of its own per test program run, removed at the end.
const fs::path& Dir() {
  static const testsupport::RunFolder folder("writer-picture-test");
  return folder.path();
}

std::string Run(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  pclose(pipe);
  while (!output.empty() && (output.back() == '\n' || output.back() == ' ')) output.pop_back();
  return output;
}

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A picture made by ImageMagick from its arguments and an output type (such as "PNG24:"), kept
// for the whole run.
const std::vector<uint8_t>& Fixture(const std::string& name, const std::string& arguments,
                                    const std::string& type = "") {
  static std::map<std::string, std::vector<uint8_t>> made;
  auto found = made.find(name);
  if (found != made.end()) return found->second;
  Run("convert " + arguments + " " + type + (Dir() / name).string());
  std::vector<uint8_t> bytes = ReadBytes(Dir() / name);
  if (name.size() > 4 && name.substr(name.size() - 4) == ".bmp" && bytes.size() > 14)
    bytes.erase(bytes.begin(), bytes.begin() + 14);  // the page model keeps bitmaps without a file header
  return made[name] = bytes;
}

// "<format> <width>x<height> <colour space>" as ImageMagick sees the prepared picture, and for a
// PNG its colour type (0 grey, 2 true colour, 3 indexed).
std::string Identify(const WriterPicture& picture) {
  const fs::path path = Dir() / "identify.bin";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(picture.data), picture.size);
  std::string result = Run("identify -format '%m %wx%h %[colorspace]' " + path.string());
  if (result.rfind("PNG", 0) == 0)
    result += " " + Run("identify -format '%[png:IHDR.color_type]' " + path.string()).substr(0, 1);
  return result;
}

std::string PixelAt(const WriterPicture& picture, int x, int y) {
  const fs::path path = Dir() / "pixel.bin";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(picture.data), picture.size);
  return Run("convert " + path.string() + " -format '%[pixel:p{" + std::to_string(x) + "," + std::to_string(y) +
             "}]' info:");
}

WriterPictureSource Source(const std::vector<uint8_t>& bytes, int32_t format, int32_t width, int32_t height) {
  WriterPictureSource s;
  s.data = bytes.data();
  s.size = int32_t(bytes.size());
  s.format = format;
  s.pixelWidth = width;
  s.pixelHeight = height;
  return s;
}

constexpr int32_t kDegree = 1 << 16;

const std::vector<uint8_t>& Gradient300Png() { return Fixture("g300.png", "-size 300x300 gradient:red-blue", "PNG24:"); }

TEST(WriterPicture, ResolutionIsReducedToWhatTheOutputUses) {
  const struct {
    PDFDocumentOutputType type;
    int32_t width, height, frameWidth, frameHeight;
    const char* result;
  } cases[] = {
      {PDFOUT_DOC, 300, 300, 144, 144, "JPEG 120x120 sRGB"},   // 3000 dpi: 1200 at most
      {PDFOUT_XLS, 300, 300, 144, 144, "JPEG 20x20 sRGB"},     // 200 at most
      {PDFOUT_MOBI, 300, 300, 144, 144, "JPEG 20x20 sRGB"},
      {PDFOUT_XLS, 300, 300, 1440, 2880, "JPEG 300x300 sRGB"}, // 300 x 150 dpi: only one above
      {PDFOUT_RTF, 300, 300, 0, 0, "PNG 300x300 sRGB 2"},        // no frame: nothing known
  };
  for (const auto& c : cases) {
    WriterPicture picture;
    int32_t statistics[kStatisticsCount] = {};
    ASSERT_TRUE(PrepareWriterPicture(Source(Gradient300Png(), 2, c.width, c.height), {0, false, c.frameWidth, c.frameHeight},
                                     c.type, 0, statistics, &picture));
    EXPECT_EQ(Identify(picture), c.result) << c.type << " " << c.frameWidth;
    std::istringstream words(c.result);
    std::string format, size;
    words >> format >> size;
    EXPECT_EQ(std::to_string(picture.pixelWidth) + "x" + std::to_string(picture.pixelHeight), size) << c.type;
  }
}

TEST(WriterPicture, BooksShowAtMost600By800Pixels) {
  const std::vector<uint8_t>& big = Fixture("g800.jpg", "-size 800x600 gradient:red-blue -quality 90");
  WriterPicture picture;
  ASSERT_TRUE(PrepareWriterPicture(Source(big, 1, 800, 600), {0, false, 11520, 8640}, PDFOUT_EPUB, 0, nullptr, &picture));
  EXPECT_EQ(Identify(picture), "JPEG 600x450 sRGB");
  // Turned a quarter, the limits swap: 800 / 800 leaves it as it is, but it is turned upright.
  ASSERT_TRUE(PrepareWriterPicture(Source(big, 1, 800, 600), {90 * kDegree, false, 11520, 8640}, PDFOUT_EPUB, 0,
                                   nullptr, &picture));
  EXPECT_EQ(Identify(picture), "JPEG 600x800 sRGB");
  EXPECT_EQ(picture.angle, 0);
}

TEST(WriterPicture, MirroredAndTurnedPicturesAreMadeUpright) {
  // Red above, blue below.
  const std::vector<uint8_t>& png = Fixture("halves.png", "-size 4x4 xc:red -size 4x4 xc:blue -append", "PNG24:");
  WriterPicture picture;
  int32_t statistics[kStatisticsCount] = {};
  ASSERT_TRUE(PrepareWriterPicture(Source(png, 2, 4, 8), {0, true, 1440, 2880}, PDFOUT_RTF, 0, statistics, &picture));
  EXPECT_FALSE(picture.mirrored);
  EXPECT_EQ(PixelAt(picture, 0, 0), "srgb(0,0,255)");
  ASSERT_TRUE(PrepareWriterPicture(Source(png, 2, 4, 8), {90 * kDegree, false, 1440, 2880}, PDFOUT_RTF, 0, statistics,
                                   &picture));
  EXPECT_EQ(picture.angle, 0);
  EXPECT_EQ(picture.pixelWidth, 8);
  EXPECT_EQ(PixelAt(picture, 0, 0), "srgb(255,0,0)");  // turned left: the top comes to the left
  EXPECT_EQ(PixelAt(picture, 7, 0), "srgb(0,0,255)");
  // Any other angle keeps the pixels; the writer turns the shape.
  const std::vector<uint8_t>& jpeg = Fixture("g64.jpg", "-size 64x64 gradient:red-blue");
  ASSERT_TRUE(PrepareWriterPicture(Source(jpeg, 1, 64, 64), {30 * kDegree, false, 1440, 1440}, PDFOUT_DOC, 0, statistics,
                                   &picture));
  EXPECT_EQ(picture.angle, 30 * kDegree);
  EXPECT_EQ(picture.data, jpeg.data());  // an upright JPEG that needs nothing is not decoded
  EXPECT_EQ(statistics[kStatsPictureOddAngle], 1);
}

TEST(WriterPicture, ATransparentColourKeepsThePictureAsItIs) {
  WriterPictureSource s = Source(Gradient300Png(), 2, 300, 300);
  s.transparentColor = 0xFFFFFF;
  WriterPicture picture;
  ASSERT_TRUE(PrepareWriterPicture(s, {270 * kDegree, false, 144, 144}, PDFOUT_DOC, 0x10, nullptr, &picture));
  EXPECT_EQ(Identify(picture), "PNG 300x300 sRGB 2");  // not reduced, not greyed, still PNG
  EXPECT_EQ(picture.angle, 0);                             // but upright
  ASSERT_TRUE(PrepareWriterPicture(s, {0, false, 144, 144}, PDFOUT_MOBI, 0, nullptr, &picture));
  EXPECT_EQ(Identify(picture), "JPEG 300x300 sRGB");  // MOBI re-encodes every PNG
}

TEST(WriterPicture, EveryPictureReachesTheWriterAsJpegOrPng) {
  const std::vector<uint8_t>& dib24 = Fixture("true.bmp", "-size 32x32 gradient:red-blue -type TrueColor", "BMP3:");
  const std::vector<uint8_t>& dib8 = Fixture("palette.bmp", "-size 32x32 gradient:red-blue -colors 16 -type Palette", "BMP3:");
  const std::vector<uint8_t>& gif = Fixture("p.gif", "-size 32x32 gradient:red-blue -colors 16");
  const std::vector<uint8_t>& png8 = Fixture("p8.png", "-size 32x32 gradient:red-blue", "PNG8:");
  const struct {
    const std::vector<uint8_t>* bytes;
    int32_t format;
    PDFDocumentOutputType type;
    int32_t frame;  // twips for the 32 pixels: 1440 is 32 dpi, 144 is 320 dpi
    const char* result;
  } cases[] = {
      {&dib24, 0, PDFOUT_DOC, 144, "JPEG 32x32 sRGB"},  // worth re-encoding
      {&dib24, 0, PDFOUT_DOC, 1440, "PNG 32x32 sRGB 2"},  // low resolution: kept lossless
      {&dib8, 0, PDFOUT_RTF, 144, "PNG 32x32 sRGB 3"},
      {&dib8, 0, PDFOUT_MOBI, 1440, "JPEG 32x32 sRGB"},  // a palette JPEG cannot hold: 24 bits first
      {&gif, 3, PDFOUT_RTF, 1440, "PNG 32x32 sRGB 3"},      // a GIF is never handed on
      {&png8, 2, PDFOUT_MOBI, 1440, "PNG 32x32 sRGB 3"},    // re-encoded, and still PNG
  };
  for (const auto& c : cases) {
    WriterPicture picture;
    ASSERT_TRUE(PrepareWriterPicture(Source(*c.bytes, c.format, 32, 32), {0, false, c.frame, c.frame}, c.type, 0,
                                     nullptr, &picture))
        << c.format << " " << c.type;
    EXPECT_EQ(Identify(picture), c.result) << c.format << " " << c.type << " " << c.frame;
    EXPECT_TRUE(picture.format == 1 || picture.format == 2);
  }
}

TEST(WriterPicture, GreyPicturesOnRequest) {
  WriterPicture picture;
  ASSERT_TRUE(PrepareWriterPicture(Source(Gradient300Png(), 2, 300, 300), {0, false, 14400, 14400}, PDFOUT_RTF, 0x10,
                                   nullptr, &picture));
  EXPECT_EQ(Identify(picture), "PNG 300x300 Gray 0");
}

TEST(WriterPicture, PicturesThatCannotBeWrittenAreLeftOut) {
  const std::vector<uint8_t> garbage = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  const std::vector<uint8_t>& small = Fixture("s16.png", "-size 16x40 xc:red", "PNG24:");
  WriterPicture picture;
  int32_t statistics[kStatisticsCount] = {};
  EXPECT_FALSE(PrepareWriterPicture(Source(garbage, 0, 4, 4), {}, PDFOUT_RTF, 0, statistics, &picture));
  EXPECT_FALSE(PrepareWriterPicture(Source(garbage, 2, 4, 4), {}, PDFOUT_RTF, 0, statistics, &picture));
  EXPECT_FALSE(PrepareWriterPicture(Source(garbage, 9, 4, 4), {}, PDFOUT_RTF, 0, statistics, &picture));
  EXPECT_EQ(statistics[kStatsPictureNotWritable], 3);
  EXPECT_FALSE(PrepareWriterPicture(WriterPictureSource{}, {}, PDFOUT_RTF, 0, statistics, &picture));
  // Books leave out rules and dots: at most 16 pixels across the line.
  EXPECT_FALSE(PrepareWriterPicture(Source(small, 2, 16, 40), {}, PDFOUT_EPUB, 0, nullptr, &picture));
  EXPECT_TRUE(PrepareWriterPicture(Source(small, 2, 16, 40), {90 * kDegree, false, 800, 320}, PDFOUT_EPUB, 0, nullptr,
                                   &picture));
  EXPECT_TRUE(PrepareWriterPicture(Source(small, 2, 16, 40), {}, PDFOUT_RTF, 0, nullptr, &picture));
}

// A 24-bit packed bitmap of the given pixels, rows from the bottom, padded to 4 bytes.
std::vector<uint8_t> Bitmap(int width, int height, const std::vector<uint32_t>& pixels) {
  const int stride = (width * 24 + 31) / 32 * 4;
  std::vector<uint8_t> dib(40 + size_t(stride) * height);
  const auto put32 = [&](size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) dib[at + k] = uint8_t(v >> (8 * k));
  };
  put32(0, 40);
  put32(4, uint32_t(width));
  put32(8, uint32_t(height));
  dib[12] = 1;
  dib[14] = 24;
  for (int i = 0; i < width * height; ++i) {
    uint8_t* p = &dib[40 + size_t(i / width) * stride + (i % width) * 3];
    p[0] = uint8_t(pixels[i]);
    p[1] = uint8_t(pixels[i] >> 8);
    p[2] = uint8_t(pixels[i] >> 16);
  }
  return dib;
}

TEST(DibIsGray, GreyBlackAndWhiteOrNeither) {
  bool bw = false;
  EXPECT_TRUE(dib_is_gray(Bitmap(3, 2, {0, 0xFFFFFF, 0, 0xFFFFFF, 0, 0}).data(), 40 + 2 * 12, &bw));
  EXPECT_TRUE(bw);
  EXPECT_TRUE(dib_is_gray(Bitmap(3, 2, {0, 0x808080, 0, 0xFFFFFF, 0, 0}).data(), 40 + 2 * 12, &bw));
  EXPECT_FALSE(bw);
  EXPECT_FALSE(dib_is_gray(Bitmap(3, 2, {0, 0x808081, 0, 0, 0, 0}).data(), 40 + 2 * 12, &bw));
  // Rows that the bytes do not hold, and bitmaps of other depths, are not looked at.
  EXPECT_FALSE(dib_is_gray(Bitmap(3, 2, {0, 0, 0, 0, 0, 0}).data(), 40 + 12, &bw));
  std::vector<uint8_t> eightBit = Bitmap(3, 2, {0, 0, 0, 0, 0, 0});
  eightBit[14] = 8;
  EXPECT_FALSE(dib_is_gray(eightBit.data(), eightBit.size(), &bw));
  EXPECT_FALSE(dib_is_gray(nullptr, 0, &bw));
}

TEST(EncodeImageToMemory, PackedBitmapsAsTheyAreOthersEncoded) {
  const std::vector<uint8_t> dib = Bitmap(3, 2, {0xFF, 0xFF00, 0xFF0000, 0, 0x808080, 0xFFFFFF});
  RasterImage image(dib.data(), uint32_t(dib.size()), picture_type_to_raster_format(0));
  ASSERT_TRUE(image.IsValid());
  int32_t statistics[kStatisticsCount] = {};
  const std::vector<uint8_t> packed = encode_image_to_memory(image, 0, 0, statistics);
  ASSERT_GE(packed.size(), dib.size());
  EXPECT_TRUE(std::equal(dib.begin() + 40, dib.end(), packed.begin() + (packed.size() - (dib.size() - 40))));
  EXPECT_EQ(statistics[kStatsPictureReencoded], 0);
  const std::vector<uint8_t> png = encode_image_to_memory(image, 2, 1, statistics);
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png[1], 'P');
  EXPECT_EQ(statistics[kStatsPictureReencoded], 1);
  EXPECT_TRUE(encode_image_to_memory(image, 7, 0, statistics).empty());
  EXPECT_EQ(statistics[kStatsPictureEncodeFailed], 1);
}

}  // namespace

// One picture placed many times is made ready once: each placement gets the same bytes and counts
// what was done to it; another placement, other bytes of the same size or another output are not
// taken for it.
TEST(WriterPicture, APicturePlacedAgainIsTheSameAndCountedAgain) {
  const std::vector<uint8_t>& red = Gradient300Png();
  ASSERT_FALSE(red.empty());
  int32_t statistics[kStatisticsCount] = {};
  WriterPicture first, again, other;
  ASSERT_TRUE(PrepareWriterPicture(Source(red, 2, 300, 300), {0, false, 144, 144}, PDFOUT_DOC, 0, statistics, &first));
  ASSERT_TRUE(PrepareWriterPicture(Source(red, 2, 300, 300), {0, false, 144, 144}, PDFOUT_DOC, 0, statistics, &again));
  EXPECT_EQ(std::vector<uint8_t>(again.data, again.data + again.size),
            std::vector<uint8_t>(first.data, first.data + first.size));
  EXPECT_NE(again.data, first.data);  // each its own bytes
  EXPECT_EQ(statistics[kStatsPictureResampled], 2);
  EXPECT_EQ(Identify(again), "JPEG 120x120 sRGB");
  ASSERT_TRUE(PrepareWriterPicture(Source(red, 2, 300, 300), {0, false, 288, 288}, PDFOUT_DOC, 0, statistics, &other));
  EXPECT_EQ(Identify(other), "JPEG 240x240 sRGB");
  ASSERT_TRUE(PrepareWriterPicture(Source(red, 2, 300, 300), {0, false, 144, 144}, PDFOUT_XLS, 0, statistics, &other));
  EXPECT_EQ(Identify(other), "JPEG 20x20 sRGB");
  // Bitmaps of one size and description, red and blue: the second is not the first again.
  const std::vector<uint8_t>& redDib = Fixture("red.bmp", "-size 32x32 xc:red -type TrueColor", "BMP3:");
  const std::vector<uint8_t>& blueDib = Fixture("blue.bmp", "-size 32x32 xc:blue -type TrueColor", "BMP3:");
  ASSERT_EQ(redDib.size(), blueDib.size());
  WriterPicture redMade, blueMade;
  ASSERT_TRUE(PrepareWriterPicture(Source(redDib, 0, 32, 32), {0, false, 1440, 1440}, PDFOUT_RTF, 0, nullptr, &redMade));
  ASSERT_TRUE(PrepareWriterPicture(Source(blueDib, 0, 32, 32), {0, false, 1440, 1440}, PDFOUT_RTF, 0, nullptr, &blueMade));
  EXPECT_EQ(PixelAt(redMade, 5, 5), "srgb(255,0,0)");
  EXPECT_EQ(PixelAt(blueMade, 5, 5), "srgb(0,0,255)");
  // A picture left as it is points at the bytes of the placement's own source.
  const std::vector<uint8_t> copy = red;
  WriterPicture kept;
  ASSERT_TRUE(PrepareWriterPicture(Source(red, 2, 300, 300), {0, false, 0, 0}, PDFOUT_RTF, 0, nullptr, &kept));
  ASSERT_TRUE(PrepareWriterPicture(Source(copy, 2, 300, 300), {0, false, 0, 0}, PDFOUT_RTF, 0, nullptr, &kept));
  EXPECT_EQ(kept.data, copy.data());
}

TEST(WriterPicture, BooksKeepAJpegAsItIsOnlyWithinTheirRecordSize) {
  // Both 500 x 500 pixels in a frame of 3 inches (under 200 dpi): only the size of the bytes differs.
  const std::vector<uint8_t>& small = Fixture("flat500.jpg", "-size 500x500 gradient:red-blue -quality 50");
  const std::vector<uint8_t>& large = Fixture("noise500.jpg", "-size 500x500 plasma:fractal -quality 100");
  ASSERT_LT(small.size(), 127u * 1024);
  ASSERT_GT(large.size(), 127u * 1024);
  WriterPicture picture;
  ASSERT_TRUE(PrepareWriterPicture(Source(small, 1, 500, 500), {0, false, 4320, 4320}, PDFOUT_MOBI, 0, nullptr, &picture));
  EXPECT_EQ(picture.data, small.data());
  ASSERT_TRUE(PrepareWriterPicture(Source(large, 1, 500, 500), {0, false, 4320, 4320}, PDFOUT_MOBI, 0, nullptr, &picture));
  EXPECT_EQ(Identify(picture), "JPEG 500x500 sRGB");
  EXPECT_LE(picture.size, 127 * 1024);
  // Other formats take the large one as it is.
  ASSERT_TRUE(PrepareWriterPicture(Source(large, 1, 500, 500), {0, false, 4320, 4320}, PDFOUT_EPUB, 0, nullptr, &picture));
  EXPECT_EQ(picture.data, large.data());
}
