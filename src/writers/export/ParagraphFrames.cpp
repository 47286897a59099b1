// Frames hung on the lines of running text (a column beside it, a table, a box) are met where
// their anchor stands in the text: one standing above or to the left of its line is read before the
// paragraph of that line, any other after it. RTF writes the frame between paragraphs, where it is
// anchored in the paragraph that follows; Word reserves it at the start or the end of the paragraph
// and fills it once the running text is closed.
#include <algorithm>

#include "DomainExport.h"
#include "FrameAnchoring.h"
#include "PDFObjectDomain.h"
#include "PDFTable.h"
#include "PDFTextRun.h"
#include "SentenceMarks.h"
#include "UnicodeSpace.h"

namespace {

// A paragraph that holds frames only: a point high, as little as a line can take.
constexpr int32_t kHolderHeight = 20;

// The last character of a paragraph's line, the spaces and closing marks after it passed over.
char16_t LastCharacter(PDFTextRun* head) {
  char16_t last = 0;
  for (PDFTextRun* run = head; run != nullptr; run = run->NextRun())
    for (char16_t c : run->text)
      if (!is_unicode_space(c) && !ClosesAfterStop(c)) last = c;
  return last;
}

char16_t FirstCharacter(PDFTextRun* head) {
  for (PDFTextRun* run = head; run != nullptr; run = run->NextRun())
    for (char16_t c : run->text)
      if (!is_unicode_space(c)) return c;
  return 0;
}

// Whether the paragraph after one ending in `last` goes on with its sentence; a colon ends what a
// box interrupts too, as what follows it is set apart.
bool SentenceRunsOn(char16_t last, char16_t next) {
  return !EndsSentence(last) && last != u':' && GoesOnWithSentence(next);
}

}  // namespace

bool DomainExport::IsParagraphFrame(PDFObject* object) const {
  if (object == nullptr || object->IsDeleted()) return false;
  if (object->GetType() == PDFOBJ_TABLE) return true;
  // Running text hung on a line is set after the text, or framed there (WriteReservedFrames).
  return object->GetType() == PDFOBJ_DOMAIN && !static_cast<PDFObjectDomain*>(object)->IsFlowing();
}

bool DomainExport::PlacesParagraphFrames() const {
  const PDFDocumentOutputType type = OutputType();
  return (type == PDFOUT_RTF || type == PDFOUT_DOC) && framed_ == 0;
}

// The frames of each paragraph of a domain's running text, by the paragraph's first line, read
// where AnchorFrame puts them.
void DomainExport::CollectParagraphFrames(PDFObjectDomain* domain, const std::vector<int>& order, LineState& state) {
  if (!PlacesParagraphFrames()) return;
  // Most running text holds no frame: its lines are not measured.
  const std::vector<PDFObject*>& adopted = AdoptedTables(domain);
  bool anyHung = !adopted.empty();
  for (int i = 0; i < domain->GetChildCount() && !anyHung; ++i) {
    PDFObject* child = domain->GetChild(i);
    if (child == nullptr || child->GetType() != PDFOBJ_TEXTRUN) continue;
    for (PDFObject* anchored : static_cast<PDFTextRun*>(child)->anchoredObjects)
      anyHung = anyHung || IsParagraphFrame(anchored);
  }
  if (!anyHung) return;
  std::vector<PDFTextRun*> paragraphs;
  std::vector<PDFTextRun*> lastLines;  // of each paragraph
  std::vector<RunningLine> lines;
  std::vector<std::pair<PDFObject*, size_t>> hung;  // frames and the line they hang on
  for (int i : order) {
    PDFObject* child = domain->GetChild(i);
    if (child == nullptr || child->IsDeleted() || child->IsAnchored() || child->GetPrev() != nullptr ||
        child->GetType() != PDFOBJ_TEXTRUN)
      continue;
    auto* head = static_cast<PDFTextRun*>(child);
    const FLOWING_LINE_DESC* desc = head->GetLineDesc();
    if (head->IsOversized() || desc == nullptr) continue;
    if (desc->startsParagraph || paragraphs.empty()) {
      paragraphs.push_back(head);
      lastLines.push_back(head);
    }
    lastLines.back() = head;
    lines.push_back({paragraphs.size() - 1, LineTextExtent(head, *desc), LineHasText(head)});
    for (PDFTextRun* run = head; run != nullptr; run = run->NextRun())
      for (PDFObject* anchored : run->anchoredObjects)
        if (IsParagraphFrame(anchored) && !IsAdoptedTable(anchored)) hung.emplace_back(anchored, lines.size() - 1);
  }
  if (!lines.empty())
    for (PDFObject* table : adopted) hung.emplace_back(table, LineUnderTable(lines, FrameBox(table)));
  if (hung.empty()) return;
  state.lastParagraph = paragraphs.back();
  std::vector<bool> runsOn(paragraphs.size(), false);
  for (size_t p = 0; p + 1 < paragraphs.size(); ++p)
    runsOn[p] = SentenceRunsOn(LastCharacter(lastLines[p]), FirstCharacter(paragraphs[p + 1]));
  for (auto [frame, k] : hung) {
    const FrameKind kind = frame->GetType() == PDFOBJ_DOMAIN ? FrameKind::kRegion : FrameKind::kTable;
    const FrameAnchor anchor = AnchorFrame(lines, runsOn, FrameBox(frame), kind, k,
                                           ReservesFrames() ? FrameHolding::kInParagraph
                                                            : FrameHolding::kBetweenParagraphs);
    ParagraphFrames& frames = state.frames[paragraphs[anchor.paragraph]];
    (anchor.before ? frames.lead : frames.trail).push_back(frame);
  }
  for (auto& [first, frames] : state.frames) {
    SortInReadingOrder(frames.lead);
    SortInReadingOrder(frames.trail);
  }
}

