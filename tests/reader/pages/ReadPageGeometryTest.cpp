// What ReadPage makes of clipped shapes, cropped pictures, pictures on turned pages and pages too
// dense to keep as objects, measured against poppler's drawing of the same pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "DocumentContext.h"
#include "PDFImage.h"
#include "PDFObjectDomain.h"
#include "PDFShape.h"
#include "PDFTextRun.h"
#include "PageReader.h"
#include "PopplerPicture.h"
#include "RasterImage.h"
#include "ReaderClipStatistics.h"
#include "ReaderFixtures.h"

namespace {

// pdftoppm's resolution in these tests: one pixel is half a point, ten twips.
constexpr int kDpi = 144;
constexpr int kTwipsPerPixel = 1440 / kDpi;

// Colours reduced to which of red, green and blue are over half: 7 white, 2 green, 5 magenta ...
int ColourCode(int r, int g, int b) { return (r > 128) << 2 | (g > 128) << 1 | (b > 128); }
constexpr int kWhite = 7, kGreen = 2, kMagenta = 5, kRed = 4, kBlue = 1, kYellow = 6, kCyan = 3;

int CodeAt(const reader::Picture& p, int x, int y) {
  const uint8_t* c = p.At(x, y);
  return ColourCode(c[0], c[1], c[2]);
}

// The pixels of poppler's picture whose colour code is one of codes: their count and their box in twips.
struct Painted {
  long pixels = 0;
  PDFRect box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
};

Painted PaintedIn(const reader::Picture& p, const std::vector<int>& codes) {
  Painted out;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      if (std::find(codes.begin(), codes.end(), CodeAt(p, x, y)) == codes.end()) continue;
      ++out.pixels;
      out.box.left = std::min(out.box.left, x * kTwipsPerPixel);
      out.box.top = std::min(out.box.top, y * kTwipsPerPixel);
      out.box.right = std::max(out.box.right, (x + 1) * kTwipsPerPixel);
      out.box.bottom = std::max(out.box.bottom, (y + 1) * kTwipsPerPixel);
    }
  }
  return out;
}

// Every object of the page, sub-domains entered.
void CollectObjects(PDFObjectDomain* domain, std::vector<PDFObject*>* out) {
  for (int i = 0; i < domain->GetChildCount(); ++i) {
    PDFObject* o = domain->GetChild(i);
    if (o == nullptr || o->IsDeleted()) continue;
    if (o->GetType() == PDFOBJ_DOMAIN) {
      CollectObjects(static_cast<PDFObjectDomain*>(o), out);
    } else {
      out->push_back(o);
    }
  }
}

PDFRect BoundsOf(const PDFObject* o) {
  PDFRect r;
  GetQuadRect(o->Quad(), &r);
  return r;
}

// The area a shape's path encloses, in square twips, its curves followed in small steps.
double EnclosedArea(PDFShape* shape) {
  int count = 0;
  PDFPathSegment* segments = shape->GetSegments(&count);
  double area = 0;
  std::vector<std::pair<double, double>> ring;
  auto closeRing = [&] {
    for (size_t i = 0; ring.size() > 2 && i < ring.size(); ++i) {
      const auto& [ax, ay] = ring[i];
      const auto& [bx, by] = ring[(i + 1) % ring.size()];
      area += ax * by - bx * ay;
    }
    ring.clear();
  };
  for (int i = 0; i < count; ++i) {
    const PDFPathSegment& s = segments[i];
    const PDFPoint* p = s.pagePoints;
    switch (s.kind) {
      case PDFSEG_MOVETO:
        closeRing();
        ring.push_back({double(p[0].x), double(p[0].y)});
        break;
      case PDFSEG_LINETO:
        ring.push_back({double(p[0].x), double(p[0].y)});
        break;
      case PDFSEG_CURVETO:
        for (int step = 1; step <= 32; ++step) {
          const double t = step / 32.0, u = 1 - t;
          const double w[4] = {u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t};
          double x = 0, y = 0;
          for (int k = 0; k < 4; ++k) x += w[k] * p[k].x, y += w[k] * p[k].y;
          ring.push_back({x, y});
        }
        break;
      case PDFSEG_RECT:
        closeRing();
        for (int k = 0; k < 4; ++k) ring.push_back({double(p[k].x), double(p[k].y)});
        closeRing();
        break;
      default:
        break;
    }
  }
  closeRing();
  return std::abs(area) / 2;
}

