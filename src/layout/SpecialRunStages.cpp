// Stages for special runs: underscores that draw a line, oversized headings, protected runs whose
// text is decoded again, and images of table cells raised above the cell's text.
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "ChainHeads.h"
#include "DocumentContext.h"
#include "MSWordCharFormat.h"
#include "PDFFont.h"
#include "PDFObjectDomain.h"
#include "PDFShape.h"
#include "PDFTextRun.h"
#include "TextLayoutStatistics.h"

namespace {

constexpr int kMinUnderscoreRuns = 5;
constexpr int32_t kQuarterPointEMU = 3175;
constexpr size_t kMaxPieceText = 1023;

template <class F>
void ForEachSubDomain(std::vector<PDFObject*> children, F&& f) {
  for (PDFObject* o : children)
    if (IsLiveOfType(o, PDFOBJ_DOMAIN)) f(*static_cast<PDFObjectDomain*>(o));
}

// The number of runs of a chain made of single underscores only; 0 when any other run is in it.
int CountUnderscoreChain(const PDFTextRun* head) {
  int n = 0;
  for (const PDFTextRun* r = head; r != nullptr; r = r->NextRun()) {
    if (r->text != u"_") return 0;
    ++n;
  }
  return n;
}

PDFPathSegment PointSegment(int32_t kind, int32_t x, int32_t y, PDFShape* owner) {
  PDFPathSegment s;
  s.kind = kind;
  s.pointCount = 1;
  s.pagePoints[0] = {x, y};
  s.owner = owner;
  return s;
}

// A stroked quarter-point line a sixth of the font size under the baseline, in the run's colour.
PDFShape* NewUnderscoreLine(PDFTextRun* head) {
  int left = 0, top = 0, right = 0, bottom = 0;
  head->GetChainBounds(&left, &top, &right, &bottom, false);
  const int32_t y = head->origin.y + head->fontSizeTwips / 6;
  std::unique_ptr<PDFShape> shape(new (std::nothrow) PDFShape());
  if (shape == nullptr) return nullptr;
  shape->SetGenerated(true);
  if (!shape->ReserveSegments(2) || !shape->AddSegment(PointSegment(PDFSEG_MOVETO, head->origin.x, y, shape.get()), true) ||
      !shape->AddSegment(PointSegment(PDFSEG_LINETO, right, y, shape.get()), true))
    return nullptr;
  shape->SetPaintOp(PDFPAINT_STROKE);
  PDFGraphicState state;
  state.SetStrokeColor(head->textColor, 1);
  state.SetFillColor(-1, 0);
  state.SetMiterLimit(8 * fixedOne);
  state.MarkSet();
  shape->SetGraphicState(&state, fixedOne, fixedOne);
  shape->SetStrokeColor(head->textColor);
  shape->SetFillColor(-1);
  shape->SetLineWidth(kQuarterPointEMU);
  shape->SetOrderNumber(head->GetOrderNumber());
  PDFPoint* q = shape->Quad();
  q[0] = {head->origin.x, y};
  q[1] = {right, y};
  q[2] = {right, y};
  q[3] = {head->origin.x, y};
  shape->UpdateBounds();
  return shape.release();
}

bool SameCharFormat(const MSWordCharFormat& a, const MSWordCharFormat& b) {
  return a.size == b.size && std::strcmp(a.faceName, b.faceName) == 0 &&
         std::memcmp(a.panose, b.panose, sizeof a.panose) == 0 && a.family == b.family &&
         std::memcmp(&a.fontSignature, &b.fontSignature, sizeof a.fontSignature) == 0 && a.bold == b.bold &&
         a.italic == b.italic && a.underline == b.underline && a.strikeout == b.strikeout &&
         a.smallCaps == b.smallCaps && a.allCaps == b.allCaps && a.shadow == b.shadow && a.subscript == b.subscript &&
         a.superscript == b.superscript && a.shadowColor == b.shadowColor && a.shadowOffsetX == b.shadowOffsetX &&
         a.shadowOffsetY == b.shadowOffsetY && a.baselineShift == b.baselineShift &&
         a.trailingSpacing == b.trailingSpacing && a.horizontalScale == b.horizontalScale &&
         a.fixedPitch == b.fixedPitch && a.color == b.color && a.link == b.link && a.spaceWidth == b.spaceWidth;
}

// The run's format without what varies inside one heading; its character spacing goes to spacing.
MSWordCharFormat HeadingFormat(const PDFTextRun& run, int baseline, int32_t* spacing) {
  MSWordCharFormat f;
  run.GetCharFormat(&f, baseline);
  if (spacing != nullptr) *spacing = f.trailingSpacing;
  f.baselineShift = 0;
  f.trailingSpacing = 0;
  return f;
}

// Cuts an oversized chain where its format changes, and after a run followed by a gap wider than
// five font sizes; returns the cuts.
int CutOversizedChain(PDFTextRun* head) {
  int cuts = 0;
  MSWordCharFormat reference = HeadingFormat(*head, head->origin.y, nullptr);
  for (PDFTextRun* x = head->NextRun(); x != nullptr;) {
    PDFTextRun* next = x->NextRun();
    int32_t spacing = 0;
    const MSWordCharFormat f = HeadingFormat(*x, head->origin.y, &spacing);
    if (!SameCharFormat(f, reference)) {
      reference = f;
      x->UnlinkPrev();
      ++cuts;
    } else if (spacing > 5 * f.size && next != nullptr) {
      x->UnlinkNext();
      ++cuts;
    }
    x = next;
  }
  return cuts;
}

// Deletes the white space at both ends of a chain; the first run left heads it.
void TrimChainWhitespace(PDFTextRun* head) {
  PDFTextRun* r = head;
  while (r != nullptr && r->IsWhitespace()) {
    PDFTextRun* next = r->NextRun();
    r->MarkDeleted();
    r = next;
  }
  if (r == nullptr) return;
  PDFTextRun* tail = r;
  while (tail->NextRun() != nullptr) tail = tail->NextRun();
  while (tail != r && tail->IsWhitespace()) {
    PDFTextRun* prev = tail->PrevRun();
    tail->MarkDeleted();
    tail = prev;
  }
}

bool IsLoneSurrogate(const std::u16string& t) { return t.size() == 1 && t[0] >= 0xD800 && t[0] <= 0xDFFF; }

// Pieces of protected text are where an outside recogniser could look again; nothing does here.
void OnProtectedPiece(PDFTextRun* /*first*/, PDFTextRun* /*end*/, const std::u16string& /*text*/) {}

void ScanProtectedChain(PDFTextRun* head) {
  bool anyProtected = false;
  for (PDFTextRun* r = head; r != nullptr && !anyProtected; r = r->NextRun()) anyProtected = r->isProtected;
  if (!anyProtected) return;
  PDFTextRun* first = head;
  while (first != nullptr) {
    std::u16string text;
    bool pieceProtected = false;
    PDFTextRun* r = first;
    for (; r != nullptr && !(r != first && r->IsPunctuation()); r = r->NextRun()) {
      pieceProtected |= r->isProtected;
      text.append(r->text, 0, kMaxPieceText - std::min(kMaxPieceText, text.size()));
    }
    if (pieceProtected) OnProtectedPiece(first, r, text);
    first = r;
  }
}

}  // namespace

