#pragma once
// The document's fonts: one PDFFont per font dictionary met so far, and the fonts the interactive
// form's resources name.
#include <memory>
#include <string>
#include <vector>

#include "CosObj.h"
#include "PDFFont.h"
#include "PDFFontSource.h"

class DocumentContext;
class PDFFontFileCollection;

class PDFFontCollection {
 public:
  PDFFontCollection() = default;
  PDFFontCollection(const PDFFontCollection&) = delete;
  PDFFontCollection& operator=(const PDFFontCollection&) = delete;
  virtual ~PDFFontCollection() { Clear(); }

  // The font of a dictionary, loaded when new; null when it cannot be loaded (nothing is kept).
  PDFFont* FindOrCreate(const PDFFontSource& dict, DocumentContext* owner);
  PDFFont* Find(const PDFFontSource& dict) const;
  PDFFont* Create(const PDFFontSource& dict, DocumentContext* owner);
  // The same for a font dictionary of the document.
  PDFFont* FindOrCreate(CosObj dict, DocumentContext* owner);
  // A font of its own for this dictionary, even where another of the same name is known.
  PDFFont* Create(CosObj dict, DocumentContext* owner);
  PDFFont* Find(CosObj dict) const;
  // Remembers a resource name for a dictionary and loads its font.
  void AddNamedFont(const std::string& name, std::shared_ptr<const PDFFontSource> dict, DocumentContext* owner);
  // The font of a remembered resource name; never loads one.
  PDFFont* FindByName(const std::string& name) const;
  int32_t GetCount() const { return static_cast<int32_t>(fonts_.size()); }
  PDFFont* GetFontAt(int32_t index) const;
  void Clear();
  void ClearNames() { names_.clear(); }
  void TraceFonts() const;
  void SetFontFileCollection(PDFFontFileCollection* files) { fontFiles_ = files; }
  // The page whose resources fonts loaded from now on may use; the caller holds it until it sets
  // another or none.
  void SetPage(void* page) { page_ = page; }

 private:
  struct Entry {
    std::unique_ptr<PDFFont> font;
    int32_t objectId;
  };
  struct NamedFont {
    std::string name;
    std::shared_ptr<const PDFFontSource> dict;
  };
  std::vector<Entry> fonts_;
  std::vector<NamedFont> names_;
  PDFFontFileCollection* fontFiles_ = nullptr;
  void* page_ = nullptr;
};
