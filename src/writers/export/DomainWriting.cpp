#include <algorithm>
#include <climits>
#include <cstdlib>

#include "DocumentContext.h"
#include "DomainExport.h"
#include "ExportStatistics.h"
#include "LayoutRect.h"
#include "MSWordTextBox.h"
#include "PDFImage.h"
#include "PDFObjectDomain.h"
#include "PDFShape.h"
#include "PDFTable.h"
#include "PDFTextRun.h"

namespace {

// A line's extent by its descriptor (which a descriptor of a whole paragraph set as one chain makes
// the paragraph's).
PDFRect DescriptorExtent(const FLOWING_LINE_DESC& desc) {
  const int64_t height = std::max<int64_t>(desc.lineHeight, int64_t(desc.bottom) - desc.top);
  return {desc.left, desc.top, desc.right, int32_t(std::min<int64_t>(INT32_MAX, desc.top + height))};
}

// Where a line's text stands across the page, down it as `line`, its extent by its descriptor (all
// of which a line without text keeps).
PDFRect TextAcrossLine(PDFTextRun* head, const PDFRect& line) {
  PDFRect text = EmptyExtent();
  for (PDFTextRun* run = head; run != nullptr; run = run->NextRun())
    if (!run->text.empty()) ExtendRect(text, QuadBox(run->Quad()));
  return text.left > text.right ? line : PDFRect{text.left, line.top, text.right, line.bottom};
}

}  // namespace

bool LineHasText(PDFTextRun* head) {
  for (PDFTextRun* run = head; run != nullptr; run = run->NextRun())
    if (!run->text.empty()) return true;
  return false;
}

// The room a paragraph of running text gets past its lines' right edge.
int32_t RunningTextSlack(const FLOWING_LINE_DESC& desc) {
  constexpr int32_t kSlack = 100;
  // The layout's right indent already leaves this much past the longest line.
  constexpr int32_t kLayoutRoom = 6;
  if (desc.breakRoom < 0) return kSlack;
  const int32_t slack = std::clamp((desc.breakRoom - kLayoutRoom) * 3 / 4, 0, kSlack);
  // LibreOffice drops the condensed spacing that ends a run of text, and with it the pair kerning
  // across the runs: a line so set wider than that room breaks a word early and pushes what stands
  // under the paragraph down. The measure then goes midway between the widest line so set and the
  // next line's first word so set, where there is room between them.
  if (desc.unkernedReach > kLayoutRoom + slack && desc.unkernedBreakRoom > desc.unkernedReach)
    return std::clamp((desc.unkernedReach + desc.unkernedBreakRoom) / 2 - kLayoutRoom, slack, kSlack);
  // A ragged paragraph whose lines all end further short of its edge than the next line's first word
  // reaches past it (a heading wrapped before a long word) breaks where it did with its edge anywhere
  // between: midway, inside the layout's edge, a word set a little narrower no longer joins the line
  // above, and the paragraph keeps its lines.
  if (desc.shortOfEdge > desc.breakRoom)
    return std::min(slack, (desc.breakRoom - desc.shortOfEdge) / 2 - kLayoutRoom);
  return slack;
}

PDFRect LineTextExtent(PDFTextRun* head, const FLOWING_LINE_DESC& desc) {
  return TextAcrossLine(head, DescriptorExtent(desc));
}

DomainExport::DomainExport(MSWordWriter* writer, DocumentContext* document, double zoom)
    : writer_(writer), document_(document), zoom_(zoom) {}

PDFDocumentOutputType DomainExport::OutputType() const {
  return document_ != nullptr ? document_->Options().outputType : PDFOUT_NONE;
}

int32_t DomainExport::Flags() const { return document_ != nullptr ? document_->Options().exportFlags : 0; }

void DomainExport::Count(int counter) { CountStatistic(document_, counter); }

