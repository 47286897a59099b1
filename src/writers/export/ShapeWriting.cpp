/*
 * Hands vector shapes, placed pictures and highlight quads to the writer. WriteShapeStyle comes
 * first for an object: it sends one line style and one fill style, and the path or picture sent
 * next is drawn with them. A pattern picture is held in fillPicture_ while its path is painted,
 * because the fill style carries only a pointer to its bytes. Pictures go another way: the matrix
 * gives angle and mirroring, the corner points give the size, and a prepared picture becomes one
 * record for InsertImage.
 */
#include <cmath>

#include "DocumentContext.h"
#include "DomainExport.h"
#include "ExportStatistics.h"
#include "MatrixDecompose.h"
#include "PDFGraphicState.h"
#include "PDFImage.h"
#include "PDFShape.h"
#include "PDFTextRun.h"
#include "ShapeSegments.h"

namespace {

// 8 with 16 fractional bits, that is 524288; used when no graphic state supplies a limit.
constexpr int32_t kDefaultMiterLimit = 8 << 16;
constexpr int32_t kJoinBevel = 0, kJoinMiter = 1, kJoinRound = 2;
constexpr int32_t kCapRound = 0, kCapSquare = 1, kCapFlat = 2;

// PDF line joins (0 miter, 1 round, 2 bevel) and caps (0 butt, 1 round, 2 square) in the writers' codes.
int32_t WriterJoin(int32_t pdfJoin) {
  // An unknown join becomes round, although an object without a graphic state gets a miter join in
  // WriteShapeStyle.
  switch (pdfJoin) {
    case 0: return kJoinMiter;
    case 1: return kJoinRound;
    case 2: return kJoinBevel;
    default: return kJoinRound;
  }
}

int32_t WriterCap(int32_t pdfCap) {
  switch (pdfCap) {
    case 1: return kCapRound;
    case 2: return kCapSquare;
    default: return kCapFlat;
  }
}

// The coordinates become double before the subtraction, so far-apart points cannot overflow
// int32_t. The result is cut, not rounded: (0,0) to (3,4) gives 5, (0,0) to (1,1) gives 1.
int32_t Distance(const PDFPoint& a, const PDFPoint& b) {
  return static_cast<int32_t>(std::hypot(double(a.x) - b.x, double(a.y) - b.y));
}

}  // namespace

