#pragma once
// Pages made in code for the reader's tests: content streams with image XObjects given as a
// dictionary and their raw sample bytes, opened through the PDF layer.
#include <string>
#include <vector>

#include "../../pdflib/pde/PdeFixtures.h"

namespace reader {

struct ImageXObject {
  ImageXObject(std::string n, std::string d, std::string bytes, std::string smDict = {}, std::string smData = {},
               std::string mDict = {}, std::string mData = {})
      : name(std::move(n)), dictionary(std::move(d)), data(std::move(bytes)), softMaskDictionary(std::move(smDict)),
        softMaskData(std::move(smData)), maskDictionary(std::move(mDict)), maskData(std::move(mData)) {}
  std::string name;        // resource name without the slash
  std::string dictionary;  // "<< /Width ... >>", without /Type, /Subtype and /Length
  std::string data;        // the samples as stored (no filter unless the dictionary names one)
  std::string softMaskDictionary;  // optional SMask image
  std::string softMaskData;
  std::string maskDictionary;  // optional explicit /Mask image
  std::string maskData;
};

inline QPDFObjectHandle ImageStream(QPDF& q, const std::string& dictionary, const std::string& data) {
  QPDFObjectHandle stream = QPDFObjectHandle::newStream(&q, data);
  QPDFObjectHandle dict = QPDFObjectHandle::parse(dictionary);
  for (const std::string& key : dict.getKeys()) stream.getDict().replaceKey(key, dict.getKey(key));
  stream.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
  stream.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
  return stream;
}

// A page drawing content with the given image XObjects in its resources.
inline layer::PageSpec ImagePage(const std::string& content, const std::vector<ImageXObject>& images) {
  layer::PageSpec spec(content);
  spec.edit = [images](QPDF& q, QPDFObjectHandle& page) {
    QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
    for (const ImageXObject& image : images) {
      QPDFObjectHandle stream = ImageStream(q, image.dictionary, image.data);
      if (!image.softMaskDictionary.empty())
        stream.getDict().replaceKey("/SMask", ImageStream(q, image.softMaskDictionary, image.softMaskData));
      if (!image.maskDictionary.empty())
        stream.getDict().replaceKey("/Mask", ImageStream(q, image.maskDictionary, image.maskData));
      xobjects.replaceKey("/" + image.name, stream);
    }
    page.getKey("/Resources").replaceKey("/XObject", xobjects);
  };
  return spec;
}

// Every element of a type in the content, forms and containers entered, in drawing order.
inline void CollectElements(PDEContent content, PDEType type, std::vector<PDEElement>* out) {
  for (int32_t i = 0; i < PDEContentGetNumElems(content); ++i) {
    PDEElement e = PDEContentGetElem(content, i);
    if (PDEObjectGetType(e) == type) out->push_back(e);
    if (PDEObjectGetType(e) == kPDEContainer) CollectElements(PDEContainerGetContent(e), type, out);
  }
}

}  // namespace reader
