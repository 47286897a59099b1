#include "ContentCopy.h"

#include "PDEForm.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kSkewTolerance = 0.015;
constexpr double kAngleTolerance = 0.02;

enum class RunAngle { horizontal, rotated, skewed };

// The angle of a run's text direction under matrix, as the tests of rotated text read it.
RunAngle AngleOf(const ASFixedMatrix& text, const ASFixedMatrix* matrix) {
  ASFixedMatrix n;
  ASFixedMatrixConcat(&n, matrix, &text);
  const double a = FixedToDouble(n.a), b = FixedToDouble(n.b), c = FixedToDouble(n.c), d = FixedToDouble(n.d);
  // A degenerate matrix has no direction (and its angle would be NaN): not judged.
  if ((a == 0 && b == 0) || (c == 0 && d == 0)) return RunAngle::skewed;
  double u = std::atan(b / a);
  const double v = std::atan(-c / d);
  if (std::fabs(u - v) >= kSkewTolerance) return RunAngle::skewed;
  if (a < 0) u += std::numbers::pi;
  else if (u < 0) u += 2 * std::numbers::pi;
  if (std::fabs(u) > kAngleTolerance && std::fabs(2 * std::numbers::pi - u) > kAngleTolerance) return RunAngle::rotated;
  return RunAngle::horizontal;
}

// The matrix of a form's content: the form's /Matrix, then where the form is drawn, then matrix.
void FormContentMatrix(PDEForm form, const ASFixedMatrix* elementMatrix, ASFixedMatrix* out) {
  ASFixedMatrix own;
  if (PDFLTry([&] { PDEFormGetMatrix(form, &own); }) != kASErrNone) own = ASFixedMatrix();
  ASFixedMatrixConcat(out, elementMatrix, &own);
}

int32_t CountOf(PDEContent content) {
  int32_t n = 0;
  if (PDFLTry([&] { n = PDEContentGetNumElems(content); }) != kASErrNone) return 0;
  return n;
}

void AddCopy(PDEContent target, int32_t afterIndex, PDEElement element) {
  PDFLTry([&] { PDEContentAddElem(target, afterIndex, element); });
}

void CopyText(PDEContent target, int32_t afterIndex, PDEText text, const ASFixedMatrix* elementMatrix) {
  if (HasOnlyHorizontalText(text, elementMatrix)) return;
  PDEElement copy = nullptr;
  if (PDFLTry([&] { copy = PDEElementCopy(text, 0); }) != kASErrNone) return;
  RemoveHorizontalTextRuns(copy, elementMatrix);
  AddCopy(target, afterIndex, copy);
  PDERelease(copy);
}

void CopyForm(PDEContent target, int32_t afterIndex, PDEForm form, const ASFixedMatrix* elementMatrix, bool keepPaths,
              bool keepImages, bool keepText, bool keepRotatedText) {
  PDEForm clone = nullptr;
  if (PDFLTry([&] { clone = PDEFormCreateClone(form); }) != kASErrNone) return;
  if (!(keepPaths && keepImages && keepText)) {
    ASFixedMatrix contentMatrix;
    FormContentMatrix(clone, elementMatrix, &contentMatrix);
    PDEContent content = nullptr;
    if (PDFLTry([&] { content = PDEFormGetContent(clone); }) == kASErrNone) {
      RemoveContentByKind(content, &contentMatrix, !keepPaths, !keepImages, !keepText, keepRotatedText);
      PDERelease(content);
    }
  }
  AddCopy(target, afterIndex, clone);
  PDERelease(clone);
}

void CopyContainer(PDEContent target, int32_t afterIndex, PDEContainer container, const ASFixedMatrix* elementMatrix,
                   bool keepPaths, bool keepImages, bool keepText, bool keepRotatedText) {
  PDEContainer copy = nullptr;
  PDEContent content = nullptr;
  const ASErrorCode error = PDFLTry([&] {
    copy = PDEContainerCreate(PDEContainerGetMCTag(container), nullptr, false);
    content = PDEContentCreate();
  });
  if (error == kASErrNone) {
    CopyContentByKind(PDEContainerGetContent(container), content, elementMatrix, keepPaths, keepImages, keepText,
                      keepRotatedText);
    if (PDFLTry([&] { PDEContainerSetContent(copy, content); }) == kASErrNone) AddCopy(target, afterIndex, copy);
  }
  PDERelease(content);
  PDERelease(copy);
}

}  // namespace

void GetElementMatrix(PDEElement element, const ASFixedMatrix* matrix, ASFixedMatrix* out) {
  ASFixedMatrix own;
  if (PDFLTry([&] { PDEElementGetMatrix(element, &own); }) != kASErrNone ||
      (own.a == 0 && own.b == 0 && own.c == 0 && own.d == 0 && own.h == 0 && own.v == 0))
    own = ASFixedMatrix();
  ASFixedMatrixConcat(out, matrix, &own);
}

