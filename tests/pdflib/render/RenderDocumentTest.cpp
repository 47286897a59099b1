/*
 * Opens PDFs through PdfRenderDoc, draws parts of their pages into RGB buffers and checks the
 * pixels against the document layer's matrices, poppler's pdftoppm and other drawings of the same
 * page. A document is opened in one step with Open or OpenBytes, or with Load followed by Unlock
 * if it is locked; until then it has no page count, geometry or pixels to give. The buffers hold
 * three bytes a pixel with no row padding, which the index arithmetic throughout relies on.
 * Several tests run qpdf or pdftoppm through the shell, so both must be installed.
 */
#include "RenderDocument.h"

#include "BigPdf.h"
#include "PDDoc.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

using render::DrawResult;
using render::PdfRenderDoc;

namespace {

// Some results are put between single quotes in shell commands, so the data folder's path must not
// contain one.
std::string Data(const char* name) { return std::string(VOZIVO_TEST_DATA) + "/preview/" + name; }

// Starts inside out, so the first dark pixel sets all four sides. If there is none, right and
// bottom stay -1 and the comparisons with a real mark fail.
struct Bounds {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive pixels
};

// The box around the black pixels of an RGB picture.
Bounds DarkBounds(const std::vector<uint8_t>& rgb, int width, int height) {
  Bounds b;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      // All three channels must be dark, so the half-covered grey pixels along an edge may be left
      // out; callers allow one pixel for that.
      if (p[0] < 40 && p[1] < 40 && p[2] < 40) {
        b.left = std::min(b.left, x);
        b.top = std::min(b.top, y);
        b.right = std::max(b.right, x);
        b.bottom = std::max(b.bottom, y);
      }
    }
  return b;
}

// Reads a binary PPM (P6) as pdftoppm writes it.
bool ReadPpm(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgb) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxval = 0;
  // A header of another kind or depth is refused before the sizes are used to allocate.
  if (!(in >> magic >> width >> height >> maxval) || magic != "P6" || maxval != 255) return false;
  // Exactly one whitespace byte separates the header from the pixels. Skipping all whitespace
  // would also swallow leading pixel bytes such as 10 or 32.
  in.get();
  rgb.resize(static_cast<size_t>(width) * height * 3);
  // A file with fewer pixels than its header promises fails the read and gives false.
  return static_cast<bool>(in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size())));
}

}  // namespace

TEST(PdfRenderDoc, DrawsTheMarkWhereTheFlippedMatrixPutsIt) {
  // geometry.pdf: a 20-point black square at (200,100)-(220,120) on four pages rotated 0, 90, 180
  // and 270, inside an offset crop box; the library draws, our matrix predicts.
  PdfRenderDoc doc;
  ASSERT_TRUE(doc.Open(Data("geometry.pdf"), ""));
  ASSERT_EQ(doc.PageCount(), 4);
  PDDoc geometry = nullptr;
  ASSERT_EQ(PDFLTry([&] {
              const std::string path = Data("geometry.pdf");
              // Each byte becomes one UTF-16 unit, which is right for ASCII paths only.
              ASPathNameHolder name(std::u16string(path.begin(), path.end()).c_str());
              geometry = PDDocOpenEx(name.get(), ASGetDefaultFileSys(), nullptr, nullptr, true);
            }),
            kASErrNone);
  for (int page = 0; page < 4; ++page) {
    SCOPED_TRACE(page);
    ASFixedMatrix flipped;
    ASFixedRect shown;
    PDPage p = PDDocAcquirePage(geometry, page);
    PDPageGetFlippedMatrix(p, &flipped);
    PDPageGetCropBox(p, &shown);
    // Transformed in place, so shown now holds the crop box as displayed, with its sides swapped
    // on the pages turned by 90 and 270.
    ASFixedMatrixTransformRect(&shown, &flipped, &shown);
    PDPageRelease(p);
    // The drawing document tells the same geometry as the document layer.
    ASFixedRect crop;
    ASFixedMatrix ownFlipped;
    ASSERT_TRUE(doc.GetPageGeometry(page, crop, ownFlipped));
    ASFixedRect layerCrop;
    p = PDDocAcquirePage(geometry, page);
    PDPageGetCropBox(p, &layerCrop);
    PDPageRelease(p);
    // Compared in raw fixed-point units with no tolerance: both sides must arrive at the same
    // numbers, not merely close ones.
    EXPECT_EQ(std::vector<ASFixed>({crop.left, crop.bottom, crop.right, crop.top}),
              std::vector<ASFixed>({layerCrop.left, layerCrop.bottom, layerCrop.right, layerCrop.top}));
    EXPECT_EQ(std::vector<ASFixed>({ownFlipped.a, ownFlipped.b, ownFlipped.c, ownFlipped.d, ownFlipped.h, ownFlipped.v}),
              std::vector<ASFixed>({flipped.a, flipped.b, flipped.c, flipped.d, flipped.h, flipped.v}));
    // At 1.5 the 20-point mark is 30 pixels wide, and a drawing that ignored the scale would miss
    // by far more than the tolerance.
    const double scale = 1.5;
    const int width = static_cast<int>(FixedToDouble(shown.right - shown.left) * scale);
    const int height = static_cast<int>(FixedToDouble(shown.top - shown.bottom) * scale);
    std::vector<uint8_t> rgb;
    ASSERT_EQ(doc.RenderSlice(page, scale, 0, 0, width, height, rgb), DrawResult::ok);
    ASSERT_EQ(rgb.size(), static_cast<size_t>(width) * height * 3);
    const Bounds found = DarkBounds(rgb, width, height);
    // Two opposite corners are enough, but rotation decides which of them ends up left or on top,
    // hence the min and max below.
    ASFixedPoint c1{Int16ToFixed(200), Int16ToFixed(100)}, c2{Int16ToFixed(220), Int16ToFixed(120)};
    ASFixedMatrixTransform(&c1, &flipped, &c1);
    ASFixedMatrixTransform(&c2, &flipped, &c2);
    const double x1 = FixedToDouble(c1.h) * scale, y1 = FixedToDouble(c1.v) * scale;
    const double x2 = FixedToDouble(c2.h) * scale, y2 = FixedToDouble(c2.v) * scale;
    EXPECT_NEAR(found.left, std::min(x1, x2), 1.0);
    EXPECT_NEAR(found.top, std::min(y1, y2), 1.0);
    // The bounds are inclusive, so one is added to get the edge: a mark from 150 to 180 has its
    // last dark pixel at 179.
    EXPECT_NEAR(found.right + 1, std::max(x1, x2), 1.0);
    EXPECT_NEAR(found.bottom + 1, std::max(y1, y2), 1.0);
  }
  PDDocClose(geometry);
}

