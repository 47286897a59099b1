// Paths, pictures, text shapes and text boxes: shape groups placed on the page.
#include <algorithm>
#include <climits>
#include <cstring>

#include "RTFEscape.h"
#include "RTFShapeProperties.h"
#include "RTFWriter.h"

namespace {

// Each drawing call here becomes a floating shape group placed in page coordinates: a frame, a
// list of name and value properties, then a picture or text where there is one. Line and fill
// style are state that SetLineStyle and SetFillStyle leave behind, and later shapes pick up what
// they need of it. A shape is built in a local string, and its place is noted with NoteHeldPlace
// before Put sends it on. A text box differs: BeginTextBox leaves its groups open for the
// paragraphs that follow, and EndTextBox must close them.
constexpr int32_t kEmuPerTwip = 635;


// The edges are 64-bit so that a caller can add one to a 32-bit edge, as InsertImage does, without
// overflow.
void AppendShapeFrame(std::string& out, int64_t left, int64_t top, int64_t right, int64_t bottom) {
  AppendControl(out, "\\shpleft", left);
  AppendControl(out, "\\shptop", top);
  AppendControl(out, "\\shpright", right);
  AppendControl(out, "\\shpbottom", bottom);
}

}  // namespace

// The width is kept in EMU, the unit lineWidth is written in. The style matters beyond shapes:
// WriteText drops text while neither a fill nor a stroke is on.
void RTFWriter::SetLineStyle(int32_t width, int32_t dash, int32_t join, int32_t cap, int32_t miterLimit,
                             bool stroked, int32_t color, int32_t opacity) {
  line_ = LineStyle{width, dash, join, cap, miterLimit, stroked, color, opacity};
}

void RTFWriter::SetFillStyle(bool filled, int32_t color, int32_t opacity, int32_t pictureWidth,
                             int32_t pictureHeight, int32_t pictureFormat, const uint8_t* pictureData,
                             int32_t pictureSize) {
  // Replacing the whole struct also drops the picture of the fill before, so a plain color never
  // inherits one.
  fill_ = FillStyle{filled, color, opacity, pictureWidth, pictureHeight, pictureFormat, {}};
  // The bytes are copied, so the caller's buffer need not outlive the call. A picture that is
  // turned down leaves the vector empty, and the fill is then written as a plain color.
  if (IsWriterPicture(pictureFormat, pictureData, pictureSize))
    fill_.picture.assign(pictureData, pictureData + pictureSize);
}

// Apart from the picture, only values that differ from the format's defaults are written: white
// and full opacity are left out. Opacity is 16.16 fixed point, so 0x10000 is opaque and a
// half-transparent fill is written as 32768.
void RTFWriter::AppendFillProperties(std::string& out) const {
  if (!fill_.filled) {
    // A shape without this property counts as filled, so no fill has to be stated.
    AppendShapeNumber(out, "fFilled", 0);
    return;
  }
  if (!fill_.picture.empty()) {
    AppendShapeNumber(out, "fillType", 3);
    // The picture sits inside the property's value. Three groups stay open after this line (sp, sv
    // and pict), and the three braces after the hex data close them.
    AppendControl(out, "{\\sp{\\sn fillBlip}{\\sv{\\pict\\picw", fill_.pictureWidth);
    AppendControl(out, "\\pich", fill_.pictureHeight);
    out += PictureTypeWord(fill_.pictureFormat);
    AppendHex(out, fill_.picture.data(), fill_.picture.size());
    out += "}}}";
  }
  if ((fill_.color & 0xFFFFFF) != 0xFFFFFF) AppendShapeNumber(out, "fillColor", fill_.color & 0xFFFFFF);
  if (fill_.opacity != 0x10000) AppendShapeNumber(out, "fillOpacity", fill_.opacity);
}

// The values skipped here are the format's defaults: black, solid, opaque, cap 2, join 2 and a
// miter limit of 0x80000, which is 8.0 in 16.16. A bordered text box stores cap 0, join 0 and
// 0xA0000, so all three are written for it.
void RTFWriter::AppendLineProperties(std::string& out) const {
  AppendShapeNumber(out, "fLine", line_.stroked ? 1 : 0);
  if (!line_.stroked) return;
  if ((line_.color & 0xFFFFFF) != 0) AppendShapeNumber(out, "lineColor", line_.color & 0xFFFFFF);
  AppendShapeNumber(out, "lineWidth", line_.width);
  if (line_.dash > 0) AppendShapeNumber(out, "lineDashing", line_.dash);
  if (line_.opacity != 0x10000) AppendShapeNumber(out, "lineOpacity", line_.opacity);
  if (line_.cap != 2) AppendShapeNumber(out, "lineEndCapStyle", line_.cap);
  if (line_.join != 2) AppendShapeNumber(out, "lineJoinStyle", line_.join);
  if (line_.miterLimit != 0x80000) AppendShapeNumber(out, "lineMiterLimit", line_.miterLimit);
}

