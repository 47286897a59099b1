#pragma once
// The installed faces a document makes fonts of for text without fonts of its own (recognised
// characters). The list of faces is taken once; each face is embedded once per name, however
// often requests come back to it; a face whose file cannot be embedded leaves the list, so that
// it is never chosen again and the next best face serves.
#include <cstdint>
#include <string>
#include <vector>

#include "CosObj.h"
#include "SystemFonts.h"

class SystemFontSet {
 public:
  explicit SystemFontSet(std::vector<SystemFontEntry> entries) : entries_(std::move(entries)) {}

  // The font dictionary in doc for the request; the null object when no listed face can be
  // embedded. Always the same dictionary for the same request and document.
  CosObj FontFor(CosDoc doc, const LogicalFont& request);

 private:
  struct Answer {
    LogicalFont request;
    CosObj font;
  };
  struct Embedded {
    std::string path;
    int32_t faceIndex;
    std::string name;
    CosObj font;
  };
  CosObj Embed(CosDoc doc, const SystemFontEntry& entry, const std::string& name);

  std::vector<SystemFontEntry> entries_;
  CosDoc doc_ = nullptr;  // the document the fonts below belong to
  std::vector<Answer> answers_;
  std::vector<Embedded> embedded_;
};
