// Finding, loading and naming the fonts of a document.
#include "PDFFontCollection.h"

#include "PDFFontDictionary.h"

// Owns the loaded fonts of a document and finds them again by dictionary, so that FindOrCreate
// loads a font once and later calls share it. Named fonts keep only their dictionary, and a
// look-up by name goes through Find.
PDFFont* PDFFontCollection::Find(const PDFFontSource& dict) const {
  const int32_t id = dict.ObjectId();
  const std::string base = id == -1 ? dict.BaseName() : std::string();
  for (const Entry& e : fonts_)
    if (e.objectId == id && e.font->MatchesFontDict(id, base)) return e.font.get();
  return nullptr;
}

PDFFont* PDFFontCollection::FindOrCreate(const PDFFontSource& dict, DocumentContext* owner) {
  if (PDFFont* known = Find(dict)) return known;
  return Create(dict, owner);
}

// Does not look for an existing entry; FindOrCreate does that first. A font that fails to load is
// not remembered, so the next request tries again.
PDFFont* PDFFontCollection::Create(const PDFFontSource& dict, DocumentContext* owner) {
  auto font = std::make_unique<PDFFont>(owner);
  font->SetPage(page_);
  font->SetFontFileCollection(fontFiles_);
  const bool loaded = font->Load(dict);
  font->SetPage(nullptr);  // lent for the loading only
  if (!loaded) return nullptr;
  // Read before the move below, which leaves font empty.
  const int32_t id = font->GetObjectId();
  fonts_.push_back({std::move(font), id});
  // The pointer stays good while the list grows, since entries only point to their fonts.
  return fonts_.back().font.get();
}

PDFFont* PDFFontCollection::FindOrCreate(CosObj dict, DocumentContext* owner) {
  return FindOrCreate(PDFFontDictionary(dict), owner);
}

PDFFont* PDFFontCollection::Create(CosObj dict, DocumentContext* owner) {
  return Create(PDFFontDictionary(dict), owner);
}

PDFFont* PDFFontCollection::Find(CosObj dict) const { return Find(PDFFontDictionary(dict)); }

void PDFFontCollection::AddNamedFont(const std::string& name, std::shared_ptr<const PDFFontSource> dict,
                                     DocumentContext* owner) {
  if (owner == nullptr || dict == nullptr) return;
  names_.push_back({name.substr(0, 127), dict});
  // The name stays listed even if loading fails; FindByName then returns null.
  FindOrCreate(*dict, owner);
}

// The first entry wins when a name was added twice.
PDFFont* PDFFontCollection::FindByName(const std::string& name) const {
  for (const NamedFont& n : names_)
    if (n.name == name) return Find(*n.dict);
  return nullptr;
}

PDFFont* PDFFontCollection::GetFontAt(int32_t index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return fonts_[index].font.get();
}

// Destroys the fonts, so pointers handed out earlier become invalid.
void PDFFontCollection::Clear() {
  fonts_.clear();
  ClearNames();
}

void PDFFontCollection::TraceFonts() const {
  for (const Entry& e : fonts_) e.font->Trace();
}
