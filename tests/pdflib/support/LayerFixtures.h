#pragma once
// Documents for the layer's own tests: built in code with qpdf (a page per content stream, objects
// given as PDF syntax), saved, and opened again through the layer as a user would.
#include "PDDoc.h"

#include "../../support/PdfFixtures.h"

#include <zlib.h>

#include <functional>
#include <string>
#include <vector>

namespace layer {

// One page: its content stream and its /Resources in PDF syntax (objects may be added first with
// the callback, which receives the document and the page dictionary).
struct PageSpec {
  PageSpec() = default;
  PageSpec(std::string c, std::string r = "<< >>") : content(std::move(c)), resources(std::move(r)) {}
  std::string content;
  std::string resources = "<< >>";
  std::string mediaBox = "[0 0 612 792]";
  std::function<void(QPDF&, QPDFObjectHandle&)> edit;
};

inline void WritePages(const std::string& path, const std::vector<PageSpec>& pages,
                       const std::function<void(QPDF&)>& editDocument = {}) {
  QPDF q;
  q.emptyPDF();
  for (const PageSpec& spec : pages) {
    QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page >>");
    page.replaceKey("/MediaBox", QPDFObjectHandle::parse(spec.mediaBox));
    page.replaceKey("/Resources", QPDFObjectHandle::parse(&q, spec.resources));
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&q, spec.content));
    page = q.makeIndirectObject(page);
    if (spec.edit) spec.edit(q, page);
    QPDFPageDocumentHelper(q).addPage(page, false);
  }
  if (editDocument) editDocument(q);
  QPDFWriter w(q, path.c_str());
  w.setStaticID(true);
  w.setCompressStreams(false);
  w.write();
}

// Flate-compressed bytes, for streams a test writes already encoded.
inline std::string Deflate(const std::string& data) {
  uLongf size = compressBound(data.size());
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()), data.size(), 9);
  out.resize(size);
  return out;
}

inline PDDoc OpenDoc(const std::string& path) {
  PDDoc doc = nullptr;
  ASPathNameHolder name(std::u16string(path.begin(), path.end()).c_str());
  doc = PDDocOpenEx(name.get(), ASGetDefaultFileSys(), nullptr, nullptr, true);
  return doc;
}

// Closes the document when the test ends, also on a failed assertion.
class DocHolder {
 public:
  explicit DocHolder(PDDoc doc) : doc_(doc) {}
  ~DocHolder() {
    if (doc_) PDDocClose(doc_);
  }
  DocHolder(const DocHolder&) = delete;
  DocHolder& operator=(const DocHolder&) = delete;
  PDDoc get() const { return doc_; }

 private:
  PDDoc doc_;
};

}  // namespace layer
