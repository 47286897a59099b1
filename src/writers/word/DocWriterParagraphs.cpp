// Pages, paragraphs, character formats and text.
#include <string>

#include "DocWriter.h"
#include "WordColor.h"
#include "WordSprm.h"

namespace {

constexpr char16_t kParagraphMark = 13;
constexpr char16_t kPageBreak = 12;
constexpr char16_t kSoftHyphen = 0x00AD;
constexpr char16_t kStoredSoftHyphen = 31;
constexpr int32_t kNoSize = INT32_MIN;
// Paragraphs joined across flow regions gather the properties of every part; past this size
// the later parts add none (the first ones already hold all a paragraph can say).
constexpr size_t kMaxParagraphSprms = 4096;

// Indents and spacings: written when positive (or nonzero) and not a multiple of 65,536.
bool Writes16(int32_t v) { return (v & 0xFFFF) != 0; }

std::u16string Number(int n) {
  std::string s = std::to_string(n);
  return std::u16string(s.begin(), s.end());
}

// A frame positioned on the page, one twip in from where it stands (0 would mean "left").
void AppendFrameSprms(std::vector<uint8_t>& s, const MSWordParaFormat& f) {
  sprm::Add32(s, sprm::kPDyaLine, 240 | 1u << 16);
  sprm::Add16(s, sprm::kPDyaAfter, 0);
  sprm::Add16(s, sprm::kPDxaAbs, f.left < 0 ? 1 : int64_t(f.left) + 1);
  sprm::Add16(s, sprm::kPDyaAbs, std::max<int64_t>(f.top, 0) + 1);
  sprm::Add8(s, sprm::kPPc, 0x90);
  sprm::Add16(s, sprm::kPDxaFromText, 144);
  sprm::Add8(s, sprm::kPFWidowControl, 0);
  sprm::Add8(s, sprm::kPFAdjustRight, 0);
  sprm::Add8(s, sprm::kPFAutoSpaceDE, 0);
  sprm::Add8(s, sprm::kPFAutoSpaceDN, 0);
}

// A paragraph in running text: alignment, indents (in the old and the new sprms), spacing, and
// the in-table mark when asked.
void AppendFlowingSprms(std::vector<uint8_t>& s, const MSWordParaFormat& f, bool inTable) {
  bool aligned = f.alignment >= 0 && f.alignment <= 3;
  auto indents = [&](uint16_t right, uint16_t left, uint16_t first) {
    if (f.rightIndent > 0 && Writes16(f.rightIndent)) sprm::Add16(s, right, f.rightIndent);
    if (f.leftIndent > 0 && Writes16(f.leftIndent)) sprm::Add16(s, left, f.leftIndent);
    if (f.firstLineIndent != 0 && Writes16(f.firstLineIndent)) sprm::Add16(s, first, f.firstLineIndent);
  };
  if (aligned) sprm::Add8(s, sprm::kPJc80, uint8_t(f.alignment));
  indents(sprm::kPDxaRight80, sprm::kPDxaLeft80, sprm::kPDxaLeft180);
  if (f.lineSpacingBase < 1 && f.lineSpacing != 0) {
    sprm::Add32(s, sprm::kPDyaLine, sprm::Clamp16(-int64_t(f.lineSpacing)));  // exact
  } else if (f.lineSpacingBase >= 1) {
    int64_t multiple = int64_t(f.lineSpacing) * 240 / f.lineSpacingBase;
    sprm::Add32(s, sprm::kPDyaLine, sprm::Clamp16(multiple) | 1u << 16);
  }
  if (f.spaceBefore > 0 && Writes16(f.spaceBefore)) sprm::Add16(s, sprm::kPDyaBefore, f.spaceBefore);
  if (f.spaceAfter > 0 && Writes16(f.spaceAfter)) sprm::Add16(s, sprm::kPDyaAfter, f.spaceAfter);
  if (inTable) sprm::Add8(s, sprm::kPFInTable, 1);
  sprm::Add8(s, sprm::kPFWidowControl, 0);
  sprm::Add8(s, sprm::kPFAdjustRight, 0);
  sprm::Add8(s, sprm::kPFAutoSpaceDE, 0);
  sprm::Add8(s, sprm::kPFAutoSpaceDN, 0);
  indents(sprm::kPDxaRight, sprm::kPDxaLeft, sprm::kPDxaLeft1);
  if (aligned) sprm::Add8(s, sprm::kPJc, uint8_t(f.alignment));
}

}  // namespace

