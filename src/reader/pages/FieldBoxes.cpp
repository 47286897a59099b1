// Boxes for fillable form fields (RTF and Word output): a frameless text box where the field is,
// holding the text its appearance drew, or an empty run carrying the field's font, size and colour
// (one per cell of a comb field).
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "DefaultAppearance.h"
#include "DocumentContext.h"
#include "FieldValues.h"
#include "PDFFunctionEval.h"
#include "PDFTextRun.h"
#include "PageGeometry.h"
#include "PageReader.h"
#include "ReaderStatistics.h"

namespace {

constexpr int32_t kFieldReadOnly = 0x1;
constexpr int32_t kFieldComb = 0x1000000;
// A comb field of more cells than this gets this many boxes.
constexpr int32_t kMaxCombCells = 256;
// Stands in for a size of 0, which in a PDF asks the viewer to fit the text to the field.
constexpr ASFixed kDefaultFieldSize = 10 * fixedOne;

int32_t IntegerOr(const CosObj& value, int32_t fallback) {
  return CosObjGetType(value) == CosInteger ? CosIntegerValue(value) : fallback;
}

// What the field's own or inherited entries say of its look. With cells 0 the field is undivided
// and still gets one box; quadding -1 means that no integer "Q" was found; da holds the defaults
// unless usableDA is set.
struct FieldLook {
  int32_t cells = 0;
  int32_t quadding = -1;
  bool usableDA = false;
  DefaultAppearance da;
};

// The upper bounds are exclusive: size 10 falls in the third bucket and 40 in the last.
int SizeStatistic(ASFixed size) {
  if (size == 0) return kStatFieldSize0;
  if (size < 10 * fixedOne) return kStatFieldSize0 + 1;
  if (size < 20 * fixedOne) return kStatFieldSize0 + 2;
  if (size < 40 * fixedOne) return kStatFieldSize0 + 3;
  return kStatFieldSize0 + 4;
}

// The frameless box of a field, framed on the page at rect.
std::unique_ptr<PDFObjectDomain> NewFieldBox(PDFObjectDomain* root, DocumentContext* context, const PDFRect& rect,
                                             int W, int H, double zoom) {
  auto box = std::make_unique<PDFObjectDomain>();
  box->SetFrame(false, -1, 0, false, -1, false, -1, 0, 0);
  box->SetDocument(context);
  box->SetRootDomain(root);
  box->SetPageFrame(rect, W, H, zoom);
  return box;
}

// The empty run that carries the field's look at x (page-matrix space), between top and bottom.
std::unique_ptr<PDFTextRun> NewPlaceholderRun(PDFFont* font, const DefaultAppearance& da, ASFixed x, ASFixed top,
                                              ASFixed bottom) {
  auto run = std::make_unique<PDFTextRun>();
  run->fontSize = da.size;
  run->fontWidth = da.size;
  run->horizontalScaling = 100 * fixedOne;
  run->orientation = 0;
  run->renderMode = 0;
  run->filled = 1;
  run->textColor = da.colour;
  run->SetFillColor(da.colour);
  run->font = font;
  run->textMatrix = ASFixedMatrix{fixedOne, 0, 0, fixedOne, x, top};
  run->origin = PDFPoint{x, top};
  ASFixed upper = top;
  ASFixed lower = bottom;
  double ascent = 0, descent = 0, gap = 0;
  // With metrics the run is centred in the field. For top 700, bottom 680, size 10, ascent 0.9 and
  // descent -0.2 the middle is 690 and the height 11, so the quad runs from 695.5 to 684.5 and the
  // origin lies at 686.5. Without metrics the quad spans the full height and the origin stays at
  // top.
  if (font->GetInstalledMetrics(&ascent, &descent, &gap)) {
    // Added in 64 bits, since two large fixed values could overflow 32.
    const int64_t mid = (int64_t{top} + bottom) / 2;
    const int64_t height = TruncateToInt32((ascent - descent) * da.size);
    upper = static_cast<ASFixed>(std::clamp<int64_t>(mid + height / 2, INT32_MIN, INT32_MAX));
    lower = static_cast<ASFixed>(std::clamp<int64_t>(mid - height / 2, INT32_MIN, INT32_MAX));
    run->origin.y = upper - TruncateToInt32(da.size * ascent);
  }
  // Both ends share x, so the quad has a height but no width.
  run->pdfQuad[0] = {x, upper};
  run->pdfQuad[1] = {x, upper};
  run->pdfQuad[2] = {x, lower};
  run->pdfQuad[3] = {x, lower};
  return run;
}

}  // namespace

