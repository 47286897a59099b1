/*
 * Checks what PDFObject gives its subclasses, through two small stubs whose fill and stroke flags
 * are fixed when they are made. The first tests cover the free geometry helpers. The others write
 * a quad or a graphic state into an object, call one update and read the getters back, often with
 * numbers on both sides of a limit. The last ones follow state that objects share: neighbour
 * links, which must be cut on both sides, and the count of users a clip keeps.
 */
#include "PDFObject.h"
#include "PDFTextRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The smallest concrete page object: painted as told.
class PaintedObject : public PDFObject {
 public:
  PaintedObject(bool filled = true, bool stroked = false) : filled_(filled), stroked_(stroked) {}
  PDFObject* Clone() override {
    auto* copy = new PaintedObject(filled_, stroked_);
    CopyTo(copy);
    return copy;
  }
  bool IsFilled() override { return filled_; }
  bool IsStroked() override { return stroked_; }
  void Transform(const ASFixedMatrix*, double) override {}
  PDF_OBJECT_TYPE GetType() override { return PDFOBJ_SHAPE; }

 private:
  bool filled_;
  bool stroked_;
};

// The off-page check of a shape looks into its path, which this object has not: a picture instead.
class PaintedPicture : public PaintedObject {
 public:
  PDF_OBJECT_TYPE GetType() override { return PDFOBJ_IMAGE; }
};

// Corners run left-top, right-top, right-bottom, left-bottom, so [0] and [2] are the ends of a
// diagonal.
void SetBox(PDFObject& o, int left, int top, int right, int bottom) {
  o.Quad()[0] = {left, top};
  o.Quad()[1] = {right, top};
  o.Quad()[2] = {right, bottom};
  o.Quad()[3] = {left, bottom};
}

TEST(PageGeometry, PointInQuadInBothWindingsWithAndWithoutMargin) {
  const PDFPoint clockwise[4] = {{0, 0}, {100, 0}, {100, 50}, {0, 50}};
  const PDFPoint counter[4] = {{0, 0}, {0, 50}, {100, 50}, {100, 0}};
  struct Case {
    PDFPoint p;
    int margin;
    bool inside;
  };
  for (const PDFPoint* quad : {clockwise, counter}) {
    // With no margin a point on an edge or corner is outside. The margin widens the box squarely:
    // (104, 54) is about 5.7 from the corner (100, 50), yet inside with margin 5, as it is only 4
    // over on each axis.
    for (const Case& c : {Case{{50, 25}, 0, true}, Case{{100, 25}, 0, false}, Case{{100, 25}, 5, true},
                          Case{{0, 0}, 0, false}, Case{{-4, -4}, 5, true}, Case{{-6, 25}, 5, false},
                          Case{{50, 51}, 0, false}, Case{{104, 54}, 5, true}}) {
      EXPECT_EQ(IsPointInQuad(quad, c.p, c.margin), c.inside) << c.p.x << "," << c.p.y << " margin " << c.margin;
    }
  }
}