// A stored picture decoded, read by its pixels from the top left.
class StoredPicture {
 public:
  explicit StoredPicture(PDF_IMAGE_DATA* d) {
    imagedataencode(d);
    if (d->format == PDFPICTURE_DIB) {
      // The picture adopts the bitmap it is given: it gets a copy.
      auto* copy = static_cast<uint8_t*>(std::malloc(size_t(d->encodedSize)));
      std::memcpy(copy, d->encoded, size_t(d->encodedSize));
      picture_ = std::make_unique<RasterImage>(copy);
    } else {
      const uint32_t type = d->format == PDFPICTURE_JPEG  ? RASTER_FORMAT_JPG
                            : d->format == PDFPICTURE_GIF ? RASTER_FORMAT_GIF
                                                          : RASTER_FORMAT_PNG;
      picture_ = std::make_unique<RasterImage>(d->encoded, uint32_t(d->encodedSize), type);
    }
  }
  bool IsValid() const { return picture_->IsValid(); }
  int Width() const { return int(picture_->GetWidth()); }
  int Height() const { return int(picture_->GetHeight()); }
  int CodeAt(int x, int y) const {
    const RGBQUAD c = picture_->GetPixelColor(x, Height() - 1 - y, false);
    return ColourCode(c.rgbRed, c.rgbGreen, c.rgbBlue);
  }

 private:
  std::unique_ptr<RasterImage> picture_;
};

// The share of points, on a grid over an upright picture's box, where the picture's pixel there has
// the colour poppler draws at that point of the page.
double AgreementWithPoppler(PDFImage* image, const reader::Picture& poppler) {
  StoredPicture stored(image->GetImageData());
  if (!stored.IsValid()) return 0;
  const PDFRect r = BoundsOf(image);
  int agree = 0, total = 0;
  for (int gy = 0; gy < 24; ++gy) {
    for (int gx = 0; gx < 24; ++gx) {
      const double fx = (gx + 0.5) / 24, fy = (gy + 0.5) / 24;
      const int px = int((r.left + fx * (r.right - r.left)) / kTwipsPerPixel);
      const int py = int((r.top + fy * (r.bottom - r.top)) / kTwipsPerPixel);
      if (px < 0 || py < 0 || px >= poppler.width || py >= poppler.height) continue;
      ++total;
      if (stored.CodeAt(int(fx * stored.Width()), int(fy * stored.Height())) == CodeAt(poppler, px, py)) ++agree;
    }
  }
  return total == 0 ? 0 : double(agree) / total;
}

// A picture of four by two blocks: red, blue, yellow, cyan over cyan, yellow, blue, red (top row
// first in the samples, as PDF stores them).
reader::ImageXObject BlockPicture() {
  const int colours[8][3] = {{255, 0, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255},
                             {0, 255, 255}, {255, 255, 0}, {0, 0, 255}, {255, 0, 0}};
  std::string samples;
  for (const auto& c : colours) samples += {char(c[0]), char(c[1]), char(c[2])};
  return {"Im1", "<< /Width 4 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8 >>", samples};
}

// One document read page by page by its own page reader, the layout included.
class ReadDocument {
 public:
  explicit ReadDocument(const std::vector<layer::PageSpec>& pages) {
    path_ = dir_ / "doc.pdf";
    layer::WritePages(path_, pages);
    doc_ = layer::OpenDoc(path_);
    reader.SetDocument(doc_);
  }
  ~ReadDocument() {
    reader.SetDocument(nullptr);
    PDDocClose(doc_);
  }
  bool Read(int page) { return reader.ReadPage(page, &width, &height, nullptr, nullptr); }
  std::vector<PDFObject*> Objects(PDF_OBJECT_TYPE type) {
    std::vector<PDFObject*> all, found;
    CollectObjects(&reader.RootDomain(), &all);
    for (PDFObject* o : all)
      if (o->GetType() == type) found.push_back(o);
    return found;
  }
  // Poppler's picture of one page of the document.
  reader::Picture Poppler(int page) { return reader::Pdftoppm(path_, kDpi, page); }