// ---- paths ----

void RTFWriter::BeginPath() {
  inPath_ = true;
  path_.Clear();
}

void RTFWriter::MoveTo(int32_t x, int32_t y) {
  if (inPath_) path_.MoveTo(x, y);
  // The point is kept even outside a path, because a lone LineTo or CurveTo starts its shape
  // there.
  currentX_ = x;
  currentY_ = y;
}

// Outside a path a line or curve is a shape of its own, behind the text.
void RTFWriter::LineTo(int32_t x, int32_t y) {
  if (inPath_) {
    path_.LineTo(x, y);
  } else {
    // BeginPath turns inPath_ on and PaintPath turns it off again, so the next lone line becomes a
    // separate shape.
    BeginPath();
    path_.MoveTo(currentX_, currentY_);
    path_.LineTo(x, y);
    PaintPath(true, nullptr);
  }
  currentX_ = x;
  currentY_ = y;
}

void RTFWriter::CurveTo(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) {
  if (inPath_) {
    path_.CurveTo(x1, y1, x2, y2, x3, y3);
  } else {
    BeginPath();
    path_.MoveTo(currentX_, currentY_);
    path_.CurveTo(x1, y1, x2, y2, x3, y3);
    PaintPath(true, nullptr);
  }
  currentX_ = x3;
  currentY_ = y3;
}

void RTFWriter::ClosePath() {
  if (inPath_) path_.ClosePath();
}

int32_t RTFWriter::PaintPath(bool behindText, const char* link) {
  // This goes off before the bounds test, so a path with nothing to draw is ended too. Its
  // leftovers are cleared by the next BeginPath.
  inPath_ = false;
  RTFPathBounds b;
  if (!path_.Bounds(&b)) return 0;
  // An open hyperlink field is ended first, or the shape group would land inside the field's
  // result.
  CloseLinkField();
  path_.MergeRuns();
  NoteShapeOutsideParagraph();
  std::string out = "{\\shp{\\*\\shpinst";
  AppendShapeFrame(out, b.left, b.top, b.right, b.bottom);
  out += "\\shpbxpage\\shpbypage\\shpwr3\\shpfblwtxt1";
  AppendShapeNumber(out, "shapeType", 0);
  // The shape's own coordinate space is as large as its frame: bounds from 100 to 300 give
  // geoRight 200. The subtraction is 64-bit because two 32-bit edges can lie further apart than 32
  // bits hold.
  AppendShapeNumber(out, "geoRight", int64_t(b.right) - b.left);
  AppendShapeNumber(out, "geoBottom", int64_t(b.bottom) - b.top);
  AppendShapeNumber(out, "shapePath", 4);
  AppendShapeLink(out, link);
  path_.AppendVertexProperties(out, b);
  AppendFillProperties(out);
  AppendLineProperties(out);
  AppendShapeNumber(out, "fBehindDocument", behindText ? 1 : 0);
  out += "}}\n";
  NoteHeldPlace(b.top, b.bottom);
  Put(out);
  path_.Clear();
  return 0;
}

// ---- pictures and text shapes ----

