// What a page carries beside its content: the fonts of the interactive form and the page
// resources, link rectangles with their targets, and the normal appearance of every visible
// annotation, read like a form.
#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "DocumentContext.h"
#include "FieldValues.h"
#include "LinkTargets.h"
#include "PDFFontDictionary.h"
#include "PDFFunctionEval.h"
#include "PDFGraphicState.h"
#include "PageReader.h"
#include "ReaderStatistics.h"

namespace {

constexpr int32_t kFieldReadOnly = 0x1;
constexpr int32_t kFieldRadio = 0x8000;
constexpr int32_t kFieldPushButton = 0x10000;
constexpr int32_t kAnnotInvisible = 0x1;
constexpr int32_t kAnnotHidden = 0x2;
constexpr int32_t kAnnotNoView = 0x20;

std::string NameOf(const CosObj& obj) {
  return CosObjGetType(obj) == CosName ? ASAtomGetString(CosNameValue(obj)) : std::string();
}

struct FontEnumeration {
  PageReader* reader;
  PDFFontCollection* fonts;
  DocumentContext* context;
};

// Each font of a resource "Font" dictionary, registered under its resource name.
bool enumformfontproc(CosObj key, CosObj value, void* clientData) {
  auto* e = static_cast<FontEnumeration*>(clientData);
  if (CosObjGetType(key) != CosName || CosObjGetType(value) != CosDict) return true;
  e->fonts->AddNamedFont(ASAtomGetString(CosNameValue(key)), std::make_shared<PDFFontDictionary>(value), e->context);
  return true;
}

// The rectangle r (left, top, right, bottom with top the larger y) of page-matrix space in twips,
// y growing downward: {left, top, right, bottom} with top the smaller y.
PDFRect TwipsRect(const ASFixedMatrix* M, const ASFixedMatrix* twips, const ASFixedRect& r, double zoom) {
  ASFixedRect page;
  ASFixedRect t;
  ASFixedMatrixTransformRect(&page, M, &r);
  ASFixedMatrixTransformRect(&t, twips, &page);
  return PDFRect{FixedToTwips(t.left, zoom), FixedToTwips(t.bottom, zoom), FixedToTwips(t.right, zoom),
                 FixedToTwips(t.top, zoom)};
}

ASFixed Difference(ASFixed a, ASFixed b) {
  return static_cast<ASFixed>(std::clamp<int64_t>(int64_t{a} - b, INT32_MIN, INT32_MAX));
}

bool SameMatrix(const ASFixedMatrix& x, const ASFixedMatrix& y) {
  return x.a == y.a && x.b == y.b && x.c == y.c && x.d == y.d && x.h == y.h && x.v == y.v;
}

}  // namespace

bool PageReader::ReadFormFields(PDPage page) {
  CosObj acroForm;
  PDFLTry([&] { acroForm = CosDictGetKeyString(CosDocGetRoot(PDDocGetCosDoc(doc_)), "AcroForm"); });
  if (CosObjGetType(acroForm) != CosDict) return false;
  if (CosObjGetType(CosDictGetKeyString(acroForm, "XFA")) == CosArray) CountStatistic(context_, kStatXfaForm);
  AddResourceFonts(acroForm);
  AddResourceFonts(PDPageGetCosObj(page));
  return true;
}

void PageReader::AddResourceFonts(CosObj dict) {
  if (CosObjGetType(dict) != CosDict && CosObjGetType(dict) != CosStream) return;
  CosObj resources = CosDictGetKeyString(dict, "Resources");
  if (CosObjGetType(resources) != CosDict) resources = CosDictGetKeyString(dict, "DR");
  if (CosObjGetType(resources) != CosDict) return;
  const CosObj fonts = CosDictGetKeyString(resources, "Font");
  if (CosObjGetType(fonts) != CosDict) return;
  // Annotations of a page mostly share the form's resources: each font dictionary is enumerated
  // once per page.
  const int32_t id = CosObjGetID(fonts);
  if (id != 0 && !enumeratedFontDicts_.insert(id).second) return;
  FontEnumeration e{this, &fonts_, context_};
  CosObjEnum(fonts, enumformfontproc, &e);
}

void PageReader::ReadAnnotations(PDPage page, const ASFixedMatrix* M, const ASFixedMatrix* twips, int W, int H) {
  const int32_t count = PDPageGetNumAnnots(page);
  for (int32_t i = 0; i < count; ++i) ReadAnnotation(page, i, M, twips, W, H);
}

