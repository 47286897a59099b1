// A run's character format for the writers, its measured width, and the line descriptor of a chain.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "DocumentContext.h"
#include "FontStatistics.h"
#include "MSWordCharFormat.h"
#include "PDFFont.h"
#include "PDFTextRun.h"

void PDFTextRun::GetCharFormat(MSWordCharFormat* format, int baseline) const {
  *format = MSWordCharFormat{};
  // Twips to half-points, truncated: 245 gives 24. GetTextWidth divides the same way, so the
  // measured size is the one written.
  format->size = fontSizeTwips / 10;
  if (font != nullptr) {
    font->CopyFaceNameFor(text, format->faceName, sizeof format->faceName);
    font->GetPanose(format->panose);
    format->family = font->GetFamilyKind();
    uint32_t coverage[6];
    font->GetCoverage(coverage);
    std::copy(coverage, coverage + 4, format->fontSignature.unicodeRanges);
    std::copy(coverage + 4, coverage + 6, format->fontSignature.codePages);
  }
  format->bold = IsBold();
  format->italic = IsItalic();
  format->underline = underline;
  format->strikeout = strikeThrough;
  format->smallCaps = smallCapitals || (font != nullptr && font->IsSmallCaps());
  format->allCaps = font != nullptr && font->IsAllCaps();
  format->shadow = shadow;
  format->subscript = subscript;
  format->superscript = superscript;
  format->shadowColor = shadowColor;
  format->shadowOffsetX = shadowOffsetX;
  format->shadowOffsetY = shadowOffsetY;
  // In half-points, positive for a run above the baseline, as y grows downwards: baseline 5000 and
  // origin 4940 give 6. A recorded shift takes precedence, and other orientations get 0.
  format->baselineShift = hasBaselineShift ? baselineShift : orientation == 0 ? (baseline - origin.y) / 10 : 0;
  format->trailingSpacing = extraSpacing;
  format->horizontalScale = GetHorizontalScaling();
  format->fixedPitch = font != nullptr && font->IsFixedPitch();
  format->color = textColor;
  format->link = GetLinkTarget();
  format->spaceWidth = font != nullptr ? font->GetFontFileSpaceWidth() * fontSizeTwips / 1000 : 0;
}

bool PDFTextRun::GetTextWidth(double* width, DocumentContext* stats) const {
  *width = 0;
  if (font == nullptr || text.size() >= 64) return false;
  if (text.empty()) return true;
  // The three parts of the character format that a width depends on, without building the whole
  // format (names, panose, coverage): a merge measures every line of a region again.
  const int32_t size = fontSizeTwips / 10;
  const bool allCaps = font->IsAllCaps();
  const bool smallCaps = smallCapitals || font->IsSmallCaps();
  std::u16string capitals;
  bool converted = false;
  if (allCaps || smallCaps) {
    capitals = text;
    for (char16_t& c : capitals)
      if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 0x20);
    // Small capitals are reduced below, but full capitals keep their size, so all caps wins when
    // both apply.
    converted = !allCaps;
  }
  const double em = font->GetTextWidth(allCaps || smallCaps ? capitals : text, IsBold(), IsItalic());
  // A negative answer means the face could not measure the text; width is still 0 then.
  if (em < 0) return false;
  *width = em * size * 10;
  // At most one reduction applies: a subscript in small capitals gets the subscript factor alone.
  // An em width of 0.5 at 240 twips gives 0.5 x 24 x 10 = 120, and a subscript size of 600 would
  // make that 72.
  if (subscript && !IsWhitespace()) {
    *width = *width * font->GetSubscriptSize() / 1000;
    CountStatistic(stats, kStatTextRunSubscriptScaled);
  } else if (superscript && !IsWhitespace()) {
    *width = *width * font->GetSuperscriptSize() / 1000;
    CountStatistic(stats, kStatTextRunSuperscriptScaled);
  } else if (converted) {
    *width *= 0.81;
    CountStatistic(stats, kStatTextRunSmallCapsScaled);
  }
  return true;
}

// The lowest spacing to which a blank is narrowed: a width of 60 gives -30. A run that cannot be
// measured gives 0, so its blank is not narrowed below its natural width.
int PDFTextRun::GetSpaceShift() const {
  double width = 0;
  return GetTextWidth(&width, nullptr) ? TruncateToInt32(width * -0.5) : 0;
}

// The descriptor belongs to this run, and the pointer returned is valid until the next call. The
// old one is dropped first, so a vertical chain ends up with none.
FLOWING_LINE_DESC* PDFTextRun::CreateLineDesc(bool withExtent) {
  lineDesc_.reset();
  if (IsVertical()) return nullptr;
  PDFTextRun* textStart = nullptr;
  // Baseline and text size are taken from the text behind a label, so that a large bullet does not
  // set them; without a label the text starts at this run.
  if (!IsBullet(&textStart) && !IsListNumber(&textStart)) textStart = this;
  auto desc = std::make_unique<FLOWING_LINE_DESC>();
  int baseline = origin.y, largest = 0, largestText = 0, ignored = 0;
  GetChainMaxFontSize(&ignored, &largest);
  textStart->GetChainMaxFontSize(&baseline, &largestText);
  PDFRect b0, b1, t;
  GetChainBounds(&b0.left, &b0.top, &b0.right, &b0.bottom, false);
  GetChainBounds(&b1.left, &b1.top, &b1.right, &b1.bottom, true);
  // The pair is inverted when the rotated pass skipped every run as protected; without this,
  // innerTop would become INT_MAX.
  if (b1.top > b1.bottom) b1 = b0;
  textStart->GetChainBounds(&t.left, &t.top, &t.right, &t.bottom, false);
  desc->left = b0.left;
  desc->textLeft = t.left;
  desc->right = desc->textRight = b0.right;
  desc->top = std::min(b0.top, b1.top);
  desc->bottom = std::max(b0.bottom, b1.bottom);
  // The line box: what lies above the baseline four times what lies below.
  const int above = baseline - desc->top, below = desc->bottom - baseline;
  if (above > 0 && below > 0) {
    // The unit is rounded up so that the box covers both sides: 202 above and 40 below give 51,
    // hence 204 above and 51 below.
    const int unit = (std::max(above, 4 * below) + 3) / 4;
    desc->bottom = baseline + unit;
    desc->top = baseline - 4 * unit;
  }
  if (withExtent) {
    int high = 0, low = 0;
    GetVerticalExtent(&high, &low);
    desc->metricHeight = high - low;
    if (desc->metricHeight > 0) {
      // The font metrics may enlarge the box but not shrink it, so the 4 to 1 proportion can be
      // lost here.
      desc->top = std::min(desc->top, baseline - high);
      desc->bottom = std::max(desc->bottom, baseline - low);
    }
  }
  desc->baseline = desc->referenceBaseline = baseline;
  desc->innerTop = std::max(b0.top, b1.top);
  desc->innerBottom = std::min(b0.bottom, b1.bottom);
  desc->largestFontSize = largest;
  desc->largestTextFontSize = largestText;
  const PDFTextRun* lastText = nullptr;
  for (const PDFTextRun* r = this; r != nullptr; r = r->NextRun())
    if (!r->IsWhitespace()) lastText = r;
  // Trailing blanks do not count towards textRight; a chain of blanks keeps the right edge set
  // above.
  if (lastText != nullptr) {
    desc->textRight = lastText->origin.x + std::abs(lastText->Quad()[1].x - lastText->Quad()[0].x);
    desc->endsWithPeriod = lastText->text == u".";
  }
  desc->head = this;
  lineDesc_ = std::move(desc);
  return lineDesc_.get();
}