void DomainExport::WriteDomain(PDFObjectDomain* domain, bool asTextBox, bool asFlowRegion, const PDFRect* rect,
                               bool inCell) {
  if (writer_ == nullptr || domain == nullptr || rect == nullptr) return;
  const PDFRect area = *rect;
  const bool framed = asTextBox || inCell;
  if (framed) ++framed_;
  if (domain->GetCutRegions()) {
    CollectDropCaps(domain);
    AdoptPageTables(domain);
  }
  if (asTextBox) {
    MSWordTextBox box;
    domain->GetTextBox(&box);
    // The lines beside a drop capital begin after it: they go around its frame.
    if (domain->IsDropCap()) box.wrapsText = 1;
    writer_->BeginTextBox(&box);
  } else if (asFlowRegion) {
    writer_->BeginFlowRegion(area.left, area.top, area.right, area.bottom);
  }
  WriteChildren(domain, asTextBox, asFlowRegion, area, inCell);
  if (asTextBox)
    writer_->EndTextBox();
  else if (asFlowRegion)
    writer_->EndFlowRegion();

  WriteReservedFrames(domain, area);
  WriteFramesPlacedHere(area);
  if (domain->GetCutRegions()) PlaceCarriedFrames(area);
  if (framed) --framed_;

  if (frameTextArea_ && domain->GetCutRegions()) {
    const PDFPoint corners[4] = {
        {area.left, area.top}, {area.right, area.top}, {area.right, area.bottom}, {area.left, area.bottom}};
    DrawHighlightQuad(corners, 0x0080FF);
  }
}

void DomainExport::WriteChildren(PDFObjectDomain* domain, bool asTextBox, bool asFlowRegion, const PDFRect& rect,
                                 bool inCell) {
  LineState lines;
  const std::vector<int> order = WritingOrder(domain);
  if (asFlowRegion) CollectParagraphFrames(domain, order, lines);
  for (int i : order) {
    PDFObject* child = domain->GetChild(i);
    if (child == nullptr || child->IsDeleted() || child->IsAnchored() || child->GetPrev() != nullptr) continue;
    switch (child->GetType()) {
      case PDFOBJ_SHAPE: WriteShapeObject(static_cast<PDFShape*>(child)); break;
      case PDFOBJ_IMAGE: WriteImageObject(static_cast<PDFImage*>(child)); break;
      case PDFOBJ_TEXTRUN:
        WriteTextChain(domain, static_cast<PDFTextRun*>(child), asTextBox, asFlowRegion, inCell, lines, rect);
        break;
      case PDFOBJ_TABLE: WriteTable(domain, static_cast<PDFTable*>(child)); break;
      case PDFOBJ_DOMAIN: WriteSubDomain(static_cast<PDFObjectDomain*>(child), rect); break;
      default: break;
    }
  }
  // A paragraph whose last line did not end it is ended here, so that brackets stay nested.
  if (lines.paragraphOpen) {
    EndParagraphWithFrames(domain, lines.paragraphNoBreak, lines, rect);
    if (domain == flow_.domain) flow_.runsOn = lines.paragraphNoBreak;
  }
}