void PageReader::ReadAnnotation(PDPage page, int32_t index, const ASFixedMatrix* M, const ASFixedMatrix* twips, int W,
                                int H) {
  const PDAnnot annot = PDPageGetAnnot(page, index);
  const CosObj A = PDAnnotGetCosObj(annot);
  std::string subtype;
  PDFLTry([&] { subtype = ASAtomGetString(PDAnnotGetSubtype(annot)); });
  AddResourceFonts(A);

  std::string target;
  if (subtype == "Link") {
    CountStatistic(context_, kStatAnnotLink);
    const PDFDocumentOutputType type = context_ != nullptr ? context_->Options().outputType : PDFOUT_NONE;
    target = FilterLinkTarget(GetLinkTarget(doc_, A, context_), type, context_);
  } else {
    CountStatistic(context_, subtype == "Widget" ? kStatAnnotWidget : subtype == "Popup" ? kStatAnnotPopup
                                                                                          : kStatAnnotOther);
  }
  if (CosObjGetType(A) != CosDict) {
    CountStatistic(context_, kStatAnnotNotDictionary);
    return;
  }

  const CosObj flagsEntry = GetInheritedValue(A, "Ff", context_);
  const int32_t fieldFlags = CosObjGetType(flagsEntry) == CosInteger ? CosIntegerValue(flagsEntry) : 0;
  bool textLike = false;
  const std::string fieldType = NameOf(GetInheritedValue(A, "FT", context_));
  if (fieldType == "Btn") {
    CountStatistic(context_, kStatFieldButton);
    textLike = (fieldFlags & kFieldPushButton) == 0;
    if ((fieldFlags & (kFieldPushButton | kFieldRadio)) == 0) CountStatistic(context_, kStatFieldCheckBox);
  } else if (fieldType == "Tx") {
    textLike = true;
    CountStatistic(context_, kStatFieldText);
  } else if (fieldType == "Ch") {
    CountStatistic(context_, kStatFieldChoice);
  } else if (fieldType == "Sig") {
    CountStatistic(context_, kStatFieldSignature);
  } else if (!fieldType.empty()) {
    CountStatistic(context_, kStatFieldOtherType);
  }
  if ((fieldFlags & kFieldReadOnly) != 0) {
    CountStatistic(context_, kStatFieldReadOnly);
    textLike = false;
  }
  const CosObj quadding = GetInheritedValue(A, "Q", context_);
  if (CosObjGetType(quadding) == CosInteger && CosIntegerValue(quadding) >= 0 && CosIntegerValue(quadding) <= 2)
    CountStatistic(context_, kStatQuadding0 + CosIntegerValue(quadding));

  const CosObj flags = CosDictGetKeyString(A, "F");
  if (CosObjGetType(flags) == CosInteger) {
    const int32_t f = CosIntegerValue(flags);
    const int hidden = (f & kAnnotInvisible) != 0 ? kStatAnnotInvisible
                       : (f & kAnnotHidden) != 0  ? kStatAnnotHidden
                       : (f & kAnnotNoView) != 0  ? kStatAnnotNoView
                                                  : -1;
    if (hidden != -1) {
      CountStatistic(context_, hidden);
      return;
    }
  }
  if (subtype == "Popup") {
    const CosObj open = CosDictGetKeyString(A, "Open");
    if (CosObjGetType(open) == CosBoolean && !CosBooleanValue(open)) {
      CountStatistic(context_, kStatPopupClosed);
      return;
    }
  }
  ASFixed rect[4];
  if (!dictgetfixedarray(A, "Rect", rect, 4)) {
    CountStatistic(context_, kStatAnnotRectUnreadable);
    return;
  }
  if (!target.empty()) {
    target = FinishLinkTarget(std::move(target), context_);
    const PDFRect r = TwipsRect(M, twips, ASFixedRect{rect[0], rect[3], rect[2], rect[1]}, pageZoom_);
    tLink link{r.left, r.top, r.right, r.bottom, target.data()};
    if (!rootDomain_.AddLink(link)) throw std::bad_alloc();
  }
  if (!ReadAppearance(A, textLike, M, twips, W, H) && textLike) BuildFieldBox(A, M, twips, W, H, -1, -1);
}

