// Line indents and fitting each piece of a line to its width on the page: the writers set text
// in their own fonts, so every piece gets the scaling and run spacing that make it as wide as the
// original, and the baseline shift that keeps it on its line.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "ChainHeads.h"
#include "DocumentContext.h"
#include "MSWordCharFormat.h"
#include "MSWordTextBox.h"
#include "PDFObjectDomain.h"
#include "PDFTable.h"
#include "PDFTextRun.h"
#include "TextLayoutStatistics.h"

namespace {

constexpr int kJustified = 3;

bool IsLone(const PDFTextRun* r, char16_t c) { return r != nullptr && r->text.size() == 1 && r->text[0] == c; }

int RunEnd(const PDFTextRun& r) { return r.origin.x + std::abs(r.Quad()[1].x - r.Quad()[0].x); }

// The run goes on under the one before it: a table's cell wrapped there, and the layout took the
// line it wrapped onto into its row's line.
bool GoesOnUnder(const PDFTextRun& before, const PDFTextRun& r) {
  return r.origin.x < before.origin.x && 2 * (int64_t{r.origin.y} - before.origin.y) > r.fontSizeTwips;
}

bool HoldsWrappedCell(const PDFTextRun* first) {
  for (const PDFTextRun* r = first; r != nullptr && r->NextRun() != nullptr; r = r->NextRun())
    if (GoesOnUnder(*r, *r->NextRun())) return true;
  return false;
}

struct Reference {
  int32_t left = 0;
  int32_t top = 0;
  int32_t extraRight = 0;
};

// Where a line is cut into pieces: before run h, or (for a wide blank) around it.
enum class Cut { kNone, kBefore, kAround };

Cut CutBefore(const PDFTextRun& first, const PDFTextRun& h, bool rtl) {
  if (h.IsWhitespace(true) && h.extraSpacing >= 2 * h.spaceWidthTwips) return Cut::kAround;
  const PDFTextRun* next = h.NextRun();
  if (IsLone(&h, u'.') && (IsLone(next, u'.') || (next != nullptr && next->IsWhitespace()))) return Cut::kBefore;
  if (h.font != first.font) return Cut::kBefore;
  if (IsLone(&first, u'.') && !IsLone(&h, u'.') && !h.IsWhitespace()) return Cut::kBefore;
  if (rtl && (h.IsWhitespace() || IsLone(&h, 0x060C))) return Cut::kBefore;
  return Cut::kNone;
}

struct Piece {
  PDFTextRun* first;
  PDFTextRun* last;
  PDFTextRun* after;  // the first run of the next piece, or null
  PDFTextRun* gap = nullptr;  // the wide blank between this piece and the next, which spans it
};

std::vector<Piece> CutIntoPieces(PDFTextRun* head, bool rtl) {
  std::vector<Piece> pieces;
  PDFTextRun* first = head;
  while (first != nullptr) {
    PDFTextRun* last = first;
    PDFTextRun* after = nullptr;
    PDFTextRun* gap = nullptr;
    for (PDFTextRun* h = first->NextRun(); h != nullptr; h = h->NextRun()) {
      const Cut cut = CutBefore(*first, *h, rtl);
      if (cut == Cut::kNone) {
        last = h;
        continue;
      }
      if (cut == Cut::kAround) gap = h;
      after = cut == Cut::kAround ? h->NextRun() : h;
      break;
    }
    pieces.push_back({first, last, after, gap});
    first = after;
  }
  return pieces;
}

class PieceFitter {
 public:
  PieceFitter(const FLOWING_LINE_DESC& line, int alignment, bool rtl, DocumentContext* document)
      : line_(line), alignment_(alignment), rtl_(rtl), document_(document) {}

  void Fit(const Piece& p) {
    // Measured alone: the rest of the chain is cut off meanwhile.
    PDFObject* rest = p.last->UnlinkNext();
    FitCut(p);
    if (rest != nullptr) p.last->LinkNext(rest);
  }