TEST(PageGeometry, ConversionsTruncateAndSaturate) {
  EXPECT_EQ(FixedToTwips(fixedOne, 1.0), 20);
  // A third of a point is 6.67 twips; the fraction is cut toward zero, giving -6 where rounding
  // down would give -7.
  EXPECT_EQ(FixedToTwips(-fixedOne / 3, 1.0), -6);
  EXPECT_EQ(FixedToEMU(fixedOne), 12700);
  EXPECT_EQ(FixedToEMU(2 * fixedOne), 25400);
  EXPECT_EQ(GetPointDistance(0, 0, 3, 4), 5);
  // The true distance, 4294967295, does not fit in an int32_t and is held at its largest value.
  EXPECT_EQ(GetPointDistance(INT32_MIN, 0, INT32_MAX, 0), INT32_MAX);
  // A zoom that is not a number never becomes undefined arithmetic.
  EXPECT_EQ(FixedToTwips(fixedOne, std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(FixedToTwips(INT32_MAX, 1e30), INT32_MAX);
  EXPECT_DOUBLE_EQ(GetRectArea(PDFRect{10, 20, 110, 70}), 5000.0);
}

// The cell size is page / 8 + 1: 12240 / 8 + 1 = 1531, so eight columns end at 12248 and a box
// starting there is off the page, while one at 12247 is not. On the other side -1530 / 1531
// truncates to cell 0 and the box stays; -1531 gives cell -1 and it goes.
TEST(PDFObject, OffPageTestUsesEightByEightCells) {
  struct Case {
    int left, top, right, bottom;
    bool deleted;
  };
  // Page 12240 x 15840: cells of 1531 x 1981 twips.
  for (const Case& c : {Case{-3000, 100, -1530, 200, false}, Case{-3000, 100, -1531, 200, true},
                        Case{12247, 100, 13000, 200, false}, Case{12248, 100, 13000, 200, true},
                        Case{100, 15847, 200, 16000, false}, Case{100, 15848, 200, 16000, true},
                        Case{100, -5000, 200, -1981, true}, Case{0, 0, 12240, 15840, false}}) {
    PaintedPicture o;
    SetBox(o, c.left, c.top, c.right, c.bottom);
    EXPECT_EQ(o.DeleteIfOffPage(12240, 15840), c.deleted) << c.left << " " << c.top << " " << c.right;
    EXPECT_EQ(o.GetBounds().right, c.right);
  }
  // A page without cells (no width) holds nothing.
  PaintedPicture o;
  SetBox(o, 0, 0, 10, 10);
  // -8 / 8 + 1 is 0, a cell width that nothing can be divided by.
  EXPECT_TRUE(o.DeleteIfOffPage(-8, 100));
}

// A size equal to the page width of 12240 still fits, one twip more does not. The flag is separate
// from deletion: the run's box lies on the page, so the run stays.
TEST(PDFObject, TextLargerThanThePageIsOversized) {
  for (auto [size, oversized] : {std::pair{12240, false}, {12241, true}}) {
    PDFTextRun run;
    run.fontSizeTwips = size;
    SetBox(run, 100, 100, 200, 200);
    EXPECT_FALSE(run.DeleteIfOffPage(12240, 15840));
    EXPECT_EQ(run.IsOversized(), oversized) << size;
  }
}

TEST(PDFObject, MultiplyBlendHalvesWhatIsPainted) {
  PDFGraphicState gs;
  gs.SetBlendMode(PDFGraphicState::BlendModeFromName("Multiply"));
  PaintedObject both(true, true);
  both.SetGraphicState(&gs, fixedOne, fixedOne);
  EXPECT_EQ(both.GetFillOpacity(), 32768);
  EXPECT_EQ(both.GetStrokeOpacity(), 32768);
  EXPECT_FALSE(both.IsPlain());
  PaintedObject strokeOnly(false, true);
  strokeOnly.SetGraphicState(&gs, fixedOne, fixedOne);
  // Nothing is filled, so Multiply leaves the fill opacity alone.
  EXPECT_EQ(strokeOnly.GetFillOpacity(), fixedOne);
  EXPECT_EQ(strokeOnly.GetStrokeOpacity(), 32768);
}

TEST(PDFObject, GraphicStateDecidesPlainness) {
  struct Case {
    int32_t blend;
    int16_t overprint;
    ASFixed stateFill, groupFill, groupStroke;
    bool plain;
  };
  // Blend modes 0 and 1 both count as plain. The second row stays plain with half a stroke alpha
  // because the object is not stroked; the last two show that either fill alpha alone is enough to
  // lose it.
  for (const Case& c : {Case{1, 0, fixedOne, fixedOne, fixedOne, true}, Case{0, 0, fixedOne, fixedOne, fixedHalf, true},
                        Case{1, 1, fixedOne, fixedOne, fixedOne, false}, Case{3, 0, fixedOne, fixedOne, fixedOne, false},
                        Case{1, 0, fixedHalf, fixedOne, fixedOne, false}, Case{1, 0, fixedOne, fixedHalf, fixedOne, false}}) {
    PDFGraphicState gs;
    gs.SetBlendMode(c.blend);
    gs.SetFillOverprint(c.overprint);
    gs.SetFillOpacity(c.stateFill);
    PaintedObject o;
    o.SetGraphicState(&gs, c.groupFill, c.groupStroke);
    EXPECT_EQ(o.IsPlain(), c.plain) << c.blend << " " << c.overprint;
    EXPECT_EQ(o.IsOpaque(), c.plain);
  }
}

TEST(PDFObject, NullStateResetsAndKeepsGroupAlphas) {
  PDFGraphicState gs;
  gs.SetLineWidth(5 * fixedOne);
  gs.MarkSet();
  PaintedObject o;
  EXPECT_EQ(o.GetGraphicState(), nullptr);
  o.SetGraphicState(&gs, fixedOne, fixedOne);
  ASSERT_NE(o.GetGraphicState(), nullptr);
  EXPECT_EQ(o.GetGraphicState()->GetLineWidth(), 5 * fixedOne);
  o.SetGraphicState(nullptr, fixedHalf, 0x4000);
  EXPECT_EQ(o.GetGraphicState(), nullptr);
  // GetGraphicState() reports null while GraphicState() still gives a usable state, back at its
  // default width of one point.
  EXPECT_EQ(o.GraphicState().GetLineWidth(), fixedOne);
  EXPECT_EQ(o.GetFillOpacity(), fixedHalf);
  EXPECT_EQ(o.GetStrokeOpacity(), 0x4000);
}

TEST(PDFObject, LineWidthFollowsTheMatrixXDirection) {
  struct Case {
    ASFixedMatrix m;
    bool stroked;
    int32_t emu;
  };
  // The width is one point times the length of (a, b), the image of a unit step in x: a = 0, b = 3
  // gives 3 * 12700 = 38100. The other matrix entries play no part, and an unstroked object gets
  // 0.
  for (const Case& c : {Case{{2 * fixedOne, 0, 0, fixedOne, 300, 400}, true, 25400},
                        Case{{0, 3 * fixedOne, 5 * fixedOne, 0, 0, 0}, true, 38100},
                        Case{{fixedOne, 0, 0, 7 * fixedOne, 0, 0}, true, 12700},
                        Case{{0, 0, 0, 0, 0, 0}, true, 0}, Case{{2 * fixedOne, 0, 0, fixedOne, 0, 0}, false, 0}}) {
    PaintedObject o(false, c.stroked);
    o.SetMatrix(c.m);
    o.UpdateLineWidth();
    EXPECT_EQ(o.GetLineWidth(), c.emu);
  }
}

TEST(PDFObject, ChainsStayLinkedBothWays) {
  PaintedObject a, b, c;
  a.LinkNext(&b)->LinkNext(&c);
  EXPECT_EQ(b.GetPrev(), &a);
  // Deleting the middle object cuts both of its links and does not join a to c.
  b.MarkDeleted();
  EXPECT_EQ(a.GetNext(), nullptr);
  EXPECT_EQ(c.GetPrev(), nullptr);
  EXPECT_TRUE(b.IsDeleted());
  a.LinkNext(&c);
  EXPECT_EQ(a.UnlinkNext(), &c);
  EXPECT_EQ(c.GetPrev(), nullptr);
  {
    PaintedObject d;
    c.LinkNext(&d);
  }  // a destroyed object leaves no link to it behind
  EXPECT_EQ(c.GetNext(), nullptr);
}

TEST(PDFObject, CopySharesTheClipAndDropsLinks) {
  PaintedObject clip;
  PaintedObject a;
  PaintedObject neighbour;
  a.SetClip(&clip);
  a.SetFillColor(0x123456);
  a.SetOrderNumber(7);
  a.SetInFront(true);
  a.SetAnchored(true);
  a.LinkNext(&neighbour);
  EXPECT_EQ(clip.GetClipShares(), 1);
  PDFObject* copy = a.Clone();
  EXPECT_EQ(clip.GetClipShares(), 2);
  EXPECT_EQ(copy->GetClip(), &clip);
  EXPECT_EQ(copy->GetFillColor(), 0x123456);
  EXPECT_EQ(copy->GetOrderNumber(), 7);
  EXPECT_TRUE(copy->IsInFront());
  EXPECT_FALSE(copy->IsAnchored());
  EXPECT_EQ(copy->GetNext(), nullptr);
  EXPECT_TRUE(a.IsEqual(copy));
  delete copy;
  EXPECT_EQ(clip.GetClipShares(), 1);
  EXPECT_FALSE(clip.IsDeleted());
  a.SetClip(nullptr);  // the last user gives its share back
  EXPECT_TRUE(clip.IsDeleted());
}

TEST(PDFObject, EqualityComparesStyleNotPlace) {
  PaintedObject a, b;
  SetBox(a, 0, 0, 10, 10);
  SetBox(b, 50, 50, 60, 60);
  EXPECT_TRUE(a.IsEqual(&b));
  EXPECT_FALSE(b.IsSameQuad(&a));
  // An offset of 7 on both axes still counts as the same quad, 8 on one axis does not, so the
  // tolerance is applied per axis.
  SetBox(b, 7, -7, 17, 3);
  EXPECT_TRUE(b.IsSameQuad(&a));
  SetBox(b, 8, 0, 18, 10);
  EXPECT_FALSE(b.IsSameQuad(&a));
  b.SetLineWidth(1);
  EXPECT_FALSE(a.IsEqual(&b));
  // Put back so that the line cap is the only difference left.
  b.SetLineWidth(0);
  PDFGraphicState gs;
  gs.SetLineCap(1);
  b.SetGraphicState(&gs, fixedOne, fixedOne);
  EXPECT_FALSE(a.IsEqual(&b));
  EXPECT_FALSE(a.IsEqual(nullptr));
}

}  // namespace
