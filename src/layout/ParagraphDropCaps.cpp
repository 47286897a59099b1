// Lines set beside an initial letter dropped over them are indented by the letter only: while the
// lines are grouped into paragraphs they are taken to start where the letter starts, so that the
// paragraph does not break where the letter ends.
#include <algorithm>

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

}  // namespace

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