// The page's children in the order they are written: a region the layout found standing above all
// the running text (a title over columns) comes first, as running text, so that it is read before
// that text.
std::vector<int> DomainExport::WritingOrder(PDFObjectDomain* domain) {
  std::vector<int> order(size_t(std::max(0, domain->GetChildCount())));
  for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
  if (!domain->GetCutRegions() || !TracksPageFlow()) return order;
  leadColumns_.clear();
  auto title = [domain](int i) {
    PDFObject* o = domain->GetChild(i);
    return o != nullptr && !o->IsDeleted() && !o->IsAnchored() && o->GetType() == PDFOBJ_DOMAIN &&
           static_cast<PDFObjectDomain*>(o)->GetFlowRole() == FlowRole::kTitle;
  };
  std::stable_partition(order.begin(), order.end(), title);
  // A region under the columns is read after the regions above it, which the page may hold after it
  // (a column beside the running text): right after the column it goes on from (it stands right
  // under its foot, within its measure, no further than its lines from each other), or else after
  // every region standing above it.
  auto under = [domain](int i) {
    PDFObject* o = domain->GetChild(i);
    return o != nullptr && !o->IsDeleted() && !o->IsAnchored() && o->GetType() == PDFOBJ_DOMAIN &&
           static_cast<PDFObjectDomain*>(o)->GetFlowRole() == FlowRole::kUnderColumns;
  };
  auto block = [domain](int i) {
    PDFObject* o = domain->GetChild(i);
    return o != nullptr && !o->IsDeleted() && !o->IsAnchored() &&
           (o->GetType() == PDFOBJ_DOMAIN || o->GetType() == PDFOBJ_TABLE);
  };
  constexpr int32_t kSlack = 60, kLineGap = 120;
  auto box = [this, domain](int i) { return FrameBox(domain->GetChild(i)); };
  // Whether u stands right under b's foot, from its left edge, no further than its lines from each other.
  auto rightUnder = [](const PDFRect& b, const PDFRect& u) {
    return std::abs(int64_t(b.left) - u.left) <= kSlack && b.bottom <= u.top && int64_t(u.top) - b.bottom <= kLineGap;
  };
  auto goesOnFrom = [&](size_t i) {
    const PDFRect u = box(order[i]);
    for (size_t j = 0; j < order.size(); ++j) {
      if (j == i || !block(order[j])) continue;
      const PDFRect b = box(order[j]);
      if (rightUnder(b, u) && u.right <= int64_t(b.right) + kSlack) return j;
    }
    return order.size();
  };
  // A heading the layout set apart from the column under it (a story's headline over its column,
  // beside another story's) is read with that column: the columns on its left that the page holds
  // between them are read first.
  auto region = [&](size_t i) { return block(order[i]) && !under(order[i]) && !title(order[i]); };
  // From the last, so that a heading moved past the columns on its left finds the next one's moved.
  for (size_t i = order.size(); i-- > 0;) {
    if (!region(i) || domain->GetChild(order[i])->GetType() != PDFOBJ_DOMAIN) continue;
    const PDFRect head = box(order[i]);
    size_t column = i + 1;
    while (column < order.size() && !(region(column) && rightUnder(head, box(order[column])) &&
                                      head.right <= int64_t(box(order[column]).right) + kSlack))
      ++column;
    if (column >= order.size()) continue;
    const int64_t left = std::min(head.left, box(order[column]).left);
    bool leftOfIt = true;
    for (size_t j = i + 1; j < column; ++j) leftOfIt = leftOfIt && (!block(order[j]) || box(order[j]).right <= left + kSlack);
    if (leftOfIt) std::rotate(order.begin() + long(i), order.begin() + long(i) + 1, order.begin() + long(column));
  }
  // From the first, so that a region going on from another that moved follows it.
  size_t moves = 0;
  for (size_t i = 0; i < order.size() && moves <= order.size(); ++i) {
    if (!under(order[i])) continue;
    const size_t from = goesOnFrom(i);
    if (from == order.size() || from + 1 == i) continue;
    ++moves;
    if (from < i) {
      std::rotate(order.begin() + from + 1, order.begin() + i, order.begin() + i + 1);
    } else {
      std::rotate(order.begin() + i, order.begin() + i + 1, order.begin() + from + 1);
      --i;  // what stood after it comes here
    }
  }
  // A column wholly to the right of a region, ending beside a region over it within its measure (the
  // column that region goes on), stands beside that column rather than above the region: a reader
  // ends the column on the left first.
  auto besideColumnOver = [&](const PDFRect& b, const PDFRect& u) {
    if (b.left + kSlack < u.right) return false;
    for (int k : order) {
      if (!block(k)) continue;
      const PDFRect a = box(k);
      if (a.left < u.right && u.left < a.right && a.bottom <= u.top + kSlack && a.top < b.bottom &&
          b.bottom + kSlack < a.bottom)
        return true;
    }
    return false;
  };
  // From the last, so that regions under the columns keep their order.
  for (size_t i = order.size(); i-- > 0;) {
    if (!under(order[i]) || goesOnFrom(i) != order.size()) continue;
    const PDFRect u = box(order[i]);
    size_t last = i;
    for (size_t j = i + 1; j < order.size(); ++j) {
      const PDFRect b = box(order[j]);
      if (block(order[j]) && !under(order[j]) && b.bottom <= u.top + kSlack && !besideColumnOver(b, u)) last = j;
    }
    std::rotate(order.begin() + i, order.begin() + i + 1, order.begin() + last + 1);
  }
  // A column on the left of a region under the columns, beginning level with it, stands beside it
  // rather than above it, and is read first: it goes before the region, in a frame of its own (the
  // region's lines are not set yet when it is written), anchored where the region begins.
  constexpr int32_t kLevel = 200;
  for (size_t i = 0; i < order.size(); ++i) {
    if (!under(order[i])) continue;
    const PDFRect u = box(order[i]);
    for (size_t j = i + 1; j < order.size(); ++j) {
      PDFObject* o = domain->GetChild(order[j]);
      if (!region(j) || o->GetType() != PDFOBJ_DOMAIN) continue;
      // Only what is framed as a column anyway: a boxed region or a drop capital keeps its own frame.
      auto* column = static_cast<PDFObjectDomain*>(o);
      if (!column->IsFlowing() && (!column->IsSingleColumn() || column->HasFrame() || column->IsDropCap())) continue;
      const PDFRect c = box(order[j]);
      if (c.right > u.left + kSlack || std::abs(int64_t(c.top) - u.top) > kLevel || c.bottom <= u.top) continue;
      leadColumns_.push_back(o);
      std::rotate(order.begin() + long(i), order.begin() + long(j), order.begin() + long(j) + 1);
      ++i;
    }
  }
  // A table of the page standing in a region under the columns, under its first line (the heading
  // over it), is read after that heading: it is written after the region, whose text under it holds it.
  auto table = [domain](int i) {
    PDFObject* o = domain->GetChild(i);
    return o != nullptr && !o->IsDeleted() && !o->IsAnchored() && o->GetType() == PDFOBJ_TABLE;
  };
  for (size_t i = order.size(); i-- > 0;) {
    if (!table(order[i])) continue;
    const PDFRect t = box(order[i]);
    size_t last = i;
    for (size_t j = i + 1; j < order.size(); ++j) {
      if (!under(order[j])) continue;
      const PDFRect u = box(order[j]);
      if (u.top + kSlack <= t.top && t.top < u.bottom && t.left < u.right && u.left < t.right) last = j;
    }
    std::rotate(order.begin() + i, order.begin() + i + 1, order.begin() + last + 1);
  }
  // A drop capital goes right before the region whose lines stand beside it: it is read before the
  // paragraph it begins, and its frame is anchored there, not in a paragraph further down the page.
  auto dropCap = [domain](int i) {
    PDFObject* o = domain->GetChild(i);
    return o != nullptr && !o->IsDeleted() && o->GetType() == PDFOBJ_DOMAIN &&
           static_cast<PDFObjectDomain*>(o)->IsDropCap();
  };
  for (size_t i = 0; i < order.size(); ++i) {
    if (!dropCap(order[i])) continue;
    const PDFRect cap = box(order[i]);
    for (size_t j = 0; j < i; ++j) {
      if (!block(order[j]) || dropCap(order[j])) continue;
      const PDFRect b = box(order[j]);
      if (b.top >= cap.bottom || b.bottom <= cap.top || b.left > cap.left + kSlack || b.right <= cap.right) continue;
      std::rotate(order.begin() + long(j), order.begin() + long(i), order.begin() + long(i) + 1);
      break;
    }
  }
  return order;
}