 private:
  void FitCut(const Piece& p) {
    int left = 0, top = 0, right = 0, bottom = 0;
    p.first->GetChainBounds(&left, &top, &right, &bottom, false);
    const int start = std::max(left, line_.left);
    // A piece ends where the wide blank after it begins: the blank keeps the room to the next.
    int end = p.gap != nullptr ? p.gap->origin.x : p.after != nullptr ? p.after->origin.x : RunEnd(*p.last);
    end = std::min(end, line_.textRight);
    double stretch = 2.5;
    SetRunSpacings(p, end, &stretch);
    int scaling = 100;
    int X = 0, negative = 0;
    const int N = p.first->MeasureChainText(&X, &negative, document_, nullptr);
    // A word processor moves no word back under another: the words a cell wrapped onto go on along
    // the row's line, and the blank after them gives up what they take.
    const bool wrapped = HoldsWrappedCell(p.first);
    if (wrapped && N >= 1) end = WrappedEnd(p, start, end, N + X);
    const int W = end - start - 1;
    if (N >= 1 && W > 0) scaling = FitWidth(p, W, N, X, stretch);
    int32_t rowBaseline = p.first->origin.y;
    bool under = false;
    for (PDFTextRun* r = p.first; r != nullptr; r = r->NextRun()) {
      if (scaling >= 0) r->horizontalScalePercent = scaling;
      if (wrapped && r != p.first && GoesOnUnder(*r->PrevRun(), *r)) under = true;
      if (!under) rowBaseline = r->origin.y;
      r->hasBaselineShift = true;
      r->baselineShift = (line_.layoutBaseline - line_.baseline + line_.referenceBaseline - rowBaseline) / 10;
    }
  }

  // Where a piece holding a wrapped cell ends when its words run on along the line: at its natural
  // width, up to two spaces short of the next piece when a wide blank comes between (which takes
  // up the difference), else where it ended.
  int WrappedEnd(const Piece& p, int start, int end, int natural) const {
    if (p.gap == nullptr && p.after != nullptr) return end;
    const int next = p.after != nullptr ? std::min(p.after->origin.x, line_.textRight) : line_.textRight;
    const int room = next - 2 * std::max(p.last->spaceWidthTwips, 1);
    const int wanted = std::min(start + natural + 1, room);
    if (p.gap != nullptr) p.gap->extraSpacing -= wanted - end;
    return wanted;
  }

  // Each run's spacing from its advance on the page: blanks take up the room to the next run.
  void SetRunSpacings(const Piece& p, int end, double* stretch) {
    for (PDFTextRun* t = p.first; t != nullptr; t = t->NextRun()) {
      const int to = t->NextRun() != nullptr ? std::min(t->NextRun()->origin.x, end) : end;
      const int A = to - t->origin.x;
      if (t->NextRun() != nullptr && GoesOnUnder(*t, *t->NextRun())) {
        t->extraSpacing = 0;
        continue;
      }
      if (t->extraSpacing < 0) {
        double width = 0;
        if (t->GetTextWidth(&width, nullptr)) *stretch = std::min(*stretch, width / 2 / std::abs(t->extraSpacing));
      }
      if (t->IsWhitespace(true)) {
        if (alignment_ == kJustified) {
          if (t == p.first && t->extraSpacing > 0) t->extraSpacing = 0;
        } else {
          MSWordCharFormat f;
          t->GetCharFormat(&f, line_.referenceBaseline);
          t->extraSpacing = A - f.spaceWidth;
        }
      } else if (t->extraSpacing != 0 && ((p.first->recognised && A / 4 >= t->extraSpacing) || rtl_)) {
        t->extraSpacing = 0;
      }
    }
  }

  // The scaling that makes the piece W wide, after its spacings took what they could. N and X are
  // its natural width and spacing as measured (a wide blank after the piece is not part of it).
  int FitWidth(const Piece& p, int W, int N, int X, double stretch) {
    int negative = 0;
    const int D = W - N - X;
    if (D >= -5 && D <= 0 && p.last->extraSpacing + D > 0 && (!rtl_ || p.first->IsWhitespace())) {
      p.last->extraSpacing += D;
    } else if (std::abs(int64_t{D}) * 100 / W < 3) {
      int amount = D;
      p.first->DistributeChainSpacing(&amount);
    }
    CancelNegativeSpacing(p);
    N = p.first->MeasureChainText(&X, &negative, document_, nullptr);
    if (N < 1) return 100;
    const int S = static_cast<int>((int64_t{W} - X) * 100 / N);
    if (X != 0) {
      const double J = static_cast<double>(W - N) / X;
      if (J >= 0.5 && J <= stretch) {
        ScaleSpacings(p, J);
        return 100;
      }
    }
    int remainder = W - static_cast<int>(std::ceil(static_cast<double>(N) * S / 100)) - X;
    p.first->DistributeChainSpacing(&remainder);
    if (!rtl_ || p.last->IsWhitespace()) p.last->extraSpacing += remainder;
    return S;
  }

