// The content walk's small helpers, over elements of pages made with qpdf.
#include "WalkGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "ReaderFixtures.h"

#include <zlib.h>

namespace {

// Points to 16.16 fixed point; any fraction finer than 1/65536 is cut off.
constexpr ASFixed F(double v) { return ASFixed(v * 65536); }

void ExpectBox(const ASFixedRect& r, double left, double top, double right, double bottom, const char* what) {
  EXPECT_NEAR(r.left / 65536.0, left, 0.01) << what;
  EXPECT_NEAR(r.top / 65536.0, top, 0.01) << what;
  EXPECT_NEAR(r.right / 65536.0, right, 0.01) << what;
  EXPECT_NEAR(r.bottom / 65536.0, bottom, 0.01) << what;
}

TEST(WalkGeometry, BoxesOfRectanglesPathsTheUnitSquareAndTextRuns) {
  // In boxes from these helpers top is the smaller y and bottom the larger, the reverse of a PDF
  // page box.
  ExpectBox(makerect(F(30), F(5), F(10), F(20)), 10, 5, 30, 20, "makerect orders the corners");

  const ASFixedMatrix twice{2 * fixedOne, 0, 0, 2 * fixedOne, F(100), 0};
  ASFixedRect box;
  unitsquarebounds(&twice, &box);
  ExpectBox(box, 100, 0, 102, 2, "unit square scaled and moved");
  // Carries (1, 0) to (0, 1) and (0, 1) to (-1, 0), so the square lands left of the origin.
  const ASFixedMatrix turned{0, fixedOne, -fixedOne, 0, 0, 0};  // a quarter turn
  unitsquarebounds(&turned, &box);
  ExpectBox(box, -1, 0, 0, 1, "unit square turned");

  layer::PageSpec page("10 20 m 30 40 l 35 5 50 45 60 20 c h S 100 100 20 -10 re f "
                       "BT /F1 10 Tf 200 300 Td (Hi) Tj 0 -20 Td (there) Tj ET",
                       "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>");
  pde::PageContent content(page);
  // The casts below rely on this order: the stroked path, the filled rectangle, then the text
  // object.
  ASSERT_EQ(content.Count(), 3);
  const ASFixedMatrix identity;
  ASSERT_TRUE(pathbounds(reinterpret_cast<PDEPath>(content.At(0)), &identity, &box));
  ExpectBox(box, 10, 5, 60, 45, "curve control points count");
  ASSERT_TRUE(pathbounds(reinterpret_cast<PDEPath>(content.At(1)), &twice, &box));
  // The negative height puts the corners at (100, 100) and (120, 90); doubling and moving by 100
  // gives x 300 to 340 and y 180 to 200.
  ExpectBox(box, 300, 180, 340, 200, "a rectangle by its corners");

  // Starts as an empty box at the first run's origin. The checks are one-sided because the exact
  // extents depend on the font's metrics.
  ASFixedRect runs = makerect(F(200), F(300), F(200), F(300));
  textrunsbounds(reinterpret_cast<PDEText>(content.At(2)), &identity, &runs);
  EXPECT_LE(runs.top, F(280 - 2)) << "the second run, 20 points lower, with its descent";
  EXPECT_GE(runs.right, F(200 + 20)) << "\"there\" is wider than 20 points at 10 points";
  EXPECT_LE(runs.left, F(200));
}

TEST(WalkGeometry, PointsAnglesAndStrings) {
  struct Near {
    ASFixedPoint p, q;
    bool near;
  } cases[] = {{{0, 0}, {1, -1}, true}, {{0, 0}, {2, 0}, false}, {{INT32_MAX, 0}, {INT32_MIN, 0}, false}};
  // One fixed-point unit on each axis still counts as near. The last pair differs by 2^32 - 1,
  // which would wrap to -1 in 32 bits and wrongly look near.
  for (const Near& c : cases) EXPECT_EQ(pointsnear(c.p, c.q), c.near) << c.q.h;
  EXPECT_DOUBLE_EQ(pointdistance(1, 1, 4, 5), 5);

  constexpr double pi = std::numbers::pi;
  // The second argument is taken off and the result brought into one turn from 0: 1.5 pi less pi
  // is 0.5 pi, and -0.25 pi becomes 1.75 pi.
  EXPECT_NEAR(normalizeangle(1.5 * pi, pi), 0.5 * pi, 1e-12);
  EXPECT_NEAR(normalizeangle(-0.25 * pi, 0), 1.75 * pi, 1e-12);
  EXPECT_NEAR(normalizeangle(2 * pi, 0), 0, 1e-12);

  std::vector<ASFixedPoint> points{{F(1), F(2)}, {F(-3), 0}};
  const ASFixedMatrix moved{fixedOne, 0, 0, fixedOne, F(10), F(20)};
  transformpoints(points, &moved);
  EXPECT_EQ(points[0].h, F(11));
  EXPECT_EQ(points[1].v, F(20));

  EXPECT_EQ(joinwstrings(u"one", 3, u"two", 3, true), u"one two");
  // The lengths decide what is copied, not the terminators: 3 drops the "!" and 2 leaves "tw".
  EXPECT_EQ(joinwstrings(u"one!", 3, u"two", 2, false), u"onetw");
  // The space is added even when the first string is null and empty.
  EXPECT_EQ(joinwstrings(nullptr, 0, u"x", 1, true), u" x");
}

TEST(WalkGeometry, StreamsReadWholeInBlocksNeverPastTheBuffer) {
  std::string bytes(10000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7);
  // A null buffer only measures: the result is the stream's whole length, not the number of bytes
  // stored.
  EXPECT_EQ(read_stm_data(ASMemStmOpen(bytes), nullptr, 0), bytes.size());
  std::string copy(bytes.size(), '\0');
  EXPECT_EQ(read_stm_data(ASMemStmOpen(bytes), copy.data(), copy.size()), bytes.size());
  EXPECT_EQ(copy, bytes);
  // A buffer smaller than the stream takes what fits.
  std::string small(100, '-');
  // Claims only 50 of the 100 bytes, so a write past the given size would show among the dashes.
  EXPECT_EQ(read_stm_data(ASMemStmOpen(bytes), small.data(), 50), bytes.size());
  EXPECT_EQ(small.substr(0, 50), bytes.substr(0, 50));
  EXPECT_EQ(small.substr(50), std::string(50, '-'));
  EXPECT_EQ(read_stm_data(nullptr, nullptr, 0), 0u);
  EXPECT_EQ(read_stm_data(ASMemStmOpen(std::string(4096, 'a')), nullptr, 0), 4096u);

  // A Flate-compressed content stream comes out decoded.
  const std::string text = "0 0 m 10 10 l S\n";
  pde::PageContent content(layer::PageSpec(text), [&](QPDF& q) {
    uLongf size = compressBound(uLong(text.size()));
    std::string packed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
              uLong(text.size()), 9);
    // compressBound gives the worst case; compress2 then sets size to the real length, and the
    // unused tail has to go before the data becomes the stream.
    packed.resize(size);
    QPDFObjectHandle page = q.getAllPages()[0];
    QPDFObjectHandle contents = page.getKey("/Contents");
    contents.replaceStreamData(packed, QPDFObjectHandle::newName("/FlateDecode"), QPDFObjectHandle::newNull());
  });
  const CosObj pages = CosDictGetKeyString(CosDocGetRoot(PDDocGetCosDoc(content.doc())), "Pages");
  const CosObj stream = CosDictGetKeyString(CosArrayGet(CosDictGetKeyString(pages, "Kids"), 0), "Contents");
  ASSERT_EQ(CosObjGetType(stream), CosStream);
  // Two passes: the first call returns the decoded length to allocate, the second fills the
  // buffer.
  std::string decoded(read_cos_stream_data(stream, nullptr, 0), '\0');
  ASSERT_EQ(decoded.size(), text.size());
  read_cos_stream_data(stream, decoded.data(), decoded.size());
  EXPECT_EQ(decoded, text);
}

}  // namespace
