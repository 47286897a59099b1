// The document record: its qpdf and its own warnings.
#include "internal/CosInternal.h"

#include <mutex>
#include <unordered_map>

namespace {
// Older warnings beyond this are only counted.
constexpr size_t kKeptWarnings = 1000;

// Objects know their qpdf document only; this finds the record around it.
struct Registry {
  std::mutex lock;
  std::unordered_map<const QPDF*, std::weak_ptr<CosDocRec>> docs;
};

Registry& Docs() {
  static Registry registry;
  return registry;
}

void Unregister(const QPDF* q) {
  if (q == nullptr) return;
  Registry& r = Docs();
  std::lock_guard<std::mutex> guard(r.lock);
  r.docs.erase(q);
}

}  // namespace

CosDocRec::CosDocRec() = default;
CosDocRec::~CosDocRec() { Unregister(qpdf.get()); }

void CosDocRec::SetQpdf(std::unique_ptr<QPDF> q) {
  Unregister(qpdf.get());
  qpdf = std::move(q);
  if (!qpdf) return;
  Registry& r = Docs();
  std::lock_guard<std::mutex> guard(r.lock);
  r.docs[qpdf.get()] = weak_from_this();
}

std::shared_ptr<CosDocRec> DocOfQpdf(QPDF* q) {
  Registry& r = Docs();
  std::lock_guard<std::mutex> guard(r.lock);
  auto it = r.docs.find(q);
  return it == r.docs.end() ? nullptr : it->second.lock();
}

QPDFObjectHandle CosDocRec::Salvaged(QPDFObjectHandle value) {
  if (!salvage || !qpdf || !value.isIndirect() || !value.isNull()) return value;
  const QPDFObjGen og = value.getObjGen();
  if (!salvageTried_.insert(og).second) return value;
  QPDFObjectHandle found;
  try {
    found = salvage(og);
  } catch (const std::exception&) {
    return value;
  }
  if (!found.isInitialized() || found.isNull()) return value;
  qpdf->replaceObject(og, found);
  return qpdf->getObject(og);
}

QPDFObjectHandle SalvagedValue(QPDFObjectHandle value) {
  if (!value.isIndirect() || !value.isNull()) return value;
  std::shared_ptr<CosDocRec> doc = DocOfQpdf(value.getOwningQPDF());
  return doc ? doc->Salvaged(value) : value;
}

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
