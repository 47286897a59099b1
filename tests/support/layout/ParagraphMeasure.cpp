#include "ParagraphMeasure.h"

#include "LayoutKit.h"

namespace paragraphs {

namespace {

struct Found {
  std::string text;
  PDFRect first;        // the first run's box (a letter box: its domain's box)
  int32_t size;         // the first run's font size
  bool letterBox;       // a box of one word, as a drop cap's letter is written
  bool marked = false;  // the layout marked it a drop cap
  bool taken = false;   // it joined the paragraph it stands beside
};

int ChainHeads(PDFObjectDomain& domain) {
  int heads = 0;
  for (int i = 0; i < domain.GetChildCount(); ++i) {
    PDFObject* o = domain.GetChild(i);
    heads += o != nullptr && !o->IsDeleted() && o->GetType() == PDFOBJ_TEXTRUN && o->GetPrev() == nullptr;
  }
  return heads;
}

struct Collector {
  std::vector<Found> found;
  bool runsOn = false;  // the last paragraph of a flowing domain ended without a paragraph mark
  size_t open = 0;      // that paragraph

  void Collect(PDFObjectDomain& domain) {
    for (int i = 0; i < domain.GetChildCount(); ++i) {
      PDFObject* o = domain.GetChild(i);
      if (o == nullptr || o->IsDeleted()) continue;
      if (o->GetType() == PDFOBJ_DOMAIN) {
        Collect(*static_cast<PDFObjectDomain*>(o));
      } else if (o->GetType() == PDFOBJ_TEXTRUN && o->GetPrev() == nullptr) {
        Add(domain, static_cast<PDFTextRun*>(o));
      }
    }
  }

  void Add(PDFObjectDomain& domain, PDFTextRun* head) {
    std::u16string text;
    for (auto* r = head; r != nullptr; r = r->NextRun()) text += r->text;
    const std::string utf8 = Utf8(text);
    if (SplitWords(utf8).empty()) return;
    // A box of one word is written as the letter box of a drop cap is, whether the layout marked
    // it one or not.
    if (domain.IsDropCap() || (!domain.IsFlowing() && ChainHeads(domain) == 1 && SplitWords(utf8).size() == 1)) {
      found.push_back({utf8, domain.GetRect(), head->fontSizeTwips, true, domain.IsDropCap()});
      return;
    }
    if (!domain.IsFlowing()) {
      found.push_back({utf8, head->GetBounds(), head->fontSizeTwips, false});
      return;
    }
    if (runsOn && open < found.size()) {
      found[open].text += " " + utf8;
    } else {
      open = found.size();
      found.push_back({utf8, head->GetBounds(), head->fontSizeTwips, false});
    }
    const FLOWING_LINE_DESC* d = head->GetLineDesc();
    runsOn = d != nullptr && d->noBreak;
  }

  // The paragraph whose first run starts just right of the letter, within its height, in a font
  // at most a third as large unless the layout marked the letter a drop cap.
  Found* ParagraphBeside(const Found& cap) {
    Found* best = nullptr;
    for (Found& f : found) {
      if (f.letterBox) continue;
      const int64_t gap = int64_t{f.first.left} - cap.first.right;
      if (f.first.top < cap.first.top || f.first.top > cap.first.bottom || gap < -20 ||
          gap > (int64_t{cap.first.bottom} - cap.first.top) / 2)
        continue;
      if (!cap.marked && int64_t{cap.size} < 3 * int64_t{f.size}) continue;
      if (best == nullptr || f.first.top < best->first.top) best = &f;
    }
    return best;
  }
};

}  // namespace

void CollectParagraphs(PDFObjectDomain& domain, std::vector<std::string>& out) {
  Collector c;
  c.Collect(domain);
  for (Found& cap : c.found) {
    if (!cap.letterBox) continue;
    if (Found* f = c.ParagraphBeside(cap)) {
      f->text = cap.text + f->text;
      cap.taken = true;
    }
  }
  for (const Found& f : c.found)
    if (!f.taken) out.push_back(f.text);
}

}  // namespace paragraphs