// Sends line style, then fill style, for a shape, picture or text run; null and other object types
// leave the writer's styles as they were. zoom scales the line width only.
void DomainExport::WriteShapeStyle(PDFObject* object, double zoom) {
  if (object == nullptr) return;
  bool filled = false;
  bool stroked = false;
  int32_t width = 0;
  PDF_IMAGE_DATA* fillImage = nullptr;
  switch (object->GetType()) {
    case PDFOBJ_SHAPE: {
      auto* shape = static_cast<PDFShape*>(object);
      filled = shape->IsFilled();
      stroked = shape->IsStroked();
      fillImage = shape->GetFillImage();
      break;
    }
    case PDFOBJ_IMAGE:
      stroked = object->GetStrokeColor() != -1;  // the frame line of a bordered picture
      width = object->GetLineWidth();
      break;
    case PDFOBJ_TEXTRUN: {
      auto* run = static_cast<PDFTextRun*>(object);
      filled = run->filled != 0;
      stroked = run->stroked != 0;
      if (!filled && !stroked) Count(kStatsExportInvisibleTextRuns);
      break;
    }
    default:
      return;
  }
  // A colour of -1 means none and overrides the object's own filled or stroked flag.
  if (object->GetFillColor() == -1) filled = false;
  if (object->GetStrokeColor() == -1) stroked = false;
  const int32_t fillOpacity = filled ? object->GetFillOpacity() : 0;

  int32_t dash = 0, join = kJoinMiter, cap = kCapFlat, miterLimit = kDefaultMiterLimit;
  // Without a graphic state the defaults above stay, and the width is the picture's unscaled line
  // width, or 0 for shapes and text runs.
  if (PDFGraphicState* gs = object->GetGraphicState(); stroked && gs != nullptr) {
    // The product is cut to a whole number: a width of 25 at zoom 1.5 gives 37.
    width = static_cast<int32_t>(object->GetLineWidth() * zoom);
    dash = gs->GetDashStyle();
    join = WriterJoin(gs->GetLineJoin());
    cap = WriterCap(gs->GetLineCap());
    miterLimit = gs->GetMiterLimit();
  }
  // Sent for unstroked objects too, with stroked false, so that a line style set for an earlier
  // object does not carry over.
  writer_->SetLineStyle(width, dash, join, cap, miterLimit, stroked, object->GetStrokeColor(),
                        object->GetStrokeOpacity());

  // A pattern picture reaches the writer as JPEG or PNG like every other picture, or not at all.
  fillPicture_ = WriterPicture{};
  bool hasPicture = false;
  if (fillImage != nullptr) {
    // The pattern picture is prepared for the size of the object's bounding box, with no angle or
    // mirroring set.
    const PDFRect& b = object->GetBounds();
    WriterPicturePlacement placement;
    placement.frameWidth = b.right - b.left;
    placement.frameHeight = b.bottom - b.top;
    hasPicture = PrepareWriterPicture(WriterPictureSourceOf(fillImage), placement, OutputType(), Flags(),
                                      document_ != nullptr ? document_->Statistics() : nullptr, &fillPicture_);
  }
  if (hasPicture)
    writer_->SetFillStyle(filled, object->GetFillColor(), fillOpacity, fillPicture_.pixelWidth,
                          fillPicture_.pixelHeight, fillPicture_.format, fillPicture_.data, fillPicture_.size);
  else
    writer_->SetFillStyle(filled, object->GetFillColor(), fillOpacity, 0, 0, kPicturePng, nullptr, 0);
}

// Writes the shape and those chained after it as a single path, so the first shape's style and
// link target hold for the whole chain.
void DomainExport::WriteShapeObject(PDFShape* shape) {
  if (shape == nullptr || (!shape->IsFilled() && !shape->IsStroked())) return;
  WriteShapeStyle(shape, zoom_);
  writer_->BeginPath();
  ForEachShapeSegment(shape, [this](const PDFPathSegment& segment) {
    const PDFPoint* p = segment.pagePoints;
    switch (segment.kind) {
      case PDFSEG_MOVETO: writer_->MoveTo(p[0].x, p[0].y); break;
      case PDFSEG_LINETO: writer_->LineTo(p[0].x, p[0].y); break;
      // p[0] is not passed on; p[1] and p[2] are the control points and p[3] is the end.
      case PDFSEG_CURVETO: writer_->CurveTo(p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y); break;
      case PDFSEG_RECT:
        writer_->MoveTo(p[0].x, p[0].y);
        // Three lines join the four corners; ClosePath draws the fourth side.
        for (int k = 1; k < 4; ++k) writer_->LineTo(p[k].x, p[k].y);
        writer_->ClosePath();
        break;
      case PDFSEG_CLOSEPATH: writer_->ClosePath(); break;
      default: break;
    }
  });
  writer_->PaintPath(true, shape->GetLinkTarget());
  // Only now may the pattern picture go: the fill style set above points at its bytes until the
  // path is painted.
  fillPicture_ = WriterPicture{};
}