  // Negative spacings are paid for by positive ones, and what was taken raises them toward 0.
  static void CancelNegativeSpacing(const Piece& p) {
    int negative = 0;
    for (PDFTextRun* r = p.first; r != nullptr; r = r->NextRun())
      if (r->extraSpacing < 0) negative += r->extraSpacing;
    if (negative == 0) return;
    int amount = negative;
    p.first->DistributeChainSpacing(&amount);
    int taken = amount - negative;
    p.first->DistributeChainSpacing(&taken);
  }

  static void ScaleSpacings(const Piece& p, double J) {
    double carried = 0;
    for (PDFTextRun* r = p.first; r != nullptr; r = r->NextRun()) {
      const double exact = r->extraSpacing * J + carried;
      r->extraSpacing = static_cast<int32_t>(std::lround(exact));
      carried = exact - r->extraSpacing;
    }
  }

  const FLOWING_LINE_DESC& line_;
  int alignment_;
  bool rtl_;
  DocumentContext* document_;
};

}  // namespace

void PDFObjectDomain::ComputeLineIndents(const PDFRect& rect) {
  Reference ref;
  bool lines = false;
  if (flowing_) {
    FitQuadToChildren(true);
    const int64_t slack = int64_t{rect.right} - GetRect().right;
    ref.extraRight = slack > 4 ? static_cast<int32_t>(slack - 5) : 0;
    CountStatistic(document_, slack > 4 ? kStatRightSlack : kStatNoRightSlack);
    ref.left = rect.left;
    ref.top = rect.top;
    lines = true;
  } else if (IsSingleColumn()) {
    MSWordTextBox box;
    GetTextBox(&box);
    ref.left = box.innerLeft + (hasFrame_ ? marginLeft_ : 0);
    ref.top = box.innerTop + (hasFrame_ ? marginTop_ : 0);
    lines = true;
  }
  for (int i = 0; i < GetChildCount(); ++i) {
    PDFObject* o = GetChild(i);
    if (o == nullptr || o->IsDeleted()) continue;
    if (o->GetType() == PDFOBJ_TABLE) {
      auto* table = static_cast<PDFTable*>(o);
      const int saved = table->GetCurrentCell();
      for (int c = 0; c < table->GetCellCount(); ++c) {
        CTableCell* cell = table->GetCellAt(c);
        if (cell == nullptr || table->SelectCell(cell->GetRow(), cell->GetIndexInRow()) < 0) continue;
        PDFObjectDomain* content = table->GetCellDomain();
        PDFRect inner;
        if (content == nullptr || !table->GetCellInnerRectWithSpan(&inner)) continue;
        content->SetFlowing(true);
        content->ComputeLineIndents(inner);
      }
      if (saved >= 0 && table->GetCellAt(saved) != nullptr)
        table->SelectCell(table->GetCellAt(saved)->GetRow(), table->GetCellAt(saved)->GetIndexInRow());
    } else if (o->GetType() == PDFOBJ_DOMAIN) {
      static_cast<PDFObjectDomain*>(o)->ComputeLineIndents(rect);
    }
  }
  if (!lines) return;
  bool firstLine = true;
  for (PDFObject* o : children_) {
    PDFTextRun* head = AsLiveChainHead(o);
    if (head == nullptr || head->IsOversized() || head->GetLineDesc() == nullptr) continue;
    FLOWING_LINE_DESC& d = *head->GetLineDesc();
    uint8_t dash = 0;
    if (head->IsLeader(&dash)) CountStatistic(document_, kStatLeaderLines);
    const bool rtl = head->CountChainRTLChars() > 0;
    if (rtl) CountStatistic(document_, kStatRTLLines);
    if (d.spaceAfter < 0) d.spaceAfter = 0;
    d.firstLineIndent = d.left - ref.left;
    d.rightIndent = ref.extraRight;
    if (firstLine) d.spaceBefore = std::max(0, d.top - ref.top);
    firstLine = false;
    if (head->orientation != 0) continue;
    const int alignment = alignment_ != -1 ? alignment_ : d.alignment;
    PieceFitter fitter(d, alignment, rtl, document_);
    for (const Piece& p : CutIntoPieces(head, rtl)) fitter.Fit(p);
  }
}