void DomainExport::WriteSubDomain(PDFObjectDomain* child, const PDFRect& rect) {
  // A title is running text too: the columns are set after it, from where it ends.
  const bool lead = child->GetFlowRole() == FlowRole::kTitle && !child->IsAnchored();
  if (std::find(leadColumns_.begin(), leadColumns_.end(), child) != leadColumns_.end()) {
    WriteColumnFrame(child, rect);
    return;
  }
  // A drop capital keeps its own frame where it was printed, which the lines beside it go around.
  if (child->IsDropCap()) {
    EndParagraphReadBefore(child);
    WriteDomain(child, true, true, &rect, false);
    return;
  }
  if ((child->IsFlowing() || lead || FollowsFlow(child)) && TracksPageFlow()) {
    if (StandsBesideFlow(child)) {
      WriteColumnFrame(child, rect);
      return;
    }
    // A word processor sets a paragraph to one measure: one left open above runs on only into running
    // text as wide as its own, that the layout laid out as such. Into another (the first column under
    // text across the page, a region it framed) it ended, or it took that region's measure over all
    // its lines.
    if (flow_.runsOn && (!child->IsFlowing() || !OfFlowMeasure(child))) {
      writer_->EndParagraph(false);
      flow_.runsOn = false;
    }
    const PageFlow saved = flow_;
    flow_.domain = child;
    flow_.area = rect;
    // The region begins where the text before it ends, as its first paragraph is spaced from there:
    // what hangs on that paragraph is placed from there too.
    PDFRect region = rect;
    if (flow_.started) region.top = flow_.y;
    WriteDomain(child, false, true, &region, false);
    flow_.domain = saved.domain;
    flow_.area = saved.area;
    // A title's last line does not run on into the columns under it.
    if (lead && flow_.runsOn) writer_->EndParagraph(false);
    if (lead) flow_.runsOn = false;
  } else if (child->IsFlowing())
    WriteDomain(child, false, true, &rect, false);
  else if (child->IsSingleColumn() && TracksPageFlow() && !child->HasFrame() && StandsBesideFlow(child))
    WriteColumnFrame(child, rect);
  else if (child->IsSingleColumn()) {
    EndParagraphReadBefore(child);
    WriteDomain(child, true, true, &rect, false);
  } else {
    WriteDomain(child, false, false, &rect, false);
  }
}

