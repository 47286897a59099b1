#pragma once
// A one-page document whose font /T3 is a Type 3 font of the given glyph procedures (glyph space in
// thousandths of an em), written with qpdf and opened through the PDF layer.
#include <string>
#include <utility>
#include <vector>

#include "../../pdflib/support/LayerFixtures.h"

namespace glyphtest {

using Procedures = std::vector<std::pair<std::string, std::string>>;  // name, content

class Type3Document {
 public:
  // Codes 97 on are encoded as the procedures in order, each `width` wide.
  explicit Type3Document(const Procedures& procedures, int width = 600) {
    layer::PageSpec page("BT /T3 10 Tf (a) Tj ET");
    page.edit = [&](QPDF& q, QPDFObjectHandle& pageDict) {
      QPDFObjectHandle procs = QPDFObjectHandle::newDictionary();
      std::string differences = "[97", widths = "[";
      for (const auto& [name, content] : procedures) {
        procs.replaceKey("/" + name, q.makeIndirectObject(QPDFObjectHandle::newStream(&q, content)));
        differences += " /" + name;
        widths += " " + std::to_string(width);
      }
      QPDFObjectHandle font = QPDFObjectHandle::parse(
          "<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FontBBox [0 0 1000 1000] /FirstChar 97"
          " /LastChar " + std::to_string(96 + procedures.size()) + " /Widths " + widths + "] /Encoding << /Differences " +
          differences + "] >> >>");
      font.replaceKey("/CharProcs", procs);
      QPDFObjectHandle resources = pageDict.getKey("/Resources");
      resources.replaceKey("/Font", QPDFObjectHandle::parse("<< /T3 null >>"));
      resources.getKey("/Font").replaceKey("/T3", q.makeIndirectObject(font));
    };
    layer::WritePages(dir_ / "type3.pdf", {page});
    doc_ = layer::OpenDoc(dir_ / "type3.pdf");
    page_ = PDDocAcquirePage(doc_, 0);
  }
  ~Type3Document() {
    PDPageRelease(page_);
    PDDocClose(doc_);
  }
  Type3Document(const Type3Document&) = delete;
  Type3Document& operator=(const Type3Document&) = delete;

  PDPage Page() const { return page_; }
  CosObj Resources() const { return PDPageGetCosResources(page_); }
  CosObj FontDictionary() const { return CosDictGetKeyString(CosDictGetKeyString(Resources(), "Font"), "T3"); }

 private:
  fixtures::TempFolder dir_;
  PDDoc doc_ = nullptr;
  PDPage page_ = nullptr;
};

}  // namespace glyphtest