// Measures the picture along its own edges (across, down) and builds an upright box around the
// middle of the diagonal from corner 0 to corner 2. For a sideways angle the box swaps the two
// lengths: a picture 400 across and 200 down, centred on (1000,1000), gets left 900, top 800,
// right 1100, bottom 1200.
PictureFrame FrameOfPicture(const PDFPoint quad[4], int32_t angle) {
  PictureFrame frame;
  frame.across = Distance(quad[2], quad[3]);
  frame.down = Distance(quad[3], quad[0]);
  const int32_t width = IsSidewaysAngle(angle) ? frame.down : frame.across;
  const int32_t height = IsSidewaysAngle(angle) ? frame.across : frame.down;
  frame.upright.left = (quad[0].x + quad[2].x) / 2 - width / 2;
  frame.upright.top = (quad[0].y + quad[2].y) / 2 - height / 2;
  // Added to the halved position rather than computed from the centre, so an odd width or height
  // keeps its full size.
  frame.upright.right = frame.upright.left + width;
  frame.upright.bottom = frame.upright.top + height;
  return frame;
}

// Writes nothing, not even a style, when the image has no data or cannot be prepared for this
// output type.
void DomainExport::WriteImageObject(PDFImage* image) {
  if (image == nullptr) return;
  PDF_IMAGE_DATA* d = image->GetImageData();
  if (d == nullptr) return;

  int angle = 0, xScale = 0, yScale = 0, mirrored = 0;
  // Only angle and mirrored are used further on; the size is taken from the corner points instead
  // of the two scales.
  DecomposeMatrix(&image->GetMatrix(), &angle, &xScale, &yScale, &mirrored, document_);
  // Turned by 180 degrees and mirrored is a picture mirrored left to right: the pixels are
  // flipped and turned below, so it is shown as drawn.

  const PictureFrame frame = FrameOfPicture(image->Quad(), angle);

  WriterPicturePlacement placement;
  placement.angle = angle;
  placement.mirrored = mirrored != 0;
  // The lengths along the picture's own edges, not the upright box, which has them swapped for a
  // sideways angle.
  placement.frameWidth = frame.across;
  placement.frameHeight = frame.down;
  WriterPicture picture;
  if (!PrepareWriterPicture(WriterPictureSourceOf(d), placement, OutputType(), Flags(),
                            document_ != nullptr ? document_->Statistics() : nullptr, &picture))
    return;

  // The styles must be set before InsertImage; zoom 1.0 leaves the frame line at its own width.
  WriteShapeStyle(image, 1.0);
  MSWordImage record;
  record.left = frame.upright.left;
  record.top = frame.upright.top;
  record.right = frame.upright.right;
  record.bottom = frame.upright.bottom;
  record.pixelWidth = picture.pixelWidth;
  record.pixelHeight = picture.pixelHeight;
  record.format = picture.format;
  record.data = picture.data;
  record.dataSize = picture.size;
  record.flipH = 0;
  // Mirroring and rotation come from the prepared picture, not from the matrix, since preparation
  // may already have worked them into the pixels. What remains of the mirroring is expressed as a
  // vertical flip alone.
  record.flipV = picture.mirrored ? 1 : 0;
  record.rotation = picture.angle;
  record.transparentColor = d->transparentColor;
  record.zOrder = image->GetOrderNumber();
  record.inFront = image->IsInFront() ? 1 : 0;
  writer_->InsertImage(&record, image->GetLinkTarget());
}

// Paints the quad in the given colour with an outline in its complement: 0xFFFF00 gets 0x0000FF.
// Both styles are replaced and not put back, so whatever is drawn next has to set its own.
void DomainExport::DrawHighlightQuad(const PDFPoint corners[4], int32_t colour) {
  // An eighth of 0x10000, used as the opacity of both line and fill.
  constexpr int32_t kEighth = 0x2000;
  writer_->SetLineStyle(6350, 0, kJoinMiter, kCapRound, kDefaultMiterLimit, true, colour ^ 0xFFFFFF, kEighth);
  writer_->SetFillStyle(true, colour, kEighth, 0, 0, kPictureDib, nullptr, 0);
  writer_->BeginPath();
  writer_->MoveTo(corners[0].x, corners[0].y);
  for (int i = 1; i < 4; ++i) writer_->LineTo(corners[i].x, corners[i].y);
  writer_->ClosePath();
  writer_->PaintPath(false, nullptr);
}