// Several frames of one paragraph are met as a reader meets them: from the top, then from the left.
// Tops a hair apart are one row (columns set side by side start a twip or two apart once measured).
void DomainExport::SortInReadingOrder(std::vector<PDFObject*>& frames) const {
  if (frames.size() < 2) return;
  constexpr int32_t kSameTop = 40;
  struct Placed {
    int32_t row, left;
    PDFObject* frame;
  };
  std::vector<Placed> placed;
  for (PDFObject* f : frames) {
    const PDFRect box = FrameBox(f);
    placed.push_back({box.top, box.left, f});
  }
  // Each frame's row: the first top of its run of tops no more than kSameTop apart.
  std::vector<int32_t> tops;
  for (const Placed& p : placed) tops.push_back(p.row);
  std::sort(tops.begin(), tops.end());
  for (Placed& p : placed) {
    auto it = std::lower_bound(tops.begin(), tops.end(), p.row);
    while (it != tops.begin() && int64_t{*it} - *std::prev(it) <= kSameTop) --it;
    p.row = *it;
  }
  std::stable_sort(placed.begin(), placed.end(),
                   [](const Placed& a, const Placed& b) { return a.row != b.row ? a.row < b.row : a.left < b.left; });
  for (size_t i = 0; i < frames.size(); ++i) frames[i] = placed[i].frame;
}

// Where a frame stands on the page: a table by its cells, a region by its lines.
PDFRect DomainExport::FrameBox(PDFObject* frame) const {
  PDFRect box = frame->GetPageBox();
  if (frame->GetType() == PDFOBJ_TABLE)
    static_cast<PDFTable*>(frame)->GetCellsBounds(&box.left, &box.top, &box.right, &box.bottom);
  else if (frame->GetType() == PDFOBJ_DOMAIN)
    box = static_cast<PDFObjectDomain*>(frame)->GetTextExtent();
  return box;
}

// RTF: the whole frame, outside any paragraph. Word: its reservation in the open paragraph.
void DomainExport::PlaceParagraphFrame(PDFObject* frame, const PDFRect& rect) {
  placedFrames_.push_back(frame);
  if (ReservesFrames())
    WriteGraphicObject(frame);
  else
    WriteFrameContent(frame, false, rect);
}

// A table's rows, in its reserved frame or in a box of their own, or a region's text.
void DomainExport::WriteFrameContent(PDFObject* frame, bool reserved, const PDFRect& rect) {
  if (frame->GetType() == PDFOBJ_TABLE) {
    auto* table = static_cast<PDFTable*>(frame);
    WriteTableBox(table, reserved ? table->GetTextBoxNumber() : -1);
  } else if (frame->GetType() == PDFOBJ_DOMAIN) {
    WriteSubDomain(static_cast<PDFObjectDomain*>(frame), rect);
  }
}

bool DomainExport::IsPlacedFrame(const PDFObject* object) const {
  return std::find(placedFrames_.begin(), placedFrames_.end(), object) != placedFrames_.end();
}

// RTF before the paragraph begins, Word once it has begun.
void DomainExport::PlaceLeadFrames(PDFTextRun* head, bool paragraphBegun, LineState& state, const PDFRect& rect) {
  state.inLastParagraph = head == state.lastParagraph;
  if (paragraphBegun != ReservesFrames()) return;
  const auto it = state.frames.find(head);
  if (it == state.frames.end()) return;
  for (PDFObject* frame : it->second.lead) PlaceParagraphFrame(frame, rect);
  it->second.lead.clear();
  state.trailing = it->second.trail;
}

