// Character formats, paragraphs, text and the hyperlink fields around linked text.
#include <algorithm>
#include <climits>

#include "RTFEscape.h"
#include "RTFWriter.h"

void RTFWriter::OpenLinkField(const std::string& link) {
  static constexpr std::string_view kPageLink = "bkm://";
  std::string out = "{\\field{\\*\\fldinst HYPERLINK ";
  std::string_view target = link;
  if (target.substr(0, kPageLink.size()) == kPageLink) {
    out += "\\\\l ";  // a place in this document: the page's bookmark
    target.remove_prefix(kPageLink.size());
  }
  std::string escaped;
  AppendEscapedUtf8(escaped, target);
  out += '"';
  for (char c : escaped) {
    if (c == '"')
      out += "%22";
    else
      out += c;
  }
  out += "\"}{\\fldrslt ";
  Put(out);
  fieldLink_ = link;
  stateBeforeField_ = charState_;
}

void RTFWriter::CloseLinkField() {
  if (!fieldLink_) return;
  Put("}}");
  fieldLink_.reset();
  charState_ = stateBeforeField_;
}

void RTFWriter::SetCharFormat(const MSWordCharFormat* format) {
  if (format == nullptr) return;
  std::optional<std::string> link;
  if (format->link != nullptr) link = format->link;
  if (link != fieldLink_) {
    CloseLinkField();
    if (link) OpenLinkField(*link);
  }
  RTFCharState wanted = charState_;
  wanted.scale = format->horizontalScale;
  wanted.font = fonts_.IndexOf(*format);
  wanted.size = format->size;
  wanted.color = colors_.IndexOf(format->color);
  wanted.bold = format->bold != 0;
  wanted.italic = format->italic != 0;
  wanted.underline = format->underline != 0;
  wanted.strike = format->strikeout != 0;
  wanted.smallCaps = format->smallCaps != 0;
  wanted.caps = format->allCaps != 0;
  wanted.shadow = format->shadow != 0;
  wanted.superscript = format->superscript != 0;
  wanted.subscript = format->subscript != 0;
  wanted.raise = std::max(format->baselineShift, 0);
  wanted.lower = format->baselineShift < 0 ? ClampToInt32(-int64_t(format->baselineShift)) : 0;
  wanted.trailingSpacing = format->trailingSpacing;
  // Each character stands where the spacing after the one before puts it; a reader that kerns pairs
  // as well (LibreOffice does unless told not to) sets lines wider or narrower than drawn, and they
  // break elsewhere than the page's.
  wanted.kerning = 0;
  std::string out;
  charState_.ChangeTo(wanted, out);
  Put(out);
}

void RTFWriter::AppendFlowingParagraph(std::string& out, const MSWordParaFormat& format) const {
  const size_t start = out.size();
  static const char* const kAlignments[] = {"\\ql", "\\qc", "\\qr", "\\qj"};
  if (format.alignment >= 0 && format.alignment <= 3) out += kAlignments[format.alignment];
  if (format.firstLineIndent != 0) AppendControl(out, "\\fi", format.firstLineIndent);
  if (format.leftIndent > 0) AppendControl(out, "\\li", format.leftIndent);
  if (format.rightIndent > 0) AppendControl(out, "\\ri", format.rightIndent);
  if (format.lineSpacingBase < 1 && format.lineSpacing != 0) {
    AppendControl(out, "\\sl", ClampToInt32(-int64_t(format.lineSpacing)));
    out += "\\slmult0";
  } else if (format.lineSpacingBase >= 1) {
    AppendControl(out, "\\sl", ClampToInt32(int64_t(format.lineSpacing) * 240 / format.lineSpacingBase));
    out += "\\slmult1";
  }
  if (format.spaceBefore > 0) AppendControl(out, "\\sb", format.spaceBefore);
  if (format.spaceAfter > 0) AppendControl(out, "\\sa", format.spaceAfter);
  if (out.size() > start) out += ' ';
}

