/*
 * Gathers a laid-out page's paragraphs as UTF-8 text, walking nested domains depth first in child
 * order.
 */
#include "ParagraphMeasure.h"

#include "LayoutKit.h"

namespace paragraphs {

void CollectParagraphs(PDFObjectDomain& domain, std::vector<std::string>& out) {
  for (int i = 0; i < domain.GetChildCount(); ++i) {
    PDFObject* o = domain.GetChild(i);
    if (o == nullptr || o->IsDeleted()) continue;
    if (o->GetType() == PDFOBJ_DOMAIN) {
      // Only a run with no predecessor starts a paragraph; the rest of its chain is joined through
      // NextRun, so no text is taken twice.
      CollectParagraphs(*static_cast<PDFObjectDomain*>(o), out);
    } else if (o->GetType() == PDFOBJ_TEXTRUN && o->GetPrev() == nullptr) {
      std::u16string text;
      for (auto* r = static_cast<PDFTextRun*>(o); r != nullptr; r = r->NextRun()) text += r->text;
      const std::string utf8 = Utf8(text);
      if (!SplitWords(utf8).empty()) out.push_back(utf8);
    }
  }
}

}  // namespace paragraphs