// After the paragraph's mark; a paragraph running on into the next region is left open, and its
// frames to the reservations after the running text. Frames read after the last paragraph get one
// of their own, a point high, where that paragraph ends, which their places are measured from: Word
// reads a frame before the text of the paragraph it is reserved in, and RTF anchors one in the
// paragraph after it, which on the page's last running text is none (placed from the page, the
// columns stayed where the page had them while the text above them set longer).
void DomainExport::PlaceTrailFrames(bool noBreak, LineState& state, const PDFRect& rect) {
  if (noBreak || state.trailing.empty()) return;
  MSWordParaFormat holder;
  holder.left = state.paragraphLeft;
  holder.right = state.paragraphRight;
  holder.top = state.paragraphFoot;
  holder.bottom = int32_t(std::min<int64_t>(INT32_MAX, int64_t(state.paragraphFoot) + kHolderHeight));
  holder.lineSpacing = kHolderHeight;
  if (ReservesFrames() && !writer_->BeginParagraph(&holder)) {
    carriedFrames_.insert(carriedFrames_.end(), state.trailing.begin(), state.trailing.end());
    state.trailing.clear();
    return;
  }
  for (PDFObject* frame : state.trailing) PlaceParagraphFrame(frame, rect);
  state.trailing.clear();
  if (ReservesFrames() || (state.inLastParagraph && writer_->BeginParagraph(&holder))) writer_->EndParagraph(false);
}

bool DomainExport::IsCarriedFrame(const PDFObject* object) const {
  return std::find(carriedFrames_.begin(), carriedFrames_.end(), object) != carriedFrames_.end();
}

// A paragraph of running text left open for the next region keeps its frames until it ends there;
// the frames carried from the region before come first.
void DomainExport::EndParagraphWithFrames(const PDFObjectDomain* domain, bool noBreak, LineState& state,
                                          const PDFRect& rect) {
  if (noBreak && domain == flow_.domain && domain != nullptr) {
    carriedFrames_.insert(carriedFrames_.end(), state.trailing.begin(), state.trailing.end());
    state.trailing.clear();
    writer_->EndParagraph(true);
    return;
  }
  if (!carriedFrames_.empty() && domain == flow_.domain && domain != nullptr) {
    state.trailing.insert(state.trailing.begin(), carriedFrames_.begin(), carriedFrames_.end());
    if (ReservesFrames()) reservedHere_.insert(reservedHere_.end(), carriedFrames_.begin(), carriedFrames_.end());
    carriedFrames_.clear();
  }
  writer_->EndParagraph(noBreak);
  PlaceTrailFrames(noBreak, state, rect);
}

// Word: the content of carried frames reserved in the region just written.
void DomainExport::WriteFramesPlacedHere(const PDFRect& rect) {
  if (reservedHere_.empty() || framed_ > 0) return;
  const std::vector<PDFObject*> frames = std::move(reservedHere_);
  reservedHere_.clear();
  for (PDFObject* frame : frames) WriteFrameContent(frame, true, rect);
}

// Frames whose paragraph ran on to the page's end: at their places after it.
void DomainExport::PlaceCarriedFrames(const PDFRect& rect) {
  if (carriedFrames_.empty()) return;
  if (flow_.runsOn) writer_->EndParagraph(false);
  flow_.runsOn = false;
  const std::vector<PDFObject*> frames = std::move(carriedFrames_);
  carriedFrames_.clear();
  for (PDFObject* frame : frames) WriteFrameContent(frame, false, rect);
}

// A paragraph left open holds the frame written next (a table's, a box's): one read after it is
// ended first.
void DomainExport::EndParagraphReadBefore(PDFObject* frame) {
  if (!TracksPageFlow() || !flow_.runsOn || !ReadAfterOpenParagraph(frame)) return;
  writer_->EndParagraph(false);
  flow_.runsOn = false;
}

// A frame of the page written while the last paragraph of running text is left open is held by
// that paragraph and read before its lines: right for a table the paragraph goes on under (a
// heading and its text around it), wrong for one under its last line, which is read after it.
bool DomainExport::ReadAfterOpenParagraph(PDFObject* frame) const {
  std::vector<RunningLine> lines;
  size_t paragraph = 0;
  for (const FlowLine& flowLine : flow_.lines) {
    const FLOWING_LINE_DESC* desc = flowLine.head->GetLineDesc();
    if (!lines.empty() && desc != nullptr && desc->startsParagraph) ++paragraph;
    lines.push_back({paragraph, desc != nullptr ? LineTextExtent(flowLine.head, *desc) : flowLine.extent,
                     LineHasText(flowLine.head)});
  }
  if (lines.empty()) return false;
  const PDFRect box = FrameBox(frame);
  const FrameAnchor anchor =
      AnchorFrame(lines, {}, box, FrameKind::kTable, LineUnderTable(lines, box),
                  ReservesFrames() ? FrameHolding::kInParagraph : FrameHolding::kBetweenParagraphs);
  return anchor.paragraph == paragraph && !anchor.before;
}