  DocumentContext context;
  PageReader reader{&context};
  int width = 0, height = 0;

 private:
  fixtures::TempFolder dir_;
  std::string path_;
  PDDoc doc_ = nullptr;
};

TEST(ReadPageGeometry, ClippedShapesAndACroppedPictureCoverWhatPopplerPaints) {
  // A green disc under a rectangle, a magenta box under a triangle and a picture under a rectangle
  // that keeps its middle.
  const std::string disc = "120 100 m 120 127.6 97.6 150 70 150 c 42.4 150 20 127.6 20 100 c "
                           "20 72.4 42.4 50 70 50 c 97.6 50 120 72.4 120 100 c h";
  layer::PageSpec spec = reader::ImagePage(
      "q 40 60 100 120 re W n 0 1 0 rg " + disc + " f Q "
      "q 150 20 m 290 20 l 220 180 l h W n 1 0 1 rg 150 20 140 100 re f Q "
      "q 180 140 80 45 re W n q 120 0 0 60 160 130 cm /Im1 Do Q Q",
      {BlockPicture()});
  spec.mediaBox = "[0 0 300 200]";
  ReadDocument doc({spec});
  ASSERT_TRUE(doc.Read(0));
  const reader::Picture poppler = doc.Poppler(0);
  ASSERT_EQ(poppler.width, 600);

  for (const auto& [colour, code] : {std::pair{0x00FF00, kGreen}, std::pair{0xFF00FF, kMagenta}}) {
    SCOPED_TRACE(code);
    double area = 0;
    PDFRect box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (PDFObject* o : doc.Objects(PDFOBJ_SHAPE)) {
      if (o->GetFillColor() != colour) continue;
      area += EnclosedArea(static_cast<PDFShape*>(o));
      const PDFRect r = BoundsOf(o);
      box = {std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
             std::max(box.bottom, r.bottom)};
    }
    const Painted painted = PaintedIn(poppler, {code});
    const double paintedArea = double(painted.pixels) * kTwipsPerPixel * kTwipsPerPixel;
    ASSERT_GT(paintedArea, 0);
    EXPECT_NEAR(area / paintedArea, 1.0, 0.02);
    EXPECT_NEAR(box.left, painted.box.left, 15);
    EXPECT_NEAR(box.top, painted.box.top, 15);
    EXPECT_NEAR(box.right, painted.box.right, 15);
    EXPECT_NEAR(box.bottom, painted.box.bottom, 15);
  }

  const std::vector<PDFObject*> pictures = doc.Objects(PDFOBJ_IMAGE);
  ASSERT_EQ(pictures.size(), 1u);
  auto* picture = static_cast<PDFImage*>(pictures[0]);
  const PDFRect r = BoundsOf(picture);
  const Painted painted = PaintedIn(poppler, {kRed, kBlue, kYellow, kCyan});
  EXPECT_NEAR(r.left, painted.box.left, 15);  // the clip's box: 3600 .. 5200 by 300 .. 1200
  EXPECT_NEAR(r.top, painted.box.top, 15);
  EXPECT_NEAR(r.right, painted.box.right, 15);
  EXPECT_NEAR(r.bottom, painted.box.bottom, 15);
  EXPECT_GT(AgreementWithPoppler(picture, poppler), 0.95);
}