// Gathers the field's look, then takes one of two ways: runs the appearance drew, the root
// domain's children from first up to but not including end, move into one box; otherwise new boxes
// with placeholder runs are appended to the root domain. M takes the field to page space, and
// twips takes that result on to the space of the box.
void PageReader::BuildFieldBox(CosObj A, const ASFixedMatrix* M, const ASFixedMatrix* twips, int W, int H, int first,
                               int end) {
  const PDFDocumentOutputType type = context_ != nullptr ? context_->Options().outputType : PDFOUT_NONE;
  if (type != PDFOUT_RTF && type != PDFOUT_DOC) return;
  ASFixed rect[4];
  if (!dictgetfixedarray(A, "Rect", rect, 4)) return;

  FieldLook look;
  const CosObj fieldType = GetInheritedValue(A, "FT", context_);
  if (CosObjGetType(fieldType) == CosName && std::string(ASAtomGetString(CosNameValue(fieldType))) == "Btn")
    look.cells = 1;
  const CosObj flags = GetInheritedValue(A, "Ff", context_);
  if (CosObjGetType(flags) == CosInteger) {
    // A read-only field cannot be filled in, so it gets no box and its drawn content stays as it
    // is.
    if ((CosIntegerValue(flags) & kFieldReadOnly) != 0) return;
    if ((CosIntegerValue(flags) & kFieldComb) != 0)
      look.cells = IntegerOr(GetInheritedValue(A, "MaxLen", context_), look.cells);
  }
  // A negative "MaxLen" becomes 0 and so ends as a single box.
  look.cells = std::clamp(look.cells, 0, kMaxCombCells);
  look.quadding = IntegerOr(GetInheritedValue(A, "Q", context_), -1);
  const CosObj daEntry = GetInheritedValue(A, "DA", context_);
  if (CosObjGetType(daEntry) == CosString) {
    const std::string da = CosStringValue(daEntry);
    if (!da.empty() && ParseDefaultAppearance(da, &look.da, transforms_, context_)) {
      look.usableDA = true;
      if (look.da.size == 0) look.da.size = kDefaultFieldSize;
    }
  }
  // A refused string may have left a font name or a size behind.
  if (!look.usableDA) look.da = DefaultAppearance();

  if (CosObjGetType(GetInheritedValue(A, "DS", context_)) == CosString) CountStatistic(context_, kStatFieldDS);
  if (CosObjGetType(GetInheritedValue(A, "RV", context_)) == CosString ||
      CosObjGetType(CosDictGetKeyString(A, "RV")) == CosStream)
    CountStatistic(context_, kStatFieldRV);
  if (CosObjGetType(CosDictGetKeyString(A, "AA")) == CosDict) CountStatistic(context_, kStatFieldAA);
  if (look.da.colour != -1 && look.da.colour != 0) CountStatistic(context_, kStatFieldColoured);
  CountStatistic(context_, SizeStatistic(look.da.size));

  ASFixedRect r;
  // A PDF "Rect" usually lists left, bottom, right, top, while ASFixedRect takes the top second.
  const ASFixedRect fieldRect{rect[0], rect[3], rect[2], rect[1]};
  ASFixedMatrixTransformRect(&r, M, &fieldRect);
  ASFixedRect t;
  ASFixedMatrixTransformRect(&t, twips, &r);
  const PDFRect box{FixedToTwips(t.left, pageZoom_), FixedToTwips(t.bottom, pageZoom_),
                    FixedToTwips(t.right, pageZoom_), FixedToTwips(t.top, pageZoom_)};
  const bool alignable = look.quadding >= 0 && look.quadding <= 2;

  // Text that the appearance drew goes into the box when it is all the appearance drew.
  if (first >= 0 && first < end) {
    // One missing, deleted or non-text child is enough to leave the drawn objects in the root
    // domain and go on to placeholders.
    bool onlyText = true;
    for (int i = first; i < end && onlyText; ++i) {
      PDFObject* o = rootDomain_.GetChild(i);
      onlyText = o != nullptr && !o->IsDeleted() && o->GetType() == PDFOBJ_TEXTRUN;
    }
    if (onlyText) {
      CountStatistic(context_, kStatFieldWrapped);
      std::unique_ptr<PDFObjectDomain> wrap = NewFieldBox(&rootDomain_, context_, box, W, H, pageZoom_);
      if (alignable) wrap->SetAlignment(look.quadding);
      // Room is reserved before the first run moves, so a shortage shows while the root domain
      // still holds them.
      if (!wrap->ReserveChildren(end - first)) throw std::bad_alloc();
      for (int i = first; i < end; ++i) {
        wrap->AddChild(rootDomain_.GetChild(i));
        // The old slot is emptied so that the run is not held by two domains.
        rootDomain_.SetChild(i, nullptr);
      }
      rootDomain_.Compact();
      if (!rootDomain_.AddChild(wrap.get())) throw std::bad_alloc();
      // Released only after the root domain took the box; until then a throw still frees it.
      wrap.release();
      CountStatistic(context_, kStatFieldBox);
      return;
    }
  } else {
    CountStatistic(context_, kStatFieldNoAppearanceRange);
  }

  const int cells = std::max(look.cells, 1);
  const double boxWidth = static_cast<double>(box.right) - box.left;
  const double pageWidth = static_cast<double>(r.right) - r.left;
  for (int i = 0; i < cells; ++i) {
    // Both edges are computed from the full width, so neighbours meet and rounding does not add
    // up: a width of 100 in 3 cells gives the edges 0, 33, 66 and 100.
    const PDFRect cell{box.left + TruncateToInt32(boxWidth * i / cells), box.top,
                       box.left + TruncateToInt32(boxWidth * (i + 1) / cells), box.bottom};
    const ASFixed x = r.left + TruncateToInt32(pageWidth * i / cells);
    std::unique_ptr<PDFObjectDomain> field = NewFieldBox(&rootDomain_, context_, cell, W, H, pageZoom_);
    // Comb cells and buttons are centred whatever "Q" says.
    if (look.cells >= 1) {
      field->SetAlignment(1);
    } else if (alignable) {
      field->SetAlignment(look.quadding);
    }
    if (look.usableDA) {
      PDFFont* font = fonts_.FindByName(look.da.fontName);
      if (font == nullptr) {
        // The box is still added below, only without a run.
        CountStatistic(context_, kStatFieldFontMissing);
      } else {
        std::unique_ptr<PDFTextRun> run = NewPlaceholderRun(font, look.da, x, r.top, r.bottom);
        if (!field->AddChild(run.get())) throw std::bad_alloc();
        run.release();
      }
    }
    if (!rootDomain_.AddChild(field.get())) throw std::bad_alloc();
    field.release();
    CountStatistic(context_, kStatFieldPlaceholder);
  }
}
