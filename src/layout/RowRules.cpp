// The level rules a page draws: thin strokes across a table that part its rows.
#include "RowRules.h"

#include <algorithm>

#include "LayoutRect.h"
#include "PDFObjectDomain.h"

namespace {

constexpr int32_t kHair = 20;          // a rule's thickness at most, and the slack at its ends
constexpr int32_t kShortestRule = 720;  // half an inch: shorter strokes underline words

}  // namespace

std::vector<PDFRect> LevelRules(PDFObjectDomain& domain) {
  std::vector<PDFRect> rules;
  for (int i = 0; i < domain.GetChildCount(); ++i) {
    PDFObject* o = domain.GetChild(i);
    if (!IsLiveOfType(o, PDFOBJ_SHAPE)) continue;
    const PDFRect r = QuadBox(o->Quad());
    if (IsValidRect(r) && int64_t{r.bottom} - r.top <= kHair && int64_t{r.right} - r.left >= kShortestRule)
      rules.push_back(r);
  }
  std::sort(rules.begin(), rules.end(), [](const PDFRect& a, const PDFRect& b) { return a.top < b.top; });
  return rules;
}
