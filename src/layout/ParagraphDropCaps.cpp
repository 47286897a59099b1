// Lines set beside an initial letter dropped over them are indented by the letter only: while the
// lines are grouped into paragraphs they are taken to start where the letter starts, so that the
// paragraph does not break where the letter ends. For a word processor the letter's frame begins
// at the top of those lines.
#include <algorithm>
#include <climits>

#include "ChainHeads.h"
#include "ChainWalk.h"
#include "LayoutRect.h"
#include "ParagraphBuilder.h"

namespace {

// The drop-cap domains written beside this domain's lines (its siblings).
std::vector<PDFRect> DropCapsBeside(PDFObjectDomain& domain) {
  std::vector<PDFRect> caps;
  PDFObjectDomain* parent = domain.GetParent();
  if (parent == nullptr) return caps;
  for (int i = 0; i < parent->GetChildCount(); ++i) {
    PDFObject* o = parent->GetChild(i);
    if (o == &domain || !IsLiveOfType(o, PDFOBJ_DOMAIN)) continue;
    auto* cap = static_cast<PDFObjectDomain*>(o);
    if (cap->IsDropCap()) caps.push_back(cap->GetRect());
  }
  return caps;
}

// How far right of the letter's left edge the line starts, when the line stands beside it: its
// middle within the letter's height and its start just after the letter.
int32_t OffsetBeside(const FLOWING_LINE_DESC& line, const PDFRect& cap) {
  const int64_t middle = (int64_t{line.top} + line.bottom) / 2;
  if (middle < cap.top || middle > cap.bottom) return 0;
  const int64_t gap = int64_t{line.left} - cap.right;
  if (gap < -20 || gap > (int64_t{cap.bottom} - cap.top) / 2) return 0;
  return line.left - cap.left;
}

// The top of the first line beside the letter among the domains under domain (drop capitals left
// out). A paragraph's lines may be one chain by now; a line begins at a run set left of the one
// before it.
void TopOfLinesBeside(PDFObjectDomain& domain, const PDFRect& cap, int32_t* top) {
  const int64_t reach = (int64_t{cap.bottom} - cap.top) / 2;
  for (int i = 0; i < domain.GetChildCount(); ++i) {
    PDFObject* o = domain.GetChild(i);
    if (IsLiveOfType(o, PDFOBJ_DOMAIN)) {
      auto* d = static_cast<PDFObjectDomain*>(o);
      if (!d->IsDropCap()) TopOfLinesBeside(*d, cap, top);
      continue;
    }
    int steps = 0;
    for (PDFTextRun* r = AsLiveChainHead(o); r != nullptr && steps < kMaxChainSteps; r = r->NextRun(), ++steps) {
      const PDFTextRun* prev = r->PrevRun();
      if (prev != nullptr && prev->origin.x <= r->origin.x) continue;
      if (r->origin.y <= cap.top || r->origin.y >= cap.bottom) continue;
      const int64_t gap = int64_t{r->origin.x} - cap.right;
      if (gap < -20 || gap > reach) continue;
      *top = std::min(*top, QuadBox(r->Quad()).top);
    }
  }
}

}  // namespace

// The face's ascent reaches into the text above the letter (a title over the paragraph): a frame
// that tall pushes that text aside too. Its foot stays the letter's: the lines under the letter
// go around it.
void PDFObjectDomain::FitDropCapFrames() {
  for (int i = 0; i < GetChildCount(); ++i) {
    PDFObject* o = GetChild(i);
    if (!IsLiveOfType(o, PDFOBJ_DOMAIN)) continue;
    auto* cap = static_cast<PDFObjectDomain*>(o);
    if (!cap->IsDropCap()) {
      cap->FitDropCapFrames();
      continue;
    }
    PDFTextRun* letter = nullptr;
    for (int k = 0; k < cap->GetChildCount() && letter == nullptr; ++k) letter = AsLiveChainHead(cap->GetChild(k));
    FLOWING_LINE_DESC* desc = letter != nullptr && letter->GetNext() == nullptr ? letter->GetLineDesc() : nullptr;
    if (desc == nullptr) continue;
    int32_t top = INT32_MAX;
    TopOfLinesBeside(*this, cap->GetRect(), &top);
    if (top <= desc->top || top >= letter->origin.y || top >= desc->bottom) continue;
    desc->innerTop = top;
    desc->SetHeightFromTop(top);
    desc->spaceBefore = desc->spaceAfter = 0;
    // Where a word processor sets the baseline in a line of that height, against where it was printed.
    letter->hasBaselineShift = true;
    letter->baselineShift = (desc->layoutBaseline - letter->origin.y) / 10;
    cap->FitQuadToChildren(true);
  }
}

void ParagraphBuilder::ReachOverDropCaps() {
  capOffsets_.assign(lines_.size(), 0);
  const std::vector<PDFRect> caps = DropCapsBeside(domain_);
  for (size_t k = 0; k < lines_.size(); ++k) {
    FLOWING_LINE_DESC& line = *lines_[k];
    for (const PDFRect& cap : caps) {
      const int32_t offset = OffsetBeside(line, cap);
      if (offset <= 0) continue;
      capOffsets_[k] = offset;
      line.left -= offset;
      line.textLeft -= offset;
      break;
    }
  }
}

void ParagraphBuilder::RestoreDropCapLines() {
  for (size_t k = 0; k < capOffsets_.size(); ++k) {
    lines_[k]->left += capOffsets_[k];
    lines_[k]->textLeft += capOffsets_[k];
  }
}