// A positioned paragraph: a frame at its top-left corner, turned for vertical text. False when
// the direction is unknown or the frame lies off the page.
bool RTFWriter::AppendFramePosition(std::string& out, const MSWordParaFormat& format) const {
  static const char* const kDirections[] = {"lrtb", "tbrl", "btlr"};
  static const int32_t kRotations[] = {0, 90 << 16, 270 << 16};
  if (format.textDirection < 0 || format.textDirection > 2) return false;
  if (!IsOnPage(format.left, format.top, format.right, format.bottom, kRotations[format.textDirection]))
    return false;
  AppendControl(out, "\\pvpg\\phpg\\posx", format.left);
  AppendControl(out, "\\posy", format.top);
  out += "\\dxfrtext144\\dfrmtxtx144\\dfrmtxty0\\frmtx";
  out += kDirections[format.textDirection];
  if (format.textDirection != 0) AppendControl(out, "\\fittext", int64_t(format.bottom) - format.top);
  out += ' ';
  return true;
}

bool RTFWriter::BeginParagraph(const MSWordParaFormat* format) {
  if (format == nullptr) return false;
  CloseLinkField();
  // Shapes held back go into a paragraph of running text; before any other they stay where they were.
  const bool running = !InTextBox() && !InTable() && InFlowRegion();
  if (running) tops_.BeginParagraph(format->top, paragraphRunsOn_);
  const bool anchors = holdingShapes_ && running;
  std::string held = holdingShapes_ && !InTextBox()
                         ? TakeHeldShapes(anchors ? std::optional<int32_t>(tops_.AnchorTop()) : std::nullopt)
                         : std::string();
  if (!anchors) {
    PutOut(held);
    held.clear();
  }
  if (InTable()) {
    ResetCharState();
    Put("\\pard\\intbl ");
    tables_.back().cellParagraph = true;
  } else {
    Put("\\pard ");
  }
  if (InTextBox()) boxes_.back().paragraphBegun = true;
  std::string out;
  if (InFlowRegion())
    AppendFlowingParagraph(out, *format);
  else if (!AppendFramePosition(out, *format))
    return false;
  Put(out);
  PutOut(held);
  paragraphOpen_ = true;
  // A shape written before the paragraph is anchored in it.
  if (!InTextBox() && !InTable()) shapeAwaitsParagraph_ = false;
  return true;
}

void RTFWriter::WriteText(const char16_t* text) {
  if (text == nullptr || *text == 0) return;
  if (!fill_.filled && !line_.stroked) return;  // invisible text
  const std::u16string_view units(text);
  std::string out;
  for (size_t i = 0; i < units.size();) {
    const char32_t c = NextCodePoint(units, i);
    // The gap after a run is the extra spacing of its last character.
    const int32_t spacing = i == units.size() ? charState_.trailingSpacing : 0;
    if (spacing != charState_.expanded) {
      AppendControl(out, "\\expndtw", spacing);
      out += ' ';
      charState_.expanded = spacing;
    }
    AppendEscapedCharacter(out, c);
  }
  Put(out);
}

// A mark set as superscript or subscript (a note's reference ending the paragraph) makes LibreOffice
// set all the paragraph's lines closer than their exact spacing, and the text under it rises.
void RTFWriter::PlainMarkPosition() {
  if (!charState_.superscript && !charState_.subscript) return;
  RTFCharState wanted = charState_;
  wanted.superscript = false;
  wanted.subscript = false;
  std::string out;
  charState_.ChangeTo(wanted, out);
  Put(out);
}

void RTFWriter::EndParagraph(bool noBreak) {
  CloseLinkField();
  paragraphOpen_ = false;
  if ((InTextBox() && !InTable()) || !InFlowRegion() || !noBreak) {
    PlainMarkPosition();
    Put("\\par\n");
    if (!InTextBox()) shapeAwaitsParagraph_ = false;
    if (!InTextBox()) paragraphRunsOn_ = false;
  } else if (!InTextBox()) {
    paragraphRunsOn_ = true;
  }
}