// Whether a region's first paragraph stands as wide as the last one of running text, at the same place.
bool DomainExport::OfFlowMeasure(PDFObjectDomain* child) const {
  if (flow_.lines.empty()) return true;
  const FLOWING_LINE_DESC* first = nullptr;
  for (int i = 0; i < child->GetChildCount() && first == nullptr; ++i) {
    PDFObject* o = child->GetChild(i);
    if (o != nullptr && !o->IsDeleted() && o->GetType() == PDFOBJ_TEXTRUN && o->GetPrev() == nullptr)
      first = static_cast<PDFTextRun*>(o)->GetLineDesc();
  }
  if (first == nullptr) return true;
  constexpr int32_t kSlack = 400;
  const PDFRect last = flow_.lines.back().extent;
  return std::abs(int64_t(first->left) - last.left) <= kSlack && std::abs(int64_t(first->right) - last.right) <= kSlack;
}

// A region of text the layout found under the running text and the columns beside it (text after
// columns) is running text too, set after them.
bool DomainExport::FollowsFlow(PDFObjectDomain* child) const {
  const FlowRole role = child->GetFlowRole();
  return flow_.started && !child->IsAnchored() && (role == FlowRole::kUnderColumns || role == FlowRole::kColumnFoot);
}

// Word processors set running text where the text before it ends; only RTF and Word lay a page's
// regions one after the other (books and worksheets have no page to keep).
bool DomainExport::TracksPageFlow() const {
  const PDFDocumentOutputType type = OutputType();
  return (type == PDFOUT_RTF || type == PDFOUT_DOC) && framed_ == 0;
}

// A column that begins a line or more above the foot of the running text, clear of every line of
// it at its height (to their right or left): set after that text it would land below it.
bool DomainExport::StandsBesideFlow(PDFObjectDomain* child) const {
  if (!flow_.started) return false;
  constexpr int32_t kLine = 200, kSlack = 60;
  const PDFRect r = child->GetTextExtent();
  if (int64_t(r.top) + kLine > flow_.y) return false;
  for (const FlowLine& flowLine : flow_.lines) {
    if (flowLine.extent.bottom <= r.top || flowLine.extent.top >= r.bottom) continue;
    // An empty line stands nowhere across the page: its descriptor may span the page's measure.
    if (!LineHasText(flowLine.head)) continue;
    // Across the page only the lines at the column's height are measured, by their text.
    const PDFRect line = TextAcrossLine(flowLine.head, flowLine.extent);
    if (line.right <= r.left + kSlack || line.left >= r.right - kSlack) continue;
    return false;
  }
  return true;
}

