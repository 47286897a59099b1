#pragma once
// Colour spaces made from PDF syntax: a one-page document whose resources name each space, opened
// through the PDF layer. Streams (ICC profiles, sampled and calculator functions) are added as
// objects first; the text refers to them as "{name}", and a stream to itself as "{self}".
#include <map>
#include <string>
#include <vector>

#include "../../pdflib/support/LayerFixtures.h"
#include "IccProfiles.h"
#include "PDEColorSpace.h"
#include "PDEObject.h"

namespace colour {

using Spaces = std::map<std::string, std::string>;

struct StreamSpec {
  std::string dictionary;  // PDF syntax of the stream dictionary
  std::string data;
};

inline std::string IccProfile(const std::string& kind) { return icc::Profile(kind); }

// Replaces every "{name}" in text by the object reference of that stream.
inline std::string Resolve(std::string text, const std::map<std::string, std::string>& refs) {
  for (const auto& [name, ref] : refs) {
    const std::string key = "{" + name + "}";
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key)) text.replace(at, key.size(), ref);
  }
  return text;
}

// One page, one content stream; its /ColorSpace resources are spaces (name -> PDF syntax).
class Document {
 public:
  explicit Document(const std::map<std::string, std::string>& spaces, const std::map<std::string, StreamSpec>& streams = {},
           const std::string& content = "", const std::string& extGStates = "<< >>") {
    layer::PageSpec page(content);
    page.edit = [&](QPDF& q, QPDFObjectHandle& pageDict) {
      std::map<std::string, std::string> refs;
      for (const auto& [name, spec] : streams) {
        QPDFObjectHandle s = QPDFObjectHandle::newStream(&q, spec.data);
        refs[name] = std::to_string(s.getObjectID()) + " 0 R";
        std::map<std::string, std::string> withSelf = refs;
        withSelf["self"] = refs[name];
        QPDFObjectHandle dict = s.getDict();
        QPDFObjectHandle given = QPDFObjectHandle::parse(&q, Resolve(spec.dictionary, withSelf));
        for (const auto& key : given.getKeys()) dict.replaceKey(key, given.getKey(key));
      }
      QPDFObjectHandle cs = QPDFObjectHandle::newDictionary();
      for (const auto& [name, text] : spaces) cs.replaceKey("/" + name, QPDFObjectHandle::parse(&q, Resolve(text, refs)));
      pageDict.getKey("/Resources").replaceKey("/ColorSpace", cs);
      pageDict.getKey("/Resources").replaceKey("/ExtGState", QPDFObjectHandle::parse(&q, extGStates));
    };
    layer::WritePages(dir_ / "colour.pdf", {page});
    doc_ = layer::OpenDoc(dir_ / "colour.pdf");
    page_ = PDDocAcquirePage(doc_, 0);
  }
  ~Document() {
    for (PDEColorSpace s : made_) PDERelease(s);
    PDPageRelease(page_);
    PDDocClose(doc_);
  }
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // The named space of the resources (kept until the document closes); null when the layer
  // refuses it.
  PDEColorSpace Space(const std::string& name) {
    PDEColorSpace space = nullptr;
    PDFLTry([&] {
      CosObj resources = PDPageGetCosResources(page_);
      space = PDEColorSpaceCreateFromCosObj(CosDictGetKeyString(CosDictGetKeyString(resources, "ColorSpace"), name.c_str()));
    });
    if (space != nullptr) made_.push_back(space);
    return space;
  }
  // A colour space given by name (DeviceRGB, ...).
  PDEColorSpace Device(const char* name) {
    PDEColorSpace space = PDEColorSpaceCreateFromName(ASAtomFromString(name));
    made_.push_back(space);
    return space;
  }
  PDPage page() const { return page_; }
  const fixtures::TempFolder& folder() const { return dir_; }

 private:
  fixtures::TempFolder dir_;
  PDDoc doc_ = nullptr;
  PDPage page_ = nullptr;
  std::vector<PDEColorSpace> made_;
};

}  // namespace colour
