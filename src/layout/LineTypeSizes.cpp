/*
 * Measures a domain's type sizes by line, one size from each live chain head, and by character,
 * from each unturned run on its own.
 */
#include "LineTypeSizes.h"

#include <map>

#include "ChainHeads.h"
#include "PDFObjectDomain.h"
#include "PDFTextRun.h"

std::vector<int> LineSizes(PDFObjectDomain& d) {
  std::vector<int> sizes;
  for (int i = 0; i < d.GetChildCount(); ++i) {
    PDFTextRun* head = AsLiveChainHead(d.GetChild(i));
    int baseline = 0, size = 0;
    // Skipped children leave no placeholder, so an index into the result is not a child index.
    if (head != nullptr && !head->IsChainWhitespace() && head->GetChainMaxFontSize(&baseline, &size))
      sizes.push_back(size);
  }
  return sizes;
}

int BodySize(PDFObjectDomain& d) {
  std::map<int, int> counts;
  for (int size : LineSizes(d)) ++counts[size];
  int body = 0, most = 0;
  // Sizes come in ascending order and only a higher count replaces the leader, so ties go to the
  // smaller: two lines at 200 and two at 240 give 200.
  for (const auto& [size, count] : counts)
    if (count > most) body = size, most = count;
  return body;
}

std::map<int, std::size_t> CharactersBySize(PDFObjectDomain& d) {
  std::map<int, std::size_t> counts;
  for (int i = 0; i < d.GetChildCount(); ++i) {
    PDFObject* o = d.GetChild(i);
    if (!IsLiveOfType(o, PDFOBJ_TEXTRUN)) continue;
    const auto* r = static_cast<const PDFTextRun*>(o);
    if (r->orientation != 0) continue;  // turned words are read apart
    std::size_t letters = 0;
    for (char16_t ch : r->text) letters += ch != u' ' ? 1 : 0;
    // A run of spaces alone makes no entry.
    if (letters > 0) counts[r->fontSizeTwips] += letters;
  }
  return counts;
}