int32_t RTFWriter::InsertImage(MSWordImage* image, const char* link) {
  // The test comes before anything is written or closed, so a refused picture leaves the output
  // and an open link as they were.
  if (image == nullptr || !IsWriterPicture(image->format, image->data, image->dataSize)) return -1;
  CloseLinkField();
  NoteShapeOutsideParagraph();
  std::string out = "{\\shp{\\*\\shpinst\\shpbxpage\\shpbypage\\shpwr3";
  AppendControl(out, "\\shpfblwtxt", image->inFront == 0 ? 1 : 0);
  // The image's right and bottom edges are inclusive, so a right edge of 299 is written as 300.
  // Widening before the addition keeps the largest 32-bit value from overflowing.
  AppendShapeFrame(out, image->left, image->top, int64_t(image->right) + 1, int64_t(image->bottom) + 1);
  if (image->zOrder >= 0) AppendControl(out, "\\shpz", image->zOrder);
  AppendShapeNumber(out, "shapeType", 75);
  AppendShapeLink(out, link);
  AppendShapeNumber(out, "fBehindDocument", image->inFront == 0 ? 1 : 0);
  if (image->flipH) AppendShapeNumber(out, "fFlipH", 1);
  if (image->flipV) AppendShapeNumber(out, "fFlipV", 1);
  // The picture's angle runs the other way from the property's, so its sign is turned. Negating in
  // 64 bits also covers the smallest 32-bit value, which has no positive counterpart.
  if (image->rotation != 0) AppendShapeNumber(out, "rotation", -int64_t(image->rotation));
  if (image->transparentColor != -1) AppendShapeNumber(out, "pictureTransparent", image->transparentColor);
  // The outline comes from the last line style set, so a stroke that is still on gives the picture
  // a border.
  AppendLineProperties(out);
  AppendControl(out, "{\\sp{\\sn pib}{\\sv{\\pict\\picw", image->pixelWidth);
  AppendControl(out, "\\pich", image->pixelHeight);
  out += PictureTypeWord(image->format);
  NoteHeldPlace(image->top, int64_t(image->bottom) + 1);
  Put(out);
  // The hex digits go out directly instead of through the string, which spares a second copy of a
  // large picture in memory.
  PutHex(image->data, size_t(image->dataSize));
  // Five groups are open here: shp, shpinst, sp, sv and pict.
  Put("}}}}}\n");
  return 0;
}

// Writes the text as a drawn shape whose letters are painted with the current fill and line style;
// the format's own color is not used. Null arguments or a place off the page write nothing.
void RTFWriter::WriteTextShape(int32_t left, int32_t top, int32_t right, int32_t bottom,
                               const MSWordCharFormat* format, int32_t rotation, int32_t zOrder,
                               const char16_t* text, const char* link) {
  if (text == nullptr || format == nullptr || !IsOnPage(left, top, right, bottom, rotation)) return;
  CloseLinkField();
  NoteShapeOutsideParagraph();
  std::string out = "{\\shp{\\*\\shpinst";
  AppendShapeFrame(out, left, top, right, bottom);
  out += "\\shpbxpage\\shpbypage\\shpwr3\\shpfblwtxt1";
  if (zOrder >= 0) AppendControl(out, "\\shpz", zOrder);
  AppendShapeNumber(out, "shapeType", 136);
  AppendShapeNumber(out, "fGtext", 1);
  // The size is in half-points and the property in 16.16 points, so the shift is by 15 and not 16:
  // 24 half-points become 786432, which is 12 times 65536.
  AppendShapeNumber(out, "gtextSize", int64_t(format->size) << 15);
  const std::pair<const char*, int32_t> flags[] = {{"gtextFBold", format->bold},
                                                   {"gtextFItalic", format->italic},
                                                   {"gtextFUnderline", format->underline},
                                                   {"gtextFStrikethrough", format->strikeout},
                                                   {"gtextSmallcaps", format->smallCaps}};
  for (const auto& [name, value] : flags)
    if (value != 0) AppendShapeNumber(out, name, value);
  if (format->shadow != 0) {
    AppendShapeNumber(out, "gtextFShadow", format->shadow);
    AppendShapeNumber(out, "fShadow", format->shadow);
    if (format->shadowColor != 0x808080) AppendShapeNumber(out, "shadowColor", format->shadowColor);
    if (format->shadowOffsetX != 0) AppendShapeNumber(out, "shadowOffsetX", format->shadowOffsetX);
    if (format->shadowOffsetY != 0) AppendShapeNumber(out, "shadowOffsetY", format->shadowOffsetY);
  }
  if (rotation != 0) AppendShapeNumber(out, "rotation", rotation);
  AppendFillProperties(out);
  AppendLineProperties(out);
  AppendShapeLink(out, link);
  // The length is capped at 128 so that a face name filling its buffer without a terminator is not
  // read past its end.
  AppendShapeUtf8(out, "gtextFont", std::string_view(format->faceName, strnlen(format->faceName, 128)));
  AppendShapeText(out, "gtextUNICODE", text);
  out += "}}";
  NoteHeldPlace(top, bottom);
  Put(out);
}

// ---- text boxes ----