void DocWriter::AddRun(const std::u16string& text, std::vector<uint8_t> sprms, bool closed) {
  DocWriterRun run;
  run.bytes.reserve(sprms.size() + 1);
  run.bytes.push_back(0);
  run.bytes.insert(run.bytes.end(), sprms.begin(), sprms.end());
  run.startCp = Current().GetCount();
  if (!Current().WriteChars(text, false)) {
    Fail("the document text cannot grow any further");
    return;
  }
  run.endCp = Current().GetCount();
  run.closed = closed;
  Current().AddCharRun(std::move(run));
}

void DocWriter::CloseParagraph() {
  Current().CloseParagraph();
  paragraphInTable_ = false;
}

void DocWriter::WriteDefaultParagraph() {
  Current().GetParagraph().bytes.clear();
  AddRun(std::u16string(1, kParagraphMark), sprm::TwelvePoint(), true);
  CloseParagraph();
}

void DocWriter::MarkInTable() {
  if (paragraphInTable_) return;
  sprm::Add8(Current().GetParagraph().bytes, sprm::kPFInTable, 1);
  paragraphInTable_ = true;
}

void DocWriter::BeginPage(int32_t width, int32_t height, int32_t marginLeft, int32_t marginTop,
                          int32_t marginRight, int32_t marginBottom) {
  if (!file_.IsOpen()) return;
  pageWidth_ = width;
  pageHeight_ = height;
  Current().StartParagraph();
  Current().StartSection(width, height, marginLeft, marginTop, marginRight, marginBottom);
  ++pageCount_;
  longPathsBefore_ = drawing_.LongPaths();
  pathsWithoutPointsBefore_ = drawing_.PathsWithoutPoints();
  splitPathsBefore_ = drawing_.SplitPaths();
  OpenBookmark(u"bkmpage" + Number(pageCount_ - 1));
}

void DocWriter::EndPage(bool isLastPage) {
  if (!file_.IsOpen()) return;
  CloseHyperlink();
  // Shapes anchored after the page's last paragraph get a paragraph of their own, a line of one
  // point that fits under a full page: in the paragraph of the page break a reader moves them on to
  // the next page.
  DocWriterRun& anchors = Current().GetParagraph();
  if (!isLastPage && current_ == kMainStory && anchors.bytes.empty() && Current().GetCount() > anchors.startCp) {
    sprm::Add32(anchors.bytes, sprm::kPDyaLine, sprm::Clamp16(-20));  // exact
    AddRun(std::u16string(1, kParagraphMark), sprm::TwelvePoint(), true);
    CloseParagraph();
  }
  // The document's last mark, alone in its paragraph or with the shapes anchored there, is a line of
  // one point too: a full last page would otherwise end with an empty one, or carry them onto it.
  DocWriterRun& closing = Current().GetParagraph();
  if (isLastPage && current_ == kMainStory && closing.bytes.empty())
    sprm::Add32(closing.bytes, sprm::kPDyaLine, sprm::Clamp16(-20));  // exact
  AddRun(std::u16string(1, isLastPage ? kParagraphMark : kPageBreak), sprm::TwelvePoint(), true);
  paragraphRunsOn_ = false;
  if (current_ == kClosingStory) {
    const auto& mainParagraphs = stories_[kMainStory].ParagraphRuns();
    if (!mainParagraphs.empty()) Current().GetParagraph().bytes = mainParagraphs.back().bytes;
  } else {
    Current().CloseSection();
  }
  CloseParagraph();
  CloseBookmark(u"bkmpage" + Number(pageCount_ - 1));
  LogLongPaths();
  pageWidth_ = pageHeight_ = 0;
}

void DocWriter::SetCharFormat(const MSWordCharFormat* format) {
  if (format == nullptr) return;
  format_ = *format;
  formatLink_.reset();
  if (format->link != nullptr) formatLink_ = std::string(format->link);
  format_.link = nullptr;  // the caller's text lives only for this call
  formatSet_ = true;
  fontIndex_ = fonts_.FontIndexFor(format_);
}