TEST(ReadPageGeometry, PicturesOnTurnedPagesSitAndFaceAsPopplerDrawsThem) {
  for (int rotate : {0, 90, 180, 270}) {
    SCOPED_TRACE(rotate);
    layer::PageSpec spec = reader::ImagePage("q 160 0 0 80 40 40 cm /Im1 Do Q", {BlockPicture()});
    spec.mediaBox = "[0 0 300 200]";
    spec.edit = [rotate, addPicture = spec.edit](QPDF& q, QPDFObjectHandle& page) {
      addPicture(q, page);
      page.replaceKey("/Rotate", QPDFObjectHandle::newInteger(rotate));
    };
    ReadDocument doc({spec});
    ASSERT_TRUE(doc.Read(0));
    EXPECT_EQ(doc.width, rotate % 180 == 0 ? 6000 : 4000);
    const reader::Picture poppler = doc.Poppler(0);
    const std::vector<PDFObject*> pictures = doc.Objects(PDFOBJ_IMAGE);
    ASSERT_EQ(pictures.size(), 1u);
    auto* picture = static_cast<PDFImage*>(pictures[0]);
    const PDFRect r = BoundsOf(picture);
    const Painted painted = PaintedIn(poppler, {kRed, kBlue, kYellow, kCyan});
    EXPECT_NEAR(r.left, painted.box.left, 15);
    EXPECT_NEAR(r.top, painted.box.top, 15);
    EXPECT_NEAR(r.right, painted.box.right, 15);
    EXPECT_NEAR(r.bottom, painted.box.bottom, 15);
    EXPECT_GT(AgreementWithPoppler(picture, poppler), 0.95);
  }
}

// A grid of small squares, one shape each, and a line of text.
std::string SquaresAndText(int columns, int rows) {
  std::string content = "0 0 0.5 rg ";
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < columns; ++x)
      content += std::to_string(20 + x * 4) + " " + std::to_string(20 + y * 2) + " 2 1 re f ";
  return content + "BT /F1 12 Tf 20 5 Td (Dense page) Tj ET";
}

TEST(ReadPageGeometry, ADensePageBecomesOnePictureUnderItsTextAndTheNextPageReadsNormally) {
  const char* resources = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";
  std::vector<layer::PageSpec> pages = {{SquaresAndText(60, 59), resources},   // 3540 shapes
                                        {SquaresAndText(50, 70), resources},   // 3500: the limit
                                        {SquaresAndText(5, 2), resources}};
  for (layer::PageSpec& page : pages) page.mediaBox = "[0 0 300 200]";
  ReadDocument doc(pages);

  ASSERT_TRUE(doc.Read(0));
  EXPECT_EQ(doc.context.Statistics()[kStatRasterisedPages], 1);
  EXPECT_TRUE(doc.Objects(PDFOBJ_SHAPE).empty());
  ASSERT_EQ(doc.Objects(PDFOBJ_IMAGE).size(), 1u);
  auto* picture = static_cast<PDFImage*>(doc.Objects(PDFOBJ_IMAGE)[0]);
  EXPECT_EQ(picture->GetOrderNumber(), INT32_MIN);
  const PDFRect r = BoundsOf(picture);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, doc.width);
  EXPECT_EQ(r.bottom, doc.height);
  EXPECT_NEAR(picture->GetImageData()->width, 300 * 300 / 72, 1);  // 300 dots an inch
  std::string text;
  for (PDFObject* o : doc.Objects(PDFOBJ_TEXTRUN))
    for (char16_t c : static_cast<PDFTextRun*>(o)->text) text += char(c);
  EXPECT_NE(text.find("Dense"), std::string::npos);
  // The squares are in the picture, the text is not: it stays as text.
  StoredPicture stored(picture->GetImageData());
  ASSERT_TRUE(stored.IsValid());
  const double scale = stored.Width() / 300.0;  // pixels a point
  auto pixelCode = [&](double x, double y) { return stored.CodeAt(int(x * scale), int((200 - y) * scale)); };
  EXPECT_EQ(pixelCode(61, 40.5), 0) << "a dark blue square";
  EXPECT_EQ(pixelCode(63, 40.5), kWhite) << "the gap beside it";
  int darkInTextLine = 0;
  for (double y = 5; y < 17; y += 0.25)
    for (double x = 18; x < 100; x += 0.25) darkInTextLine += pixelCode(x, y) != kWhite;
  EXPECT_EQ(darkInTextLine, 0);

  ASSERT_TRUE(doc.Read(1));
  EXPECT_EQ(doc.context.Statistics()[kStatRasterisedPages], 1);
  EXPECT_TRUE(doc.Objects(PDFOBJ_IMAGE).empty());
  EXPECT_FALSE(doc.Objects(PDFOBJ_SHAPE).empty());

  ASSERT_TRUE(doc.Read(2));
  EXPECT_TRUE(doc.Objects(PDFOBJ_IMAGE).empty());
  EXPECT_FALSE(doc.Objects(PDFOBJ_SHAPE).empty());
  EXPECT_FALSE(doc.Objects(PDFOBJ_TEXTRUN).empty());
}

