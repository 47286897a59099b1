#include "ParagraphMeasure.h"

#include "LayoutKit.h"

namespace paragraphs {

namespace {

// runsOn: the last paragraph collected from a flowing domain ended without a paragraph mark, so
// the next one a flowing domain gives continues it.
void Collect(PDFObjectDomain& domain, std::vector<std::string>& out, bool& runsOn, size_t& open) {
  for (int i = 0; i < domain.GetChildCount(); ++i) {
    PDFObject* o = domain.GetChild(i);
    if (o == nullptr || o->IsDeleted()) continue;
    if (o->GetType() == PDFOBJ_DOMAIN) {
      Collect(*static_cast<PDFObjectDomain*>(o), out, runsOn, open);
    } else if (o->GetType() == PDFOBJ_TEXTRUN && o->GetPrev() == nullptr) {
      auto* head = static_cast<PDFTextRun*>(o);
      std::u16string text;
      for (auto* r = head; r != nullptr; r = r->NextRun()) text += r->text;
      const std::string utf8 = Utf8(text);
      if (SplitWords(utf8).empty()) continue;
      if (!domain.IsFlowing()) {
        out.push_back(utf8);
        continue;
      }
      if (runsOn && open < out.size()) out[open] += " " + utf8;
      else {
        open = out.size();
        out.push_back(utf8);
      }
      runsOn = head->GetLineDesc() != nullptr && head->GetLineDesc()->noBreak;
    }
  }
}

}  // namespace

void CollectParagraphs(PDFObjectDomain& domain, std::vector<std::string>& out) {
  bool runsOn = false;
  size_t open = 0;
  Collect(domain, out, runsOn, open);
}

}  // namespace paragraphs