bool CopyContentByKind(PDEContent source, PDEContent target, const ASFixedMatrix* matrix, bool keepPaths,
                       bool keepImages, bool keepText, bool keepRotatedText) {
  if (source == nullptr || target == nullptr) return false;
  const int32_t count = CountOf(source);
  for (int32_t i = 0; i < count; ++i) {
    PDEElement element = nullptr;
    PDEType type = kPDEContent;
    if (PDFLTry([&] {
          element = PDEContentGetElem(source, i);
          type = PDEObjectGetType(element);
        }) != kASErrNone)
      continue;
    ASFixedMatrix me;
    GetElementMatrix(element, matrix, &me);
    switch (type) {
      case kPDEPath:
        if (keepPaths) AddCopy(target, i - 1, element);
        break;
      case kPDEImage:
        if (keepImages) AddCopy(target, i - 1, element);
        break;
      case kPDEText:
        if (keepText) AddCopy(target, i - 1, element);
        else if (keepRotatedText) CopyText(target, i - 1, element, &me);
        break;
      case kPDEForm: CopyForm(target, i - 1, element, &me, keepPaths, keepImages, keepText, keepRotatedText); break;
      case kPDEContainer:
        CopyContainer(target, i - 1, element, &me, keepPaths, keepImages, keepText, keepRotatedText);
        break;
      default: AddCopy(target, i - 1, element); break;
    }
  }
  return true;
}

bool RemoveContentByKind(PDEContent content, const ASFixedMatrix* matrix, bool dropPaths, bool dropImages,
                         bool dropText, bool keepRotatedText) {
  bool removed = false;
  int32_t count = CountOf(content);
  for (int32_t i = 0; i < count;) {
    PDEElement element = nullptr;
    PDEType type = kPDEContent;
    if (PDFLTry([&] {
          element = PDEContentGetElem(content, i);
          type = PDEObjectGetType(element);
        }) != kASErrNone) {
      ++i;
      continue;
    }
    ASFixedMatrix me;
    GetElementMatrix(element, matrix, &me);
    bool drop = false;
    switch (type) {
      case kPDEContent:
        removed |= RemoveContentByKind(element, &me, dropPaths, dropImages, dropText, keepRotatedText);
        break;
      case kPDEContainer:
      case kPDEGroup: {
        PDEContent inner = nullptr;
        if (PDFLTry([&] {
              inner = type == kPDEContainer ? PDEContainerGetContent(element) : PDEGroupGetContent(element);
            }) == kASErrNone)
          removed |= RemoveContentByKind(inner, &me, dropPaths, dropImages, dropText, keepRotatedText);
        break;
      }
      case kPDEForm: {
        ASFixedMatrix contentMatrix;
        FormContentMatrix(element, &me, &contentMatrix);
        PDEContent inner = nullptr;
        if (PDFLTry([&] { inner = PDEFormGetContent(element); }) == kASErrNone) {
          removed |= RemoveContentByKind(inner, &contentMatrix, dropPaths, dropImages, dropText, keepRotatedText);
          PDERelease(inner);
        }
        break;
      }
      case kPDEPath: drop = dropPaths; break;
      case kPDEImage: drop = dropImages; break;
      case kPDEText:
        if (dropText) {
          if (keepRotatedText && !HasOnlyHorizontalText(element, &me)) removed |= RemoveHorizontalTextRuns(element, &me);
          else drop = true;
        }
        break;
      default: break;
    }
    // A removal that fails keeps the element; the scan goes on with the next one either way.
    if (drop && PDFLTry([&] { PDEContentRemoveElem(content, i); }) == kASErrNone) {
      removed = true;
      --count;
      continue;
    }
    ++i;
  }
  return removed;
}

bool HasOnlyHorizontalText(PDEText text, const ASFixedMatrix* matrix) {
  bool horizontal = true;
  PDFLTry([&] {
    const int32_t runs = PDETextGetNumRuns(text);
    for (int32_t i = 0; i < runs && horizontal; ++i) {
      ASFixedMatrix t;
      PDETextGetTextMatrix(text, kPDETextRun, i, &t);
      if (AngleOf(t, matrix) == RunAngle::rotated) horizontal = false;
    }
  });
  return horizontal;
}

bool RemoveHorizontalTextRuns(PDEText text, const ASFixedMatrix* matrix) {
  int32_t runs = 0;
  if (PDFLTry([&] { runs = PDETextGetNumRuns(text); }) != kASErrNone) return false;
  bool removed = false;
  for (int32_t i = 0; i < runs;) {
    ASFixedMatrix t;
    if (PDFLTry([&] { PDETextGetTextMatrix(text, kPDETextRun, i, &t); }) != kASErrNone ||
        AngleOf(t, matrix) != RunAngle::horizontal) {
      ++i;
      continue;
    }
    if (PDFLTry([&] { PDETextRemove(text, kPDETextRun, i, 1); }) != kASErrNone) {
      ++i;
      continue;
    }
    removed = true;
    --runs;
  }
  return removed;
}