void DocWriter::AppendCharSprms(std::vector<uint8_t>& s) const {
  const MSWordCharFormat& f = format_;
  if (f.bold) sprm::Add8(s, sprm::kCFBold, 0x81);
  if (f.italic) sprm::Add8(s, sprm::kCFItalic, 0x81);
  if (f.underline) sprm::Add8(s, sprm::kCKul, uint8_t(f.underline));
  if (f.strikeout) sprm::Add8(s, sprm::kCFStrike, 0x81);
  if (f.shadow) sprm::Add8(s, sprm::kCFShadow, 0x81);
  if (f.smallCaps) sprm::Add8(s, sprm::kCFSmallCaps, 0x81);
  if (f.allCaps) sprm::Add8(s, sprm::kCFCaps, 0x81);
  if (f.trailingSpacing) sprm::Add16(s, sprm::kCDxaSpace, f.trailingSpacing);
  WordColorIndex ico = ColorToIco(f.color);
  if (ico.index > 0) sprm::Add8(s, sprm::kCIco, uint8_t(ico.index));
  if (f.size != kNoSize) sprm::Add16(s, sprm::kCHps, f.size);
  if (f.baselineShift) sprm::Add16(s, sprm::kCHpsPos, f.baselineShift);
  if (f.subscript || f.superscript) sprm::Add8(s, sprm::kCIss, f.subscript ? 2 : 1);
  if (f.bold) sprm::Add8(s, sprm::kCFBoldBi, 0x81);
  if (f.italic) sprm::Add8(s, sprm::kCFItalicBi, 0x81);
  if (f.size != kNoSize) sprm::Add16(s, sprm::kCHpsBi, f.size);
  sprm::Add16(s, sprm::kCRgFtc0, fontIndex_);
  sprm::Add16(s, sprm::kCRgFtc2, fontIndex_);
  if (f.horizontalScale != 100) sprm::Add16(s, sprm::kCCharScale, f.horizontalScale);
  uint32_t rgb = uint32_t(f.color) & 0xFFFFFF;  // R, G, B, then 0
  sprm::Add32(s, sprm::kCCv, rgb);
}

bool DocWriter::IsOnPage(int32_t left, int32_t top, int32_t right, int32_t bottom,
                         int rotation) const {
  if (rotation != 0 && rotation != 90 && rotation != 270) return true;
  if ((left < 0 && right < 0) || (top < 0 && bottom < 0)) return false;
  return (left < pageWidth_ || right < pageWidth_) && (top < pageHeight_ || bottom < pageHeight_);
}

bool DocWriter::BeginParagraph(const MSWordParaFormat* format) {
  if (format == nullptr || !file_.IsOpen()) return false;
  static const int kRotations[3] = {0, 90, 270};
  if (format->textDirection < 0 || format->textDirection > 2) return false;
  if (!IsOnPage(format->left, format->top, format->right, format->bottom,
                kRotations[format->textDirection]))
    return false;
  std::vector<uint8_t>& s = Current().GetParagraph().bytes;
  if (s.size() >= kMaxParagraphSprms) return true;
  if (!inFlow_) {
    AppendFrameSprms(s, *format);
    return true;
  }
  // A paragraph left open for the next region goes on there: its shapes are still measured from
  // its own top, where a word processor sets it, not from the line that continues it.
  tops_.BeginParagraph(format->top, paragraphRunsOn_);
  paragraphRunsOn_ = false;
  bool markInTable = inTable_ && nestedTables_ == 0 && !paragraphInTable_;
  AppendFlowingSprms(s, *format, markInTable);
  if (markInTable) paragraphInTable_ = true;
  return true;
}

void DocWriter::WriteText(const char16_t* text) {
  if (text == nullptr || text[0] == 0 || !file_.IsOpen()) return;
  KeepHyperlink(formatSet_ && formatLink_ ? formatLink_->c_str() : nullptr);
  std::u16string chars(text);
  if (chars.size() == 1 && chars[0] == kSoftHyphen) {
    chars[0] = kStoredSoftHyphen;
  } else {
    for (char16_t& c : chars)
      if (c < 32) c = u' ';
  }
  std::vector<uint8_t> sprms;
  if (formatSet_) AppendCharSprms(sprms);
  AddRun(chars, std::move(sprms), false);
}

void DocWriter::EndParagraph(bool noBreak) {
  if (!file_.IsOpen()) return;
  CloseHyperlink();
  if (inFlow_ && noBreak && (!inTextBox_ || inTable_)) {
    paragraphRunsOn_ = true;
    return;
  }
  paragraphRunsOn_ = false;
  std::vector<uint8_t> sprms;
  if (formatSet_) AppendCharSprms(sprms);
  AddRun(std::u16string(1, kParagraphMark), std::move(sprms), true);
  CloseParagraph();
}

void DocWriter::BeginFlowRegion(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  flowStack_.push_back({inFlow_, flow_});
  flow_ = {left, top, right, bottom};
  tops_.BeginRegion(top);
  inFlow_ = true;
}

void DocWriter::EndFlowRegion() {
  if (!flowStack_.empty()) {
    const FlowState& outer = flowStack_.back();
    inFlow_ = outer.inFlow;
    flow_ = outer.flow;
    flowStack_.pop_back();
  } else {
    flow_ = Rect();
    inFlow_ = false;
  }
  tops_.EndRegion();
}
