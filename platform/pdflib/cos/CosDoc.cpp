// The document record: its qpdf and its own warnings.
#include "internal/CosInternal.h"

#include <cstdio>
#include <mutex>
#include <set>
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
  Told(og);
  QPDFObjectHandle type = found.isDictionary() ? found.getKey("/Type") : QPDFObjectHandle::newNull();
  const std::string kind = type.isName() ? type.getName() : "";
  AddWarning(std::string("the file is damaged: ") +
             (kind == "/Font"             ? "the description of a font"
              : kind == "/FontDescriptor" ? "the description of a font program"
              : kind == "/Page"           ? "the description of a page"
                                          : "a part of it") +
             " was read as far as the damage allowed");
  // A stream is an object of its own already: it trades places with the unreadable one.
  if (found.isIndirect())
    qpdf->swapObjects(og, found.getObjGen());
  else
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
  // The same thing said again (a page read twice, a font met on every page) says nothing new.
  if (said_.size() < kKeptWarnings && !said_.insert(text).second) return;
  ++warningCount_;
  if (warnings_.size() < kKeptWarnings) warnings_.push_back(std::move(text));
}

namespace {

// The object qpdf's warning names ("object 12 0"); none (0 0) for other places.
QPDFObjGen ObjectOf(const std::string& where) {
  int number = 0, generation = 0;
  if (std::sscanf(where.c_str(), "object %d %d", &number, &generation) != 2) return QPDFObjGen();
  return QPDFObjGen(number, generation);
}

}  // namespace

void CosDocRec::CollectQpdfWarnings() {
  if (!qpdf) return;
  // qpdf's own words name objects by number and its own ways; the log says what they mean, once.
  bool rebuilt = false;
  std::set<std::string> parts;
  int64_t others = 0;
  for (const QPDFExc& w : qpdf->getWarnings()) {
    const std::string& detail = w.getMessageDetail();
    const std::string& where = w.getObject();
    if (detail.find("reconstruct") != std::string::npos || detail.find("startxref") != std::string::npos ||
        where.find("xref") != std::string::npos)
      rebuilt = true;
    else if (!where.empty() && !told_.count(ObjectOf(where)))
      parts.insert(where);
    else if (!where.empty())
      continue;
    else
      ++others;
  }
  if (rebuilt && !toldRebuilt_) {
    toldRebuilt_ = true;
    AddWarning("the file is damaged: where its parts are was found again by reading the whole file");
  }
  if (!parts.empty())
    AddWarning("the file is damaged: " +
               (parts.size() == 1 ? std::string("a part of it was") : std::to_string(parts.size()) + " parts of it were") +
               " read as far as the damage allowed");
  if (others > 0)
    AddWarning("the file is damaged: " + (others == 1 ? std::string("a fault") : std::to_string(others) + " faults") +
               " in it mended while reading it");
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
