// Pages drawn into memory: the geometry of the matrix and destination rectangle, pixel for pixel
// against poppler's own pdftoppm, without annotations, in RGB and grey.
#include "PDPageDrawToMemory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../support/LayerFixtures.h"

namespace {

// A page with a red square at the crop box's lower left corner, a blue one at its upper right, and
// a green annotation over everything (which the drawing must leave out).
std::string MakePage(int rotate) {
  // The process id and the rotation both go into the name, so the parameterised tests and runs
  // side by side do not overwrite each other's file.
  std::string path = testing::TempDir() + "/draw-" + std::to_string(::getpid()) + "-" + std::to_string(rotate) + ".pdf";
  layer::PageSpec spec;
  spec.mediaBox = "[0 0 200 100]";
  // Red covers 20..60 by 10..30 and blue 140..180 by 70..90, so each touches a corner of the 160
  // by 80 point crop box set below.
  spec.content = "1 0 0 rg 20 10 40 20 re f 0 0 1 rg 140 70 40 20 re f";
  spec.edit = [rotate](QPDF& q, QPDFObjectHandle& page) {
    page.replaceKey("/CropBox", QPDFObjectHandle::parse("[20 10 180 90]"));
    page.replaceKey("/Rotate", QPDFObjectHandle::newInteger(rotate));
    QPDFObjectHandle ap = QPDFObjectHandle::newStream(&q, "0 1 0 rg 0 0 200 100 re f");
    ap.replaceDict(QPDFObjectHandle::parse("<< /Type /XObject /Subtype /Form /BBox [0 0 200 100] >>"));
    // Parsed text cannot hold a stream, so /N starts as null and is replaced by the appearance
    // stream afterwards.
    QPDFObjectHandle annot = q.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Annot /Subtype /Square /Rect [0 0 200 100] /AP << /N null >> >>"));
    annot.getKey("/AP").replaceKey("/N", ap);
    page.replaceKey("/Annots", QPDFObjectHandle::newArray({annot}));
  };
  layer::WritePages(path, {spec});
  return path;
}

// The stride counts bytes from one row to the next, padding included, while width counts pixels.
struct Picture {
  int width = 0, height = 0, stride = 0, components = 0;
  std::vector<uint8_t> bytes;
  // Points at the first component of a pixel, the others following it. Nothing checks the range,
  // so x and y must lie inside the picture.
  const uint8_t* At(int x, int y) const { return &bytes[size_t(y) * size_t(stride) + size_t(x) * size_t(components)]; }
};

// The page drawn under flipped matrix x scale x extra, into the transformed crop box (whole units).
Picture Draw(PDPage page, double scale, const ASFixedMatrix& extra, const char* space, ASFixedMatrix* used = nullptr) {
  ASFixedMatrix f, s{DoubleToFixed(scale), 0, 0, DoubleToFixed(scale), 0, 0};
  PDPageGetFlippedMatrix(page, &f);
  ASFixedMatrixConcat(&f, &f, &s);
  ASFixedMatrixConcat(&f, &f, &extra);
  ASFixedRect crop, b;
  PDPageGetCropBox(page, &crop);
  ASFixedMatrixTransformRect(&b, &f, &crop);
  // ASFixed has 16 fraction bits, so dividing by 65536 and multiplying again drops the fraction,
  // towards zero: 320.5 becomes 320. Callers that need the same rectangle must round the same way.
  for (ASFixed* v : {&b.left, &b.top, &b.right, &b.bottom}) *v = *v / 65536 * 65536;
  Picture p;
  p.components = std::string(space) == "DeviceRGB" ? 3 : 1;
  // With no buffer the call only tells the size needed; the second call draws into a buffer of
  // exactly that size and must return the same number.
  int32_t size = PDPageDrawContentsToMemory(page, 1, &f, nullptr, 0, ASAtomFromString(space), 8, &b, nullptr, 0, nullptr, nullptr);
  p.width = (b.right - b.left) / 65536;
  p.height = (b.top - b.bottom) / 65536;
  // Rows are padded to a multiple of four bytes: five RGB pixels take 15 bytes and a stride of 16.
  p.stride = (p.width * p.components + 3) / 4 * 4;
  EXPECT_EQ(size, p.stride * p.height);
  // Bytes the drawing leaves alone read as white.
  p.bytes.assign(size_t(size), 0xFF);
  EXPECT_EQ(PDPageDrawContentsToMemory(page, 65, &f, nullptr, 7, ASAtomFromString(space), 8, &b, p.bytes.data(), size,
                                       nullptr, nullptr),
            size);
  // The caller needs this very matrix to find where a point of the page landed.
  if (used) *used = f;
  return p;
}

// The pixel a user-space point falls on.
const uint8_t* PixelOf(const Picture& p, const ASFixedMatrix& f, double x, double y, const ASFixedRect& b) {
  // b must be the rounded rectangle the picture was drawn into. Its bottom is the smallest v and
  // so the first row. At scale 2 without rotation, (40, 20) lies (40 - 20) * 2 = 40 pixels from
  // the left and (90 - 20) * 2 = 140 rows down, the middle of the red square.
  ASFixedPoint in{DoubleToFixed(x), DoubleToFixed(y)}, out;
  ASFixedMatrixTransform(&out, &f, &in);
  return p.At(int(FixedToDouble(out.h)) - b.left / 65536, int(FixedToDouble(out.v)) - b.bottom / 65536);
}

// The parameter is the page's /Rotate in degrees.
class DrawToMemory : public ::testing::TestWithParam<int> {};

TEST_P(DrawToMemory, PixelsWhereTheMatrixPutsThem) {
  std::string path = MakePage(GetParam());
  layer::DocHolder doc(layer::OpenDoc(path));
  PDPage page = PDDocAcquirePage(doc.get(), 0);
  // The first matrix is the identity. The second sends (h, v) to (-v, h), a quarter turn that puts
  // the destination rectangle at negative coordinates, so its left edge has to be subtracted
  // properly.
  for (const ASFixedMatrix& extra : {ASFixedMatrix{}, ASFixedMatrix{0, fixedOne, -fixedOne, 0, 0, 0}}) {
    ASFixedMatrix f;
    Picture p = Draw(page, 2.0, extra, "DeviceRGB", &f);
    ASFixedMatrix flipped;
    PDPageGetFlippedMatrix(page, &flipped);
    ASFixedRect crop, b;
    PDPageGetCropBox(page, &crop);
    ASFixedMatrixTransformRect(&b, &f, &crop);
    for (ASFixed* v : {&b.left, &b.top, &b.right, &b.bottom}) *v = *v / 65536 * 65536;
    // An odd number of quarter turns swaps the sides. Rotate 270 with the extra turn makes 3 + 1 =
    // 4, so the picture is 320 by 160 again.
    bool turned = (GetParam() / 90 + (extra.b != 0)) % 2 == 1;
    EXPECT_EQ(p.width, turned ? 160 : 320);
    EXPECT_EQ(p.height, turned ? 320 : 160);
    // The three probes are the centres of the red square, the blue square and the crop box, far
    // enough from any edge that antialiasing cannot change them.
    const uint8_t* red = PixelOf(p, f, 40, 20, b);
    const uint8_t* blue = PixelOf(p, f, 160, 80, b);
    const uint8_t* white = PixelOf(p, f, 100, 50, b);
    EXPECT_EQ(std::vector<int>(red, red + 3), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(std::vector<int>(blue, blue + 3), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(std::vector<int>(white, white + 3), (std::vector<int>{255, 255, 255}));  // no annotation
  }
  // The page goes back before the holder closes its document at the end of the scope.
  PDPageRelease(page);
  std::remove(path.c_str());
}

// At 72 dots per inch the picture is the crop box as pdftoppm draws it without annotations.
TEST_P(DrawToMemory, AgreesWithPdftoppm) {
  std::string path = MakePage(GetParam());
  std::string ppm = path + "-out";
  // pdftoppm takes the media box unless told -cropbox, and -singlefile keeps the page number out
  // of the output name.
  ASSERT_EQ(fixtures::Run("pdftoppm -r 72 -cropbox -hide-annotations -singlefile " + fixtures::Quote(path) + " " + fixtures::Quote(ppm)), 0);
  std::string theirs;
  {
    std::ifstream in(ppm + ".ppm", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    theirs = s.str();
  }
  int w = 0, h = 0, max = 0;
  int used = 0;
  // %n is not counted in the result, hence 3. For "P6\n160 80\n255\n" it stores 13, and one more
  // byte, the newline, is skipped to reach the pixels.
  ASSERT_EQ(std::sscanf(theirs.c_str(), "P6 %d %d %d%n", &w, &h, &max, &used), 3);
  theirs = theirs.substr(size_t(used) + 1);
  layer::DocHolder doc(layer::OpenDoc(path));
  PDPage page = PDDocAcquirePage(doc.get(), 0);
  Picture p = Draw(page, 1.0, ASFixedMatrix{}, "DeviceRGB");
  // The loop below indexes our picture by their size, so a mismatch must end the test here.
  ASSERT_EQ(p.width, w);
  ASSERT_EQ(p.height, h);
  // Counts components, not pixels, that differ by more than 8 of 255. Their rows are packed
  // without padding; ours go through At and its stride.
  int different = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c)
        if (std::abs(int(p.At(x, y)[c]) - int(uint8_t(theirs[size_t((y * w + x) * 3 + c)]))) > 8) ++different;
  EXPECT_EQ(different, 0);
  // Grey has one component, so the stride is the width rounded up to four. Draw itself checks the
  // byte count.
  Picture gray = Draw(page, 1.0, ASFixedMatrix{}, "DeviceGray");
  EXPECT_EQ(gray.stride, (w + 3) / 4 * 4);
  PDPageRelease(page);
  std::remove(path.c_str());
  std::remove((ppm + ".ppm").c_str());
}

INSTANTIATE_TEST_SUITE_P(Rotations, DrawToMemory, ::testing::Values(0, 90, 180, 270));

TEST(DrawToMemoryArguments, RefusedBeforeDrawing) {
  std::string path = MakePage(0);
  layer::DocHolder doc(layer::OpenDoc(path));
  PDPage page = PDDocAcquirePage(doc.get(), 0);
  ASFixedMatrix f;
  PDPageGetFlippedMatrix(page, &f);
  // Ten RGB pixels take 30 bytes, padded to 32, so the small rectangle needs 320 bytes and the 64
  // of the buffer are too few.
  ASFixedRect small{0, Int16ToFixed(10), Int16ToFixed(10), 0}, empty{0, 0, 0, 0};
  // 90000 bytes a row times 30000 rows is 2.7 billion, more than the int32_t size can hold.
  ASFixedRect huge{0, Int16ToFixed(30000), Int16ToFixed(30000), 0};
  uint8_t buffer[64];
  ASAtom rgb = ASAtomFromString("DeviceRGB");
  EXPECT_EQ(PDFLTry([&] { PDPageDrawContentsToMemory(page, 1, &f, nullptr, 0, rgb, 8, &empty, nullptr, 0, nullptr, nullptr); }),
            kASErrBadParm);
  EXPECT_EQ(PDFLTry([&] { PDPageDrawContentsToMemory(page, 1, &f, nullptr, 0, rgb, 8, &huge, nullptr, 0, nullptr, nullptr); }),
            kASErrLimit);
  EXPECT_EQ(PDFLTry([&] { PDPageDrawContentsToMemory(page, 1, &f, nullptr, 0, rgb, 8, &small, buffer, 64, nullptr, nullptr); }),
            kASErrBadParm);
  // The colour space is refused even when only the size is asked for.
  EXPECT_EQ(PDFLTry([&] {
              PDPageDrawContentsToMemory(page, 1, &f, nullptr, 0, ASAtomFromString("DeviceCMYK"), 8, &small, nullptr, 0, nullptr, nullptr);
            }),
            kASErrBadParm);
  PDPageRelease(page);
  std::remove(path.c_str());
}

}  // namespace
