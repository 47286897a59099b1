// The document record: its qpdf and its own warnings.
#include "internal/CosInternal.h"

namespace {
// Older warnings beyond this are only counted.
constexpr size_t kKeptWarnings = 1000;
}  // namespace

CosDocRec::CosDocRec() = default;
CosDocRec::~CosDocRec() = default;

QPDF& CosDocRec::Q() {
  if (!qpdf) ASRaise(kPDErrNeedPassword);
  return *qpdf;
}

void CosDocRec::AddWarning(std::string text) {
  ++warningCount_;
  if (warnings_.size() < kKeptWarnings) warnings_.push_back(std::move(text));
}

void CosDocRec::CollectQpdfWarnings() {
  if (!qpdf) return;
  for (const QPDFExc& w : qpdf->getWarnings()) AddWarning(w.what());
}

std::vector<std::string> CosDocRec::TakeWarnings() {
  CollectQpdfWarnings();
  std::vector<std::string> out;
  out.swap(warnings_);
  return out;
}

CosObj CosDocGetRoot(CosDoc doc) {
  return PDFLGuard([&] {
    if (doc == nullptr) ASRaise(kASErrBadParm, "null document");
    return CosWrap(doc->Q().getRoot());
  });
}
