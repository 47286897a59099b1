#pragma once
// The document's font programs, embedded or installed, each loaded once and shared by every font
// that uses it.
#include <memory>
#include <string>
#include <vector>

#include "PDFFontFile.h"
#include "PDFFontSource.h"

class DocumentContext;

class PDFFontFileCollection {
 public:
  PDFFontFileCollection() = default;
  PDFFontFileCollection(const PDFFontFileCollection&) = delete;
  PDFFontFileCollection& operator=(const PDFFontFileCollection&) = delete;
  virtual ~PDFFontFileCollection() { Clear(); }

  // The program of a stream: by the stream's object id, else by equal bytes, else loaded. Null
  // when the program cannot be loaded (nothing is kept then, so a later request tries again).
  PDFFontFile* FindOrCreateEmbedded(const FontProgramStream& stream, int32_t glyphFontKey, bool identify,
                                    int32_t nameSource, const std::string& key, DocumentContext* owner);
  PDFFontFile* FindOrCreateFromFile(const std::string& path, int32_t faceIndex);
  void Clear() { programs_.clear(); }
  void Trace() const {}
  void SetOwner(DocumentContext* owner) { owner_ = owner; }
  size_t GetCount() const { return programs_.size(); }

 private:
  std::vector<std::unique_ptr<PDFFontFile>> programs_;
  DocumentContext* owner_ = nullptr;
};