TEST(PdfRenderDoc, SliceEqualsTheSamePartOfTheWholePage) {
  PdfRenderDoc doc;
  ASSERT_TRUE(doc.Open(Data("geometry.pdf"), ""));
  const double scale = 2;
  std::vector<uint8_t> whole, slice;
  ASSERT_EQ(doc.RenderSlice(1, scale, 0, 0, 600, 800, whole), DrawResult::ok);
  // The slice spans 80..200 by 180..270 and holds the whole 40-pixel mark, which appears in it at
  // 20..60 both ways.
  const int sx = 80, sy = 180, sw = 120, sh = 90;  // across the mark at (100,200)-(140,240)
  ASSERT_EQ(doc.RenderSlice(1, scale, sx, sy, sw, sh, slice), DrawResult::ok);
  // Two blank pictures would agree as well, so dark pixels are counted too, by the red channel
  // alone to count each once.
  int differing = 0, dark = 0;
  for (int y = 0; y < sh; ++y)
    for (int x = 0; x < sw; ++x)
      for (int c = 0; c < 3; ++c) {
        const int a = slice[(static_cast<size_t>(y) * sw + x) * 3 + c];
        // The slice's pixel (20, 20) is the page's (100, 200); 600 is the row width of the whole
        // picture.
        const int b = whole[(static_cast<size_t>(y + sy) * 600 + x + sx) * 3 + c];
        if (std::abs(a - b) > 8) ++differing;
        if (c == 0 && a < 40) ++dark;
      }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(dark, 100);  // the slice does show the mark
}