// A column beside the running text: a frame at its place on the page, written where it is read,
// whose paragraphs keep their indents from the column's edges; the frame grows with its text.
void DomainExport::WriteColumnFrame(PDFObjectDomain* child, const PDFRect& rect) {
  MSWordTextBox box;
  child->GetTextBox(&box);
  box.fitToText = 1;
  // The frame stands where the column's lines are, not over the margins the region was fitted to.
  const PDFRect extent = child->GetTextExtent();
  box.left = box.innerLeft = extent.left;
  box.right = box.innerRight = extent.right;
  box.top = box.innerTop = std::max(box.top, extent.top);
  // Lines fitted to the column's measure in the writer's own fonts break where they did only with
  // a little room to spare: the frame reaches a little into the gutter.
  constexpr int32_t kSlack = 120;
  box.right = box.innerRight = int32_t(std::min<int64_t>(INT32_MAX, int64_t(box.right) + kSlack));
  const PageFlow saved = flow_;
  flow_.column = child;
  flow_.area = rect;
  flow_.columnRect = extent;
  // The frame is read after the text before it: a paragraph left open for the next region is
  // ended first, or the frame would be anchored in it and read before its lines.
  if (flow_.runsOn) writer_->EndParagraph(false);
  flow_.runsOn = false;
  ++framed_;
  writer_->BeginTextBox(&box);
  WriteChildren(child, true, true, rect, false);
  writer_->EndTextBox();
  WriteReservedFrames(child, rect);
  --framed_;
  flow_.column = saved.column;
  flow_.area = saved.area;
  flow_.columnRect = saved.columnRect;
}

void DomainExport::CollectDropCaps(PDFObjectDomain* root) {
  flow_.dropCaps.clear();
  for (int i = 0; i < root->GetChildCount(); ++i) {
    PDFObject* child = root->GetChild(i);
    if (child == nullptr || child->IsDeleted() || child->GetType() != PDFOBJ_DOMAIN) continue;
    auto* domain = static_cast<PDFObjectDomain*>(child);
    if (domain->IsDropCap()) flow_.dropCaps.push_back(domain->GetRect());
  }
}

// A paragraph whose first line begins beside a drop capital: the capital's frame pushes the line
// aside, so an indent would push it twice.
bool DomainExport::BesideDropCap(const FLOWING_LINE_DESC& desc) const {
  constexpr int32_t kSlack = 60;
  // Where the first line begins: a paragraph's descriptor spans its lines under the letter too.
  const int64_t start = int64_t(desc.left) + std::max(0, desc.firstLineIndent);
  for (const PDFRect& cap : flow_.dropCaps)
    if (desc.top < cap.bottom && desc.bottom > cap.top && start >= int64_t(cap.right) - kSlack) return true;
  return false;
}

// The first paragraph of running text is spaced from the foot of the text set before it; a
// column's paragraphs are measured from the column's edges. The layout measured a region's indents
// from the rectangle it gave it (the text area for running text, its frame for a region set as a
// box), so they are moved to the edges they are written from.
void DomainExport::PlaceInFlow(PDFObjectDomain* domain, const FLOWING_LINE_DESC& desc, bool first,
                               MSWordParaFormat* para) {
  if (domain == nullptr) return;
  if ((domain == flow_.column || domain == flow_.domain) && para->firstLineIndent > 0 && BesideDropCap(desc))
    para->firstLineIndent = 0;
  if (domain != flow_.column && domain != flow_.domain) return;
  const PDFRect reference = domain->ParagraphReference(flow_.area);
  const PDFRect edges = domain == flow_.column ? flow_.columnRect : flow_.area;
  const int64_t left = int64_t(edges.left) - reference.left;
  const int64_t right = int64_t(reference.right) - edges.right;
  // The first line begins where its indents add up to, from the area's edge like the others: a
  // paragraph of one line (a heading) may have all of it in its first-line indent.
  const int64_t firstLine = int64_t(para->leftIndent) + para->firstLineIndent;
  para->leftIndent = int32_t(std::clamp<int64_t>(int64_t(para->leftIndent) - left, 0, INT32_MAX));
  if (firstLine > 0 || left < 0)
    para->firstLineIndent = int32_t(std::clamp<int64_t>(std::max<int64_t>(0, firstLine - left) - para->leftIndent,
                                                        INT32_MIN, INT32_MAX));
  para->rightIndent = int32_t(std::clamp<int64_t>(int64_t(para->rightIndent) - right, 0, INT32_MAX));
  if (domain == flow_.column) {
    if (first) para->spaceBefore = int32_t(std::max<int64_t>(0, int64_t(desc.top) - flow_.columnRect.top));
    return;
  }
  // Lines fitted to a measure narrower than the page's break where they did only with a little
  // room to spare, as in a column's frame; but no more than three quarters of the room a line would
  // need to take the next line's first word, or the lines break later, the paragraph runs shorter
  // and what follows it rises over the columns beside it. A word processor that sets a line wider
  // than it was drawn (LibreOffice drops a lone character's pair kerning where its spacing is
  // written) needs most of that room.
  const int32_t slack = RunningTextSlack(desc);
  if (para->rightIndent > slack) para->rightIndent -= slack;
  // From the foot of the running text before it: the frames beside that text push nothing down.
  // The page's first running text is spaced from the top of the text area, where it is set: a
  // frame above it (a title read after the columns under it) does not push it down either.
  if (first) {
    const int64_t from = flow_.started ? flow_.y : flow_.area.top;
    para->spaceBefore = int32_t(std::clamp<int64_t>(int64_t(desc.top) - from, 0, INT32_MAX));
  }
}