int32_t RTFWriter::BeginTextBox(const MSWordTextBox* box) {
  // Inside a paragraph this only reserves a frame for a box in the line; its content comes later
  // as a box of its own, and nothing may be left open here.
  if (box == nullptr || paragraphOpen_) return -1;
  // From here the box stays open until EndTextBox. Each path of this method returns -1, so the
  // result does not tell whether a box was opened.
  CloseLinkField();
  NoteShapeOutsideParagraph();
  std::string out = "{\\shp{\\*\\shpinst";
  AppendControl(out, "\\shpleft", box->left);
  AppendControl(out, "\\shpright", box->right);
  AppendControl(out, "\\shptop", box->top);
  AppendControl(out, "\\shpbottom", box->bottom);
  out += box->wrapsText ? "\\shpbxpage\\shpbypage\\shpwr2\\shpwrk0\\shpfblwtxt0" : "\\shpbxpage\\shpbypage\\shpwr3\\shpfblwtxt1";
  AppendShapeNumber(out, "shapeType", 202);
  AppendShapeNumber(out, "txflTextFlow", 0);
  // Box measures are in twips and these properties in EMU: a margin of 144 becomes 91440. The
  // product is 64-bit because about 3.4 million twips would already overflow 32 bits.
  AppendShapeNumber(out, "dxTextLeft", int64_t(box->marginLeft) * kEmuPerTwip);
  AppendShapeNumber(out, "dxTextRight", int64_t(box->marginRight) * kEmuPerTwip);
  AppendShapeNumber(out, "dyTextTop", int64_t(box->marginTop) * kEmuPerTwip);
  AppendShapeNumber(out, "dyTextBottom", int64_t(box->marginBottom) * kEmuPerTwip);
  if (box->fitToText) AppendShapeNumber(out, "fFitShapeToText", 1);
  // The border replaces the current line style and stays in force after this call, as does the
  // fill below. After a box with neither, WriteText writes nothing until a style call turns one
  // on.
  line_ = LineStyle{ClampToInt32(int64_t(box->borderWidth) * kEmuPerTwip), 0, 0, 0, 0xA0000, box->hasBorder != 0,
                    box->borderColor, 0x10000};
  AppendLineProperties(out);
  fill_ = FillStyle{box->hasFill != 0, box->fillColor, 0x10000, 0, 0, kPicturePng, {}};
  AppendFillProperties(out);
  if (box->hasShadow) {
    AppendShapeNumber(out, "fShadow", 1);
    if (box->shadowColor != 0x808080) AppendShapeNumber(out, "shadowColor", box->shadowColor);
    if (box->shadowOffsetX != 0) AppendShapeNumber(out, "shadowOffsetX", int64_t(box->shadowOffsetX) * kEmuPerTwip);
    if (box->shadowOffsetY != 0) AppendShapeNumber(out, "shadowOffsetY", int64_t(box->shadowOffsetY) * kEmuPerTwip);
  }
  out += "{\\shptxt";
  // A box that the lines beside it go around stays where it stands on the page: measured from the
  // paragraph it is held for, it would land as far off as that paragraph's top is guessed, and push
  // aside other lines than those it stood beside.
  if (!box->wrapsText) NoteHeldPlace(box->top, box->bottom);
  Put(out);
  // The outer state is saved for EndTextBox, and paragraphBegun starts false until BeginParagraph
  // sets it.
  boxes_.push_back(BoxFrame{false, paragraphOpen_, flowDepth_});
  // The box counts as a flow region, so its paragraphs are written as flowing text and not as
  // positioned frames.
  ++flowDepth_;
  ResetCharState();
  static const char* const kAlignments[] = {"\\f0\\fs20\\fcs0\\ql", "\\f0\\fs20\\fcs0\\qc", "\\f0\\fs20\\fcs0\\qr"};
  if (box->alignment >= 0 && box->alignment <= 2) Put(kAlignments[box->alignment]);
  return -1;
}

void RTFWriter::EndTextBox() {
  if (!InTextBox()) return;
  CloseLinkField();
  const BoxFrame box = boxes_.back();
  // A box that never got a paragraph receives an empty one. The three braces close shptxt, shpinst
  // and shp.
  Put(box.paragraphBegun ? "}}}" : "\\par}}}");
  boxes_.pop_back();
  // The saved depth is put back instead of being lowered by one, so a region left open inside the
  // box does not stay counted.
  flowDepth_ = box.outerFlowDepth;
  paragraphOpen_ = box.outerParagraphOpen;
  ResetCharState();
}