TEST(PdfRenderDoc, DrawsAsPdftoppmDoes) {
  // pdftoppm is poppler's own command: at the same resolution the pictures agree.
  const auto dir = std::filesystem::temp_directory_path() / ("vozivo-render-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // pdftoppm adds the .ppm ending itself.
  const std::string prefix = (dir / "p").string();
  // pdftoppm counts pages from 1, so its page 2 is index 1 below, and 72 dots per inch is scale
  // 1.0.
  const std::string command =
      "pdftoppm -r 72 -f 2 -l 2 -singlefile '" + Data("pages.pdf") + "' '" + prefix + "' 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  int width = 0, height = 0;
  std::vector<uint8_t> theirs, ours;
  ASSERT_TRUE(ReadPpm(prefix + ".ppm", width, height, theirs));
  // The picture is already in memory, so the folder can go before our own drawing starts.
  std::filesystem::remove_all(dir);
  PdfRenderDoc doc;
  ASSERT_TRUE(doc.Open(Data("pages.pdf"), ""));
  ASSERT_EQ(doc.RenderSlice(1, 1.0, 0, 0, width, height, ours), DrawResult::ok);
  ASSERT_EQ(width, 595);
  ASSERT_EQ(height, 842);
  long total = 0;
  // The mean difference over 595 * 842 * 3 = 1,502,970 components must stay below 0.5, so the sum
  // below 751,485. Small antialiasing differences pass.
  for (size_t i = 0; i < ours.size(); ++i) total += std::abs(int(ours[i]) - int(theirs[i]));
  EXPECT_LT(static_cast<double>(total) / ours.size(), 0.5);
}

TEST(PdfRenderDoc, OpensOnlyWithThePasswordThatOpensIt) {
  // Either the user or the owner password opens the protected file; an empty one does not, and a
  // missing file fails like a wrong password.
  struct Case {
    const char* file;
    const char* password;
    bool opens;
  } cases[] = {{"password.pdf", "", false},   {"password.pdf", "wrong", false}, {"password.pdf", "secret", true},
               {"password.pdf", "owner", true}, {"pages.pdf", "", true},        {"missing.pdf", "", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " / " + c.password);
    PdfRenderDoc doc;
    EXPECT_EQ(doc.Open(Data(c.file), c.password), c.opens);
    EXPECT_EQ(doc.IsOpen(), c.opens);
    // -1 means no open document, as distinct from a count of pages.
    EXPECT_EQ(doc.PageCount(), c.opens ? 3 : -1);
    std::vector<uint8_t> rgb;
    // A locked or closed document is never asked for pages.
    EXPECT_EQ(doc.RenderSlice(0, 1.0, 0, 0, 10, 10, rgb), c.opens ? DrawResult::ok : DrawResult::noPage);
  }
}

TEST(PdfRenderDoc, LockedDocumentOpensWithTheTypedPasswordInItsEncoding) {
  // A non-ASCII password is stored as PDFDocEncoding up to 128-bit keys and as UTF-8 with AES-256:
  // the typed text opens both.
  const auto dir = std::filesystem::temp_directory_path() / ("vozivo-render-pw-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The text goes into qpdf's command as key length and options, and its first three characters
  // name the file.
  for (const std::string key : {"128 --use-aes=y", "256"}) {
    SCOPED_TRACE(key);
    const std::string path = (dir / (key.substr(0, 3) + ".pdf")).string();
    ASSERT_EQ(std::system(("qpdf --encrypt 'grüße' 'owner-ß' " + key + " -- '" + Data("pages.pdf") +
                           "' '" + path + "'")
                              .c_str()),
              0);
    PdfRenderDoc doc;
    // Load tells a locked file from a failed one and keeps it, so that Unlock can be tried without
    // loading again.
    ASSERT_EQ(doc.Load(path), PdfRenderDoc::LoadResult::locked);
    EXPECT_FALSE(doc.IsOpen());
    EXPECT_EQ(doc.PageCount(), -1);
    ASFixedRect crop;
    ASFixedMatrix flipped;
    EXPECT_FALSE(doc.GetPageGeometry(0, crop, flipped));  // a locked document tells nothing
    // A wrong password leaves the document locked and ready for another try. "ss" is not taken for
    // "ß".
    EXPECT_FALSE(doc.Unlock(u"grüsse"));
    EXPECT_TRUE(doc.IsLocked());
    EXPECT_TRUE(doc.Unlock(u"grüße"));
    EXPECT_TRUE(doc.IsOpen());
    EXPECT_EQ(doc.PageCount(), 3);
    EXPECT_TRUE(doc.GetPageGeometry(2, crop, flipped));
  }
  PdfRenderDoc doc;
  EXPECT_EQ(doc.Load(Data("missing.pdf")), PdfRenderDoc::LoadResult::failed);
  // After a failed load nothing is waiting for a password, so Unlock has nothing to open. The same
  // object can still load another file.
  EXPECT_FALSE(doc.Unlock(u"x"));
  EXPECT_EQ(doc.Load(Data("pages.pdf")), PdfRenderDoc::LoadResult::opened);
  std::filesystem::remove_all(dir);
}

TEST(PdfRenderDoc, RefusesDamagedInputAndBadRequests) {
  PdfRenderDoc doc;
  EXPECT_FALSE(doc.OpenBytes({}, ""));
  // It has the header of a PDF but no objects, cross-reference table or trailer to repair from.
  std::string junk = "%PDF-1.4\nthis is not a document\n";
  EXPECT_FALSE(doc.OpenBytes(std::vector<char>(junk.begin(), junk.end()), ""));
  // A file cut in half: either repaired or refused, never a crash.
  std::ifstream in(Data("pages.pdf"), std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The half that is dropped holds the end of the file, where a reader looks for the
  // cross-reference offset, so opening depends on repair.
  bytes.resize(bytes.size() / 2);
  if (doc.OpenBytes(bytes, "")) {
    std::vector<uint8_t> rgb;
    // The results are ignored on purpose: a repaired document may have lost the contents of some
    // pages.
    for (int page = 0; page < doc.PageCount(); ++page) doc.RenderSlice(page, 1.0, 0, 0, 50, 50, rgb);
  }
  // Opened on the same object, which must be usable again after refusals and after a damaged
  // document.
  ASSERT_TRUE(doc.Open(Data("pages.pdf"), ""));
  std::vector<uint8_t> rgb;
  // The file has three pages, so index 3 is the first beyond the end. A page that does not exist
  // gives noPage, while an impossible scale or size gives failed.
  EXPECT_EQ(doc.RenderSlice(3, 1.0, 0, 0, 10, 10, rgb), DrawResult::noPage);
  EXPECT_EQ(doc.RenderSlice(-1, 1.0, 0, 0, 10, 10, rgb), DrawResult::noPage);
  EXPECT_EQ(doc.RenderSlice(0, 0.0, 0, 0, 10, 10, rgb), DrawResult::failed);
  EXPECT_EQ(doc.RenderSlice(0, 1.0, 0, 0, 0, 10, rgb), DrawResult::failed);
  // None of the refused requests may have allocated or filled the buffer.
  EXPECT_TRUE(rgb.empty());
}

TEST(PdfRenderDoc, ReadsLargeFilesAsPagesAreDrawn) {
  // Files of 1 GiB and beyond 2 GiB whose page contents come after a hole: opening and drawing page 1
  // reads the page, not the file, and offsets beyond 32 bits are followed.
  const auto dir = std::filesystem::temp_directory_path() / ("vozivo-render-big-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // 9 << 28 is 2,415,919,104, above the 2,147,483,647 of a signed 32-bit offset. The shifts are
  // done in int64_t for the same reason.
  for (const int64_t fill : {int64_t{1} << 30, (int64_t{9} << 28)}) {  // 1 GiB, 2.25 GiB
    SCOPED_TRACE(fill);
    const std::string path = (dir / "big.pdf").string();
    ASSERT_TRUE(fixtures::WriteBigPdf(path, fill, fixtures::BigFill::hole));
    // The pipeline's status is grep's: 0 only if qpdf prints a line that is exactly 1. A broken
    // fixture is thus told apart from a failure of the code under test.
    ASSERT_EQ(std::system(("qpdf --show-npages '" + path + "' 2>/dev/null | grep -qx 1").c_str()), 0)
        << "qpdf does not read the fixture";
    // A peak only rises, so the difference taken later is what this pass added to it; the second
    // pass starts from the first one's peak.
    const int64_t peakBefore = fixtures::PeakResidentBytes();
    {
      PdfRenderDoc doc;
      ASSERT_TRUE(doc.Open(path, ""));
      ASSERT_EQ(doc.PageCount(), 1);
      std::vector<uint8_t> rgb;
      ASSERT_EQ(doc.RenderSlice(0, 1.0, 0, 0, 200, 200, rgb), DrawResult::ok);
      // The mark is 100 pixels square at scale 1, from 50 to 149 inclusive.
      const Bounds b = DarkBounds(rgb, 200, 200);
      EXPECT_NEAR(b.left, 50, 1);
      EXPECT_NEAR(b.right, 149, 1);
      EXPECT_NEAR(b.top, 50, 1);
      EXPECT_NEAR(b.bottom, 149, 1);
    }
    // 64 MiB is a sixteenth of the smaller file, so reading a file whole would go well past it.
    EXPECT_LT(fixtures::PeakResidentBytes() - peakBefore, int64_t{64} << 20) << "memory followed the file";
    // The document layer opens it too (the page tools read it).
    PDDoc doc = nullptr;
    int32_t pages = 0;
    EXPECT_EQ(PDFLTry([&] {
                ASPathNameHolder name(std::u16string(path.begin(), path.end()).c_str());
                // Assigned inside the lambda, so if opening fails doc stays null, and if only the
                // page count fails it can still be closed below.
                doc = PDDocOpenEx(name.get(), ASGetDefaultFileSys(), nullptr, nullptr, true);
                pages = PDDocGetNumPages(doc);
              }),
              kASErrNone);
    EXPECT_EQ(pages, 1);
    if (doc) PDFLTry([&] { PDDocClose(doc); });
  }
  std::filesystem::remove_all(dir);
}