bool PageReader::ReadAppearance(CosObj A, bool textLike, const ASFixedMatrix* M, const ASFixedMatrix* twips, int W,
                                int H) {
  auto fail = [&](int statistic) {
    CountStatistic(context_, statistic);
    return false;
  };
  const CosObj ap = CosDictGetKeyString(A, "AP");
  if (CosObjGetType(ap) != CosDict) return fail(kStatAppearanceNotDictionary);
  CosObj normal = CosDictGetKeyString(ap, "N");
  if (CosObjGetType(normal) == CosNull) return fail(kStatAppearanceNoNormal);
  if (CosObjGetType(normal) == CosDict) {
    const CosObj state = CosDictGetKeyString(A, "AS");
    if (CosObjGetType(state) != CosName) return fail(kStatAppearanceStateNotName);
    CountStatistic(context_, kStatAppearanceState);
    if (textLike && NameOf(state) != "Off") CountStatistic(context_, kStatAppearanceFieldNotOff);
    normal = CosDictGet(normal, CosNameValue(state));
    if (CosObjGetType(normal) != CosStream) CountStatistic(context_, kStatAppearanceStateNotStream);
  }
  if (CosObjGetType(normal) != CosStream) return fail(kStatAppearanceNotStream);
  ASFixed bbox[4];
  if (!dictgetfixedarray(normal, "BBox", bbox, 4)) return fail(kStatAppearanceNoBBox);
  // Many form producers leave the fonts of a field's appearance to the form's default resources:
  // names the appearance does not define are looked up there, as viewers do.
  CosObj resources = CosDictGetKeyString(normal, "Resources");
  CosObj formResources;
  PDFLTry([&] {
    formResources =
        CosDictGetKeyString(CosDictGetKeyString(CosDocGetRoot(PDDocGetCosDoc(doc_)), "AcroForm"), "DR");
  });
  if (CosObjGetType(resources) == CosNull) {
    if (CosObjGetType(formResources) != CosDict) return fail(kStatAppearanceNoResources);
    CountStatistic(context_, kStatAppearanceNoResources);
  }
  if (CosObjGetType(formResources) == CosDict) resources = formResources;

  // The box of the appearance (after its own matrix) fitted into the annotation's rectangle.
  ASFixed rect[4];
  dictgetfixedarray(A, "Rect", rect, 4);
  ASFixedMatrix fm;
  ASFixed v[6];
  if (CosObjGetType(CosDictGetKeyString(normal, "Matrix")) != CosNull) {
    if (dictgetfixedarray(normal, "Matrix", v, 6)) {
      fm = ASFixedMatrix{v[0], v[1], v[2], v[3], v[4], v[5]};
    } else {
      CountStatistic(context_, kStatAppearanceMatrixUnreadable);
    }
  }
  ASFixedRect b;
  const ASFixedRect boxRect{bbox[0], bbox[3], bbox[2], bbox[1]};
  ASFixedMatrixTransformRect(&b, &fm, &boxRect);
  if (b.right == b.left || b.top == b.bottom) return fail(kStatAppearanceNoBBox);  // nothing to fit
  const ASFixedMatrix am{ASFixedDiv(Difference(rect[2], rect[0]), Difference(b.right, b.left)), 0, 0,
                         ASFixedDiv(Difference(rect[3], rect[1]), Difference(b.top, b.bottom)),
                         Difference(rect[0], b.left), Difference(rect[1], b.bottom)};
  ASFixedMatrix fa, af;
  ASFixedMatrixConcat(&fa, &fm, &am);
  ASFixedMatrixConcat(&af, &am, &fm);
  if (!SameMatrix(fa, af)) CountStatistic(context_, kStatAppearanceMatrixNotCommuting);
  ASFixedMatrix contentMatrix;
  ASFixedMatrixConcat(&contentMatrix, M, &am);

  PDEForm form = nullptr;
  PDFLTry([&] { form = PDEFormCreateFromCosObj(normal, resources, M); });
  if (form == nullptr) return fail(kStatAppearanceNoForm);
  std::unique_ptr<PDEObjectRec, void (*)(PDEObject)> held(form, [](PDEObject o) { PDFLTry([&] { PDERelease(o); }); });
  PDFGraphicState gs;
  const int first = rootDomain_.GetChildCount();
  ReadForm(form, &contentMatrix, &gs, fixedOne, fixedOne, nullptr, true);
  if (textLike) BuildFieldBox(A, M, twips, W, H, first, rootDomain_.GetChildCount());
  return true;
}