// A table is read with the running text it stands in: one the layout hung on no line, standing
// over frames hung on the running text of a region that begins above it (the columns, a picture, a
// footnote under it), among those frames, as written after that region it would be read after all
// of them; one hung on the first line of a region under it (a column) though the text of a region
// read before stands around it (a list under it), with that text.
void DomainExport::AdoptPageTables(PDFObjectDomain* root) {
  adoptedTables_.clear();
  if (!PlacesParagraphFrames()) return;
  constexpr int32_t kSlack = 60;
  auto live = [](PDFObject* o) { return o != nullptr && !o->IsDeleted(); };
  std::vector<PDFObjectDomain*> regions;  // set as running text
  std::unordered_map<const PDFObject*, const PDFObjectDomain*> holders;
  for (int j = 0; j < root->GetChildCount(); ++j) {
    PDFObject* o = root->GetChild(j);
    if (!live(o) || o->IsAnchored() || o->GetType() != PDFOBJ_DOMAIN) continue;
    auto* region = static_cast<PDFObjectDomain*>(o);
    if (!region->IsFlowing() && region->GetFlowRole() != FlowRole::kTitle) continue;
    regions.push_back(region);
    for (int k = 0; k < region->GetChildCount(); ++k) {
      PDFObject* child = region->GetChild(k);
      if (child == nullptr || child->GetType() != PDFOBJ_TEXTRUN || child->GetPrev() != nullptr) continue;
      for (PDFTextRun* run = static_cast<PDFTextRun*>(child); run != nullptr; run = run->NextRun())
        for (PDFObject* anchored : run->anchoredObjects)
          if (live(anchored)) holders.emplace(anchored, region);
    }
  }
  // Whether the region's running text goes on under the table, within its measure.
  auto textUnder = [](PDFObjectDomain* region, const PDFRect& box) {
    for (int k = 0; k < region->GetChildCount(); ++k) {
      PDFObject* child = region->GetChild(k);
      if (child == nullptr || child->IsDeleted() || child->IsAnchored() || child->GetType() != PDFOBJ_TEXTRUN ||
          child->GetPrev() != nullptr)
        continue;
      auto* head = static_cast<PDFTextRun*>(child);
      const FLOWING_LINE_DESC* desc = head->GetLineDesc();
      if (desc == nullptr || head->IsOversized() || !LineHasText(head)) continue;
      const PDFRect line = LineTextExtent(head, *desc);
      if (line.top + kSlack >= box.bottom && line.left < box.right && box.left < line.right) return true;
    }
    return false;
  };
  auto framesUnder = [&](const PDFObjectDomain* region, const PDFRect& box) {
    for (const auto& [frame, holder] : holders)
      if (holder == region && IsParagraphFrame(const_cast<PDFObject*>(frame)) &&
          FrameBox(const_cast<PDFObject*>(frame)).top + kSlack >= box.bottom)
        return true;
    return false;
  };
  for (int i = 0; i < root->GetChildCount(); ++i) {
    PDFObject* table = root->GetChild(i);
    if (!live(table) || table->GetType() != PDFOBJ_TABLE) continue;
    const auto held = holders.find(table);
    if (table->IsAnchored() && held == holders.end()) continue;
    const PDFRect box = FrameBox(table);
    for (PDFObjectDomain* region : regions) {
      if (held != holders.end() && held->second == region) break;
      const PDFRect text = region->GetTextExtent();
      if (text.top >= box.top || text.right <= box.left || box.right <= text.left) continue;
      if (table->IsAnchored() ? !textUnder(region, box) : !framesUnder(region, box)) continue;
      adoptedTables_[region].push_back(table);
      break;
    }
  }
}

const std::vector<PDFObject*>& DomainExport::AdoptedTables(const PDFObjectDomain* domain) const {
  static const std::vector<PDFObject*> kNone;
  const auto it = adoptedTables_.find(domain);
  return it == adoptedTables_.end() ? kNone : it->second;
}

bool DomainExport::IsAdoptedTable(const PDFObject* object) const {
  for (const auto& [region, tables] : adoptedTables_)
    if (std::find(tables.begin(), tables.end(), object) != tables.end()) return true;
  return false;
}