// Shapes alone: triangles, each clipped to a box that cuts it, or strokes of one style.
std::string ClippedTriangles(int columns, int rows) {
  std::string content = "0 0.5 0 rg ";
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < columns; ++x) {
      const std::string px = std::to_string(20 + x * 4), py = std::to_string(20 + y * 2);
      content += "q " + px + " " + py + " 1 1 re W n " + px + " " + py + " m " + std::to_string(22 + x * 4) + " " + py +
                 " l " + std::to_string(21 + x * 4) + " " + std::to_string(21 + y * 2) + " l f Q ";
    }
  return content;
}

std::string Strokes(int count) {
  std::string content = "0 0 1 RG 0.5 w ";
  for (int i = 0; i < count; ++i)
    content += std::to_string(20 + i % 60 * 4) + " " + std::to_string(20 + i / 60 * 2) + " m " +
               std::to_string(22 + i % 60 * 4) + " " + std::to_string(20 + i / 60 * 2) + " l S ";
  return content;
}

// HTML as well: it keeps only straight edges of shapes, so the drawing shows there only as a picture.
TEST(ReadPageGeometry, ADenseDrawingBecomesItsPictureBeforeItsShapesAreClipped) {
  for (const PDFDocumentOutputType type : {PDFOUT_NONE, PDFOUT_RTF, PDFOUT_HTML}) {
    SCOPED_TRACE(type);
    std::vector<layer::PageSpec> pages = {{ClippedTriangles(60, 59), "<< >>"},  // 3540 shapes
                                          {ClippedTriangles(5, 2), "<< >>"},
                                          {Strokes(3540), "<< >>"}};  // joined into one chain later
    for (layer::PageSpec& page : pages) page.mediaBox = "[0 0 300 200]";
    ReadDocument doc(pages);
    doc.context.Options().outputType = type;

    ASSERT_TRUE(doc.Read(0));
    EXPECT_EQ(doc.context.Statistics()[kStatRasterisedPages], 1);
    EXPECT_EQ(doc.context.Statistics()[kStatClipShapesFilled], 0) << "no shape of the picture was clipped";
    EXPECT_TRUE(doc.Objects(PDFOBJ_SHAPE).empty());
    ASSERT_EQ(doc.Objects(PDFOBJ_IMAGE).size(), 1u);
    StoredPicture stored(static_cast<PDFImage*>(doc.Objects(PDFOBJ_IMAGE)[0])->GetImageData());
    ASSERT_TRUE(stored.IsValid());
    const double scale = stored.Width() / 300.0;
    auto pixelCode = [&](double x, double y) { return stored.CodeAt(int(x * scale), int((200 - y) * scale)); };
    if (type != PDFOUT_HTML) {
      EXPECT_NE(pixelCode(20.5, 20.3), kWhite) << "inside the clip";
      EXPECT_EQ(pixelCode(21.7, 20.3), kWhite) << "clipped off";
    } else {
      // HTML's picture is at screen resolution, too coarse for a point's detail: the drawing shows.
      int drawn = 0;
      for (int y = 0; y < stored.Height(); ++y)
        for (int x = 0; x < stored.Width(); ++x) drawn += stored.CodeAt(x, y) != kWhite;
      EXPECT_GT(drawn, stored.Width() * stored.Height() / 100);
    }

    ASSERT_TRUE(doc.Read(1));
    EXPECT_EQ(doc.context.Statistics()[kStatRasterisedPages], 1);
    EXPECT_EQ(doc.context.Statistics()[kStatClipShapesFilled], 10);
    EXPECT_FALSE(doc.Objects(PDFOBJ_SHAPE).empty());

    ASSERT_TRUE(doc.Read(2));
    EXPECT_EQ(doc.context.Statistics()[kStatRasterisedPages], 1) << "strokes that join stay shapes";
    EXPECT_FALSE(doc.Objects(PDFOBJ_SHAPE).empty());
  }
}

}  // namespace