void DomainExport::AdvanceFlow(const PDFObjectDomain* domain, PDFTextRun* head, const FLOWING_LINE_DESC& desc) {
  if (domain == nullptr || domain != flow_.domain) return;
  // A descriptor may stand for all the lines of a paragraph joined into one chain.
  const PDFRect extent = DescriptorExtent(desc);
  const int64_t after = desc.endsParagraph ? std::max(0, desc.spaceAfter) : 0;
  flow_.y = int32_t(std::clamp<int64_t>(int64_t(extent.bottom) + after, INT32_MIN, INT32_MAX));
  flow_.started = true;
  // Its text across the page is measured only where a column may stand beside it.
  flow_.lines.push_back({head, extent});
}

// Frames reserved inside paragraphs get their content once the enclosing bracket is closed.
void DomainExport::WriteReservedFrames(PDFObjectDomain* domain, const PDFRect& rect) {
  auto write = [&](PDFObject* frame) {
    // Writers that reserve no frame had those placed by their paragraph whole; a frame whose
    // paragraph runs on into the next region is placed, and filled, there.
    if ((!ReservesFrames() && IsPlacedFrame(frame)) || IsCarriedFrame(frame)) return;
    // A frame reserved in the text gets its content: a region its text, a table its rows.
    WriteFrameContent(frame, ReservesFrames(), rect);
  };
  for (PDFObject* table : AdoptedTables(domain)) write(table);
  for (int i = 0; i < domain->GetChildCount(); ++i) {
    PDFObject* child = domain->GetChild(i);
    if (child == nullptr || child->IsDeleted() || child->GetType() != PDFOBJ_TEXTRUN || child->GetPrev() != nullptr)
      continue;
    for (PDFTextRun* run = static_cast<PDFTextRun*>(child); run != nullptr; run = run->NextRun()) {
      for (PDFObject* anchored : run->anchoredObjects) {
        if (anchored != nullptr && !anchored->IsDeleted() && !IsAdoptedTable(anchored)) write(anchored);
      }
    }
  }
}

void DomainExport::WriteGraphicObject(PDFObject* object) {
  if (object == nullptr || object->IsDeleted()) return;
  switch (object->GetType()) {
    case PDFOBJ_SHAPE: WriteShapeObject(static_cast<PDFShape*>(object)); break;
    case PDFOBJ_IMAGE: WriteImageObject(static_cast<PDFImage*>(object)); break;
    case PDFOBJ_TEXTRUN: {
      // A line of turned text anchored where it is read.
      auto* head = static_cast<PDFTextRun*>(object);
      if (head->IsOversized() && head->GetPrev() == nullptr) WriteTextShapeChain(head);
      break;
    }
    case PDFOBJ_DOMAIN: {
      auto* domain = static_cast<PDFObjectDomain*>(object);
      // Running text reserves no frame: it is set after the text it hangs on, or framed there.
      if (domain->IsFlowing() && TracksPageFlow()) break;
      MSWordTextBox box;
      domain->GetTextBox(&box);
      if (domain->IsDropCap()) box.wrapsText = 1;
      domain->SetTextBoxNumber(writer_->BeginTextBox(&box));
      break;
    }
    case PDFOBJ_TABLE: {
      auto* table = static_cast<PDFTable*>(object);
      MSWordTextBox box;
      if (ReservesFrames() && TableTextBox(*table, -1, &box)) table->SetTextBoxNumber(writer_->BeginTextBox(&box));
      break;
    }
    default: break;
  }
}
