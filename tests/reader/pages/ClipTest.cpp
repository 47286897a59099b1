/*
 * Exercises the path a page's clipping takes, from clip operators in page content to objects cut
 * down to what shows. Clips are read into PDFClipContainer objects held by a domain, where an
 * index lets elements with equal clips share one container. Containers reduce their paths against
 * the page, and ClipPageObjects then crops, reshapes or deletes the objects that point to them.
 * The two fixtures split the work: one reads clips out of real page content, the other builds
 * objects and clips by hand, in twips with y growing downward. Containers are counted by their
 * users, so declaration and release order matter throughout.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ClipIndex.h"
#include "ClipReading.h"
#include "DocumentContext.h"
#include "ObjectClipping.h"
#include "PDFClipContainer.h"
#include "PDFImage.h"
#include "PDFImageList.h"
#include "PDFObjectDomain.h"
#include "PDFShape.h"
#include "PDFTextRun.h"
#include "ReaderClipStatistics.h"
#include "PictureFixtures.h"
#include "ReaderFixtures.h"

namespace {

// A shape of segments in page twips.
PDFShape* PageShape(const std::vector<PDFPathSegment>& segments, int32_t paintOp) {
  // The shape comes back unowned: the tests hand it to a container or a domain, or wrap it in a
  // unique_ptr. Bounds are updated last, once the segments are in and transformed, because
  // BoundsOf and the clipping tests depend on them.
  auto* shape = new PDFShape;
  shape->SetGenerated(true);
  shape->SetPaintOp(paintOp);
  for (const PDFPathSegment& s : segments) shape->AddSegment(s, true);
  shape->Transform(nullptr, 1.0);
  shape->UpdateBounds();
  return shape;
}

// One segment carries all four corners, in order around the box, so a shape made from a single
// Rect has a segment count of 1. The path-preservation test relies on that.
PDFPathSegment Rect(int left, int top, int right, int bottom) {
  PDFPathSegment s;
  s.kind = PDFSEG_RECT;
  s.pointCount = 4;
  s.pagePoints[0] = {left, top};
  s.pagePoints[1] = {right, top};
  s.pagePoints[2] = {right, bottom};
  s.pagePoints[3] = {left, bottom};
  return s;
}

PDFShape* RectShape(int left, int top, int right, int bottom, int32_t paintOp = PDFPAINT_FILL) {
  return PageShape({Rect(left, top, right, bottom)}, paintOp);
}

// A closed polygon path through the points.
PDFShape* PolygonShape(const std::vector<PDFPoint>& points, int32_t paintOp = PDFPAINT_FILL) {
  // The first point becomes a move, the others lines, and a closing segment without points
  // follows: four points give five segments. Even an upright square built this way is not a
  // PDFSEG_RECT, so it stands for a general path where RectShape stands for a rectangle.
  std::vector<PDFPathSegment> segments;
  for (size_t i = 0; i < points.size(); ++i) {
    PDFPathSegment s;
    s.kind = i == 0 ? PDFSEG_MOVETO : PDFSEG_LINETO;
    s.pointCount = 1;
    s.pagePoints[0] = points[i];
    segments.push_back(s);
  }
  PDFPathSegment close;
  close.kind = PDFSEG_CLOSEPATH;
  segments.push_back(close);
  return PageShape(segments, paintOp);
}

// The cast is unchecked, so callers must know that the object is a shape; the picture test asserts
// the type before it calls this.
PDFRect BoundsOf(PDFObject* o) {
  PDFRect r;
  static_cast<PDFShape*>(o)->GetBounds(&r, true);
  return r;
}

// Left, top, right, bottom: 612 by 792 points at 20 twips to the point.
const PDFRect kPage{0, 0, 12240, 15840};

// The container takes left, bottom, right, top. With y growing downward, bottom is the larger
// value, so 15840 is passed before 0; the direct call further down keeps the same order.
void Reduce(PDFClipContainer& c) { c.Reduce(kPage.left, kPage.bottom, kPage.right, kPage.top, true); }

// A count of 0 has two opposite meanings, which is why the cases also check IsEmptyRegion: true
// means nothing can show through, false means nothing is clipped away. Code that looks at the
// count alone would confuse an unclipped object with an invisible one.
TEST(ClipContainer, ReductionAgainstThePage) {
  DocumentContext context;
  {  // The same rectangle twice under the even-odd rule encloses nothing.
    PDFClipContainer c(&context);
    c.AddObject(PageShape({Rect(100, 100, 500, 500), Rect(100, 100, 500, 500)}, PDFPAINT_EVENODD_FILL));
    Reduce(c);
    EXPECT_TRUE(c.IsEmptyRegion());
    EXPECT_EQ(c.GetCount(), 0);
    EXPECT_EQ(context.Statistics()[kStatClipCancellingRectangles], 1);
  }
  {  // A rectangle around the page clips nothing.
    PDFClipContainer c(&context);
    c.AddObject(RectShape(-10, -10, 12300, 16000));
    Reduce(c);
    EXPECT_EQ(c.GetCount(), 0);
    EXPECT_FALSE(c.IsEmptyRegion());
  }
  {  // Nested rectangles: the inner one.
    PDFClipContainer c(&context);
    c.AddObject(RectShape(100, 100, 5000, 5000));
    c.AddObject(RectShape(1000, 1000, 2000, 2000));
    Reduce(c);
    ASSERT_EQ(c.GetCount(), 1);
    const PDFRect r = BoundsOf(c.GetObject(0));
    EXPECT_EQ(r.left, 1000);
    EXPECT_EQ(r.right, 2000);
  }
  {  // Overlapping paths: one shape of their intersection.
    PDFClipContainer c(&context);
    c.AddObject(RectShape(0, 0, 3000, 3000));
    c.AddObject(PolygonShape({{1000, 1000}, {4000, 1000}, {4000, 4000}, {1000, 4000}}));
    Reduce(c);
    ASSERT_EQ(c.GetCount(), 1);
    const PDFRect r = BoundsOf(c.GetObject(0));
    // The square 0..3000 and the polygon 1000..4000 overlap in 1000..3000 on both axes.
    EXPECT_EQ(r.left, 1000);
    EXPECT_EQ(r.top, 1000);
    EXPECT_EQ(r.right, 3000);
    EXPECT_EQ(r.bottom, 3000);
  }
  {  // Disjoint paths leave an empty region.
    PDFClipContainer c(&context);
    c.AddObject(RectShape(0, 0, 1000, 1000));
    c.AddObject(PolygonShape({{2000, 2000}, {3000, 2000}, {3000, 3000}}));
    Reduce(c);
    EXPECT_TRUE(c.IsEmptyRegion());
    EXPECT_EQ(c.GetCount(), 0);
  }
}

// Each SetClip with a container takes a share, and SetClip(nullptr) or the shape's destruction
// gives it back. Here the count goes to 2, drops to 1 when b lets go, and reaches zero when a is
// destroyed at the end of the inner block. The container is then only marked, so the domain still
// counts one child.
TEST(ClipContainer, SharesAreCountedAndTheLastReleaseMarksItDeleted) {
  DocumentContext context;
  PDFObjectDomain clips;
  auto* c = new PDFClipContainer(&context);
  c->AddObject(RectShape(0, 0, 100, 100));
  clips.AddChild(c);
  {
    std::unique_ptr<PDFShape> a(RectShape(0, 0, 10, 10));
    std::unique_ptr<PDFShape> b(RectShape(0, 0, 20, 20));
    a->SetClip(c);
    b->SetClip(c);
    EXPECT_EQ(c->GetClipShares(), 2);
    b->SetClip(nullptr);
    EXPECT_FALSE(c->IsDeleted());
  }
  EXPECT_TRUE(c->IsDeleted());  // freed only with its domain
  EXPECT_EQ(clips.GetChildCount(), 1);
}

// A clone must be equal in content yet share no child pointers, or both containers would own the
// same shapes. Equal containers must also yield equal index keys, since a differing key would hide
// a match from the lookup. The shorter container matches c in its first child, so only the missing
// second one makes them unequal.
TEST(ClipContainer, ClonesAreEqualAndOwnTheirChildren) {
  DocumentContext context;
  PDFClipContainer c(&context);
  c.AddObject(RectShape(0, 0, 100, 100));
  c.AddObject(RectShape(10, 10, 50, 50, PDFPAINT_STROKE));
  std::unique_ptr<PDFObject> copy(c.Clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(c.IsEqual(copy.get()));
  EXPECT_EQ(ClipIndex::KeyOf(&c), ClipIndex::KeyOf(copy.get()));  // equal containers are filed together
  auto* other = static_cast<PDFClipContainer*>(copy.get());
  ASSERT_EQ(other->GetCount(), 2);
  EXPECT_NE(other->GetObject(0), c.GetObject(0));
  PDFClipContainer shorter(&context);
  shorter.AddObject(RectShape(0, 0, 100, 100));
  EXPECT_FALSE(c.IsEqual(&shorter));
}

// Reading the clips of a page's elements.
struct ClipPage {
  // The context is declared first and therefore destroyed last, after the page and the domain that
  // was given a pointer to it.
  explicit ClipPage(const std::string& content) : page(layer::PageSpec(content)) {
    clipDomain.SetDocument(&context);
  }
  // A new reader is built for each call, so any sharing between calls comes from the domain and
  // the index, not from state inside a reader. The argument is the element's position on the page,
  // and the callback's runs are tallied in counted.
  PDFClipContainer* ClipOf(int at, bool* hasText = nullptr) {
    bool text = false;
    ClipReader reader(&context, &clipDomain, nullptr, nullptr, [this] { ++counted; }, &index);
    const ASFixedMatrix identity{fixedOne, 0, 0, fixedOne, 0, 0};
    PDFClipContainer* c = reader.ReadClip(page.At(at), &identity, nullptr, &text);
    if (hasText != nullptr) *hasText = text;
    return c;
  }
  DocumentContext context;
  pde::PageContent page;
  PDFObjectDomain clipDomain;
  ClipIndex index;  // kept across readers, as the page reader keeps it
  int counted = 0;
};

// Elements 0 and 1 are drawn under one clip, element 2 under the same rectangle set again after a
// restore, and element 3 under another. Four reads therefore leave two containers, while the
// callback has run four times, for reused clips as well as new ones.
TEST(ClipReading, EqualClipsShareOneContainer) {
  ClipPage p("q 10 10 100 100 re W n 0 0 50 50 re f 20 20 50 50 re f Q q 10 10 100 100 re W n 5 5 5 5 re f Q"
             " q 0 0 10 10 re W n 1 1 2 2 re f Q");
  ASSERT_EQ(p.page.Count(), 4);
  PDFClipContainer* first = p.ClipOf(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetCount(), 1);
  EXPECT_EQ(p.ClipOf(1), first);
  EXPECT_EQ(p.ClipOf(2), first);  // the same clip drawn again later
  EXPECT_NE(p.ClipOf(3), first);
  EXPECT_EQ(p.counted, 4);
  EXPECT_EQ(p.clipDomain.GetChildCount(), 2);
}

// Elements 0 and 2 have one clip, 1 and 3 the other. The index outlives changes to the domain, so
// an entry may refer to a container that has moved, been marked deleted or gone; a lookup must
// return only live ones. The child count shows whether a container was reused or added.
TEST(ClipReading, EqualClipsAreFoundWhateverBecameOfTheDomain) {
  ClipPage p("q 10 10 100 100 re W n 0 0 5 5 re f Q q 0 0 10 10 re W n 1 1 2 2 re f Q"
             " q 10 10 100 100 re W n 5 5 5 5 re f Q q 0 0 10 10 re W n 2 2 2 2 re f Q");
  PDFClipContainer* a = p.ClipOf(0);
  PDFClipContainer* b = p.ClipOf(1);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // Given back by its last user and compacted away, a is not found again; b, which moved, is.
  a->MarkDeleted();
  p.clipDomain.Compact();
  ASSERT_EQ(p.clipDomain.GetChildCount(), 1);
  EXPECT_EQ(p.ClipOf(3), b);
  PDFClipContainer* again = p.ClipOf(2);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(p.clipDomain.GetChildCount(), 2);
  EXPECT_EQ(p.ClipOf(0), again);
  // Given back but not yet compacted: still not reused.
  again->MarkDeleted();
  PDFClipContainer* third = p.ClipOf(0);
  EXPECT_NE(third, again);
  EXPECT_EQ(p.clipDomain.GetChildCount(), 3);
  // A reader of its own finds what the shared index filed, and the shared one what it added.
  ClipReader own(&p.context, &p.clipDomain, nullptr, nullptr, nullptr);
  const ASFixedMatrix identity{fixedOne, 0, 0, fixedOne, 0, 0};
  bool hasText = false;
  EXPECT_EQ(own.ReadClip(p.page.At(1), &identity, nullptr, &hasText), b);
  PDFClipContainer* fourth = own.ReadClip(p.page.At(2), &identity, nullptr, &hasText);
  EXPECT_EQ(p.ClipOf(0), fourth);
  // Cleared with the page, the domain is filed anew.
  p.clipDomain.Clear(true);
  PDFClipContainer* fresh = p.ClipOf(1);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(p.clipDomain.GetChildCount(), 1);
  EXPECT_EQ(p.ClipOf(3), fresh);
}

// For a single rectangle the even-odd and nonzero rules enclose the same area, so the reader can
// drop the even-odd flag, and it counts doing so. The second element is painted after the restore,
// where no clip is in force, and gets null instead of an empty container.
TEST(ClipReading, EvenOddRectanglesBecomeNonzeroAndUnclippedElementsHaveNone) {
  ClipPage p("q 10 10 100 100 re W* n 0 0 50 50 re f Q 0 0 5 5 re f");
  PDFClipContainer* c = p.ClipOf(0);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(static_cast<PDFShape*>(c->GetObject(0))->GetPaintOp() & PDFPAINT_EVENODD_FILL, 0);
  EXPECT_EQ(p.context.Statistics()[kStatClipEvenOddRectangle], 1);
  EXPECT_EQ(p.ClipOf(1), nullptr);
}

TEST(ClipReading, FormBoxesAndPathsJoinTheOuterClip) {
  ClipPage p("q 10 10 100 100 re W n 0 0 50 50 re f Q");
  PDFClipContainer* outer = p.ClipOf(0);
  ASSERT_NE(outer, nullptr);
  ClipReader reader(&p.context, &p.clipDomain, nullptr, nullptr, nullptr);
  const ASFixedMatrix identity{fixedOne, 0, 0, fixedOne, 0, 0};
  // Coordinates are 16.16 fixed point, so 20 << 16 is 20 units. The result holds the outer clip's
  // one child plus the box, hence 2, and asking again for the same combination returns the same
  // container.
  PDFClipContainer* boxed = reader.ClipToRect(0, 0, 20 << 16, 20 << 16, &identity, outer);
  ASSERT_NE(boxed, nullptr);
  EXPECT_EQ(boxed->GetCount(), 2);
  EXPECT_EQ(reader.ClipToRect(0, 0, 20 << 16, 20 << 16, &identity, outer), boxed);
  EXPECT_EQ(outer->GetCount(), 1);  // the outer container keeps its own children
  // A missing path or matrix yields null, not the outer clip, so a caller must tell failure apart
  // from an unchanged clip.
  EXPECT_EQ(reader.ClipToPath(nullptr, &identity, outer), nullptr);
  EXPECT_EQ(reader.ClipToRect(0, 0, 1, 1, nullptr, outer), nullptr);
}

// ----- Object clipping -----

struct Page {
  Page() {
    root.SetDocument(&context);
    images.SetContext(&context);
  }
  // The clip is set before the object joins root, which owns it from then on.
  PDFObject* Add(PDFObject* o, PDFObject* clip) {
    o->SetClip(clip);
    root.AddChild(o);
    return o;
  }
  // The container owns the child and the clips domain owns the container, so the returned pointer
  // stays valid for the life of the fixture.
  PDFClipContainer* Clip(PDFObject* child) {
    auto* c = new PDFClipContainer(&context);
    c->AddObject(child);
    clips.AddChild(c);
    return c;
  }
  // Clipping marks objects as deleted and leaves them in the domain, so the child count alone
  // would include objects that no longer show.
  std::vector<PDFObject*> Live() {
    std::vector<PDFObject*> out;
    for (int i = 0; i < root.GetChildCount(); ++i) {
      if (root.GetChild(i) != nullptr && !root.GetChild(i)->IsDeleted()) out.push_back(root.GetChild(i));
    }
    return out;
  }
  DocumentContext context;
  PDFImageList images;
  PDFObjectDomain clips;  // declared before root: objects give their shares back first
  PDFObjectDomain root;
};

// The clip keeps 1000..3000 of the square. A stroke cut by a clip can't remain a stroke, since the
// cut edges would be drawn too, so it becomes a filled outline in the stroke colour with line
// width 0. The fill comes first in the domain and the outline second. Only the fill's left edge is
// pinned to 1000, because a stroke straddles its path and starts further left.
TEST(ObjectClipping, AFilledAndStrokedRectangleBecomesAFillAndAStrokeOutline) {
  Page page;
  PDFShape* shape = RectShape(1000, 1000, 5000, 5000, PDFPAINT_FILL | PDFPAINT_STROKE);
  shape->SetFillColor(0x0000FF);
  shape->SetStrokeColor(0x00FF00);
  shape->GraphicState().SetLineWidth(10 << 16);
  shape->UpdateLineWidth();
  page.Add(shape, page.Clip(RectShape(0, 0, 3000, 3000)));
  ClipPageObjects(&page.root, &page.images, &page.context);
  const std::vector<PDFObject*> live = page.Live();
  ASSERT_EQ(live.size(), 2u);
  for (PDFObject* o : live) {
    EXPECT_EQ(o->GetClip(), nullptr);
    EXPECT_EQ(static_cast<PDFShape*>(o)->GetPaintOp(), PDFPAINT_FILL);
    const PDFRect r = BoundsOf(o);
    EXPECT_LE(r.right, 3000);
    EXPECT_LE(r.bottom, 3000);
  }
  EXPECT_EQ(live[0]->GetFillColor(), 0x0000FF);
  EXPECT_EQ(BoundsOf(live[0]).left, 1000);
  EXPECT_EQ(live[1]->GetFillColor(), 0x00FF00);
  EXPECT_EQ(live[1]->GetLineWidth(), 0);
}

// A shape wholly within its clip must stay the same object with its single segment, not be rebuilt
// from a clipped polygon. The other shape, 0..40, overlaps the box 10..50 of its clip, so
// comparing bounds would keep it; it goes because the cancelling rectangles leave an empty region.
TEST(ObjectClipping, ShapesInsideARectangleKeepTheirPathAndEmptyRegionsDeleteTheirObjects) {
  Page page;
  PDFShape* inside = RectShape(100, 100, 200, 200);
  page.Add(inside, page.Clip(RectShape(0, 0, 300, 300)));
  auto* empty = new PDFClipContainer(&page.context);
  empty->AddObject(PageShape({Rect(10, 10, 50, 50), Rect(10, 10, 50, 50)}, PDFPAINT_EVENODD_FILL));
  page.clips.AddChild(empty);
  empty->Reduce(0, 15840, 12240, 0, true);
  page.Add(RectShape(0, 0, 40, 40), empty);
  ClipPageObjects(&page.root, &page.images, &page.context);
  ASSERT_EQ(page.Live().size(), 1u);
  EXPECT_EQ(page.Live()[0], inside);
  EXPECT_EQ(inside->GetSegmentCount(), 1);
  EXPECT_EQ(page.context.Statistics()[kStatClipEmptyRegion], 1);
}

// The clip ends at 1000. The run at 2000..2200 lies wholly beyond it and is deleted, while the one
// at 900..1100 straddles the edge, survives and loses its clip. With clipObjects off, both runs
// stay and the clip remains attached.
TEST(ObjectClipping, TextRunsOutsideTheirClipGoAndTheSwitchTurnsClippingOff) {
  for (bool on : {true, false}) {
    Page page;
    page.context.Options().clipObjects = on;
    PDFClipContainer* clip = page.Clip(RectShape(0, 0, 1000, 1000));
    auto* outside = new PDFTextRun;
    PDFPoint far[4] = {{2000, 2000}, {2200, 2000}, {2200, 2200}, {2000, 2200}};
    std::copy(far, far + 4, outside->Quad());
    auto* across = new PDFTextRun;
    PDFPoint near[4] = {{900, 500}, {1100, 500}, {1100, 700}, {900, 700}};
    std::copy(near, near + 4, across->Quad());
    page.Add(outside, clip);
    page.Add(across, clip);
    ClipPageObjects(&page.root, &page.images, &page.context);
    EXPECT_EQ(page.Live().size(), on ? 1u : 2u);
    EXPECT_EQ(across->GetClip(), on ? nullptr : clip);
  }
}

PDFImage* TwoColourImage(Page& page, int width, int height, double w, double h, double x, double y) {
  return reader::TwoColourImage(page.images, width, height, pde::Matrix(w, 0, 0, h, x, y));
}

// The image spans 2000..4000 twips with 100 columns, 20 twips each, so a clip ending at 3000
// leaves 50 columns. The clip is taller than the image, so all 10 rows stay. The remaining pixels
// share one colour, and singleColor has to be worked out again after the crop.
TEST(ObjectClipping, ImagesAreCroppedToTheirClip) {
  Page page;
  PDFImage* image = TwoColourImage(page, 100, 10, 100, 10, 100, 700);
  ASSERT_EQ(image->Quad()[1].x, 4000);
  page.Add(image, page.Clip(RectShape(2000, 0, 3000, 5000)));
  ClipPageObjects(&page.root, &page.images, &page.context);
  ASSERT_EQ(page.Live().size(), 1u);
  ASSERT_EQ(page.Live()[0], image);
  EXPECT_EQ(image->GetClip(), nullptr);
  EXPECT_EQ(image->GetImageData()->width, 50);
  EXPECT_EQ(image->GetImageData()->height, 10);
  EXPECT_EQ(image->GetImageData()->singleColor, 0x0000FF);  // only the red half is left
  EXPECT_EQ(image->Quad()[1].x, 3000);
  EXPECT_EQ(image->Quad()[0].x, 2000);
}

TEST(ObjectClipping, AnUprightImageUnderACurvedClipBecomesAPictureFilledShape) {
  Page page;
  PDFImage* image = TwoColourImage(page, 100, 100, 100, 100, 100, 600);  // 2000..4000 x 1840..3840
  std::vector<PDFPoint> octagon;
  // Corners 0 and 4 lie on the horizontal axis, so the octagon reaches 2500 - 400 = 2100 and 2500
  // + 400 = 2900. Converting to int truncates, which the tolerance of 2 absorbs. The box is 800
  // twips wide, and at 20 twips a column that gives the 40 columns checked below.
  for (int i = 0; i < 8; ++i) {
    const double a = i * 3.14159265358979 / 4;
    octagon.push_back({int(2500 + 400 * std::cos(a)), int(2840 + 400 * std::sin(a))});
  }
  page.Add(image, page.Clip(PolygonShape(octagon)));
  ClipPageObjects(&page.root, &page.images, &page.context);
  ASSERT_EQ(page.Live().size(), 1u);
  PDFObject* filled = page.Live()[0];
  ASSERT_EQ(filled->GetType(), PDFOBJ_SHAPE);
  EXPECT_NE(static_cast<PDFShape*>(filled)->GetFillImage(), nullptr);
  const PDFRect r = BoundsOf(filled);
  EXPECT_NEAR(r.left, 2100, 2);
  EXPECT_NEAR(r.right, 2900, 2);
  // The picture itself was cropped to the clip's box first: 40 of its 100 columns.
  EXPECT_EQ(static_cast<PDFShape*>(filled)->GetFillImage()->width, 40);
}

TEST(ObjectClipping, ImagesOutsideTheirClipAreDeleted) {
  Page page;
  PDFImage* image = TwoColourImage(page, 10, 10, 100, 10, 100, 700);
  page.Add(image, page.Clip(RectShape(8000, 0, 9000, 500)));
  ClipPageObjects(&page.root, &page.images, &page.context);
  EXPECT_TRUE(page.Live().empty());
}

TEST(ObjectClipping, CropsOfDegenerateBoxesOnlyClamp) {
  Page page;
  PDFImage* image = TwoColourImage(page, 10, 10, 100, 10, 100, 700);
  PDF_IMAGE_DATA* before = image->GetImageData();
  const PDFRect box{2000, 1640, 2000, 1840};  // no width
  // No pixel column can be worked out from a box of zero width, so the image must keep the very
  // same data. Only its quad is clamped, the right edge moving from 4000 to 2000.
  CropImageToRect(image, box, PDFRect{2000, 1700, 2000, 1800}, &page.images, &page.context);
  EXPECT_EQ(image->GetImageData(), before);
  EXPECT_EQ(image->Quad()[1].x, 2000);
  // This image never joined a domain, so the test has to free it.
  delete image;
}

}  // namespace