bool PDFObjectDomain::ConvertUnderscoreRunsToLines() {
  if (hasFrame_) return false;
  bool made = false;
  if (IsSingleColumn()) {
    PDFObjectDomain* root = root_ != nullptr ? root_ : this;
    // By index: the line may be added to this very domain when it is the root.
    const int count = GetChildCount();
    for (int i = 0; i < count; ++i) {
      PDFTextRun* head = AsLiveChainHead(GetChild(i));
      if (head == nullptr || head->orientation != 0 || head->IsOversized()) continue;
      if (CountUnderscoreChain(head) < kMinUnderscoreRuns) continue;
      PDFShape* line = NewUnderscoreLine(head);
      if (line == nullptr) continue;
      if (!root->AddChild(line)) {
        delete line;
        continue;
      }
      line->SetParent(root);
      CountStatistic(document_, kStatUnderscoreLines);
      for (PDFTextRun* r = head; r != nullptr;) {
        PDFTextRun* next = r->NextRun();
        r->MarkDeleted();
        r = next;
      }
      made = true;
    }
  }
  ForEachSubDomain(children_, [&](PDFObjectDomain& d) { made |= d.ConvertUnderscoreRunsToLines(); });
  if (made) Compact();
  return made;
}

int PDFObjectDomain::SplitOversizedRunChains() {
  int cuts = 0;
  ForEachSubDomain(children_, [&](PDFObjectDomain& d) { cuts += d.SplitOversizedRunChains(); });
  for (int i = 0; i < GetChildCount(); ++i) {
    PDFTextRun* head = AsLiveChainHead(GetChild(i));
    if (head != nullptr && head->IsOversized()) cuts += CutOversizedChain(head);
  }
  for (int i = 0; i < GetChildCount(); ++i) {
    PDFTextRun* head = AsLiveChainHead(GetChild(i));
    if (head != nullptr && head->IsOversized()) TrimChainWhitespace(head);
  }
  Compact();
  return cuts;
}

void PDFObjectDomain::ScanProtectedRunChains() {
  ForEachSubDomain(children_, [](PDFObjectDomain& d) { d.ScanProtectedRunChains(); });
  for (PDFObject* o : children_)
    if (PDFTextRun* head = AsLiveChainHead(o)) ScanProtectedChain(head);
}

void PDFObjectDomain::RedecodeProtectedRuns() {
  ForEachSubDomain(children_, [](PDFObjectDomain& d) { d.RedecodeProtectedRuns(); });
  for (PDFObject* o : children_) {
    PDFTextRun* r = AsLiveTextRun(o);
    if (r == nullptr || !r->isProtected || r->font == nullptr) continue;
    bool unreliable = true;
    std::u16string text = r->font->GetUnicode(r->glyphCode, &unreliable);
    if (text.empty()) continue;
    std::u16string normal = r->font->NormalizeText(text, nullptr);
    if (!normal.empty()) text = std::move(normal);
    if (IsLoneSurrogate(text)) {
      // Half a pair names no character: it keeps its place as a space.
      text = u" ";
      unreliable = true;
    }
    r->text = std::move(text);
    r->isProtected = unreliable;
  }
}

void PDFObjectDomain::RaiseImages() {
  for (PDFObject* o : children_) {
    if (!IsLiveOfType(o, PDFOBJ_IMAGE) || o->IsRaised()) continue;
    o->SetRaised(true);
    o->SetOrderNumber(o->GetOrderNumber() + 1000000);
    CountStatistic(document_, kStatImagesRaised);
  }
}
