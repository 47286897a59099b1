#include "SystemFontSet.h"

#include <algorithm>

#include "SystemFontType0.h"

CosObj SystemFontSet::FontFor(CosDoc doc, const LogicalFont& request) {
  if (doc == nullptr) return CosNewNull();
  if (doc != doc_) {
    answers_.clear();
    embedded_.clear();
    doc_ = doc;
  }
  for (const Answer& a : answers_)
    if (a.request == request) return a.font;
  CosObj font = CosNewNull();
  for (int chosen = ChooseSystemFont(entries_, request); chosen >= 0; chosen = ChooseSystemFont(entries_, request)) {
    const SystemFontEntry e = entries_[size_t(chosen)];
    font = Embed(doc, e, e.matchFamily.empty() ? request.face : e.matchFamily);
    if (CosObjGetType(font) == CosDict) break;
    // Every entry of that face goes (a face may be listed under more than one family name).
    std::erase_if(entries_, [&](const SystemFontEntry& x) { return x.path == e.path && x.faceIndex == e.faceIndex; });
  }
  answers_.push_back({request, font});
  return font;
}

CosObj SystemFontSet::Embed(CosDoc doc, const SystemFontEntry& e, const std::string& name) {
  for (const Embedded& m : embedded_)
    if (m.path == e.path && m.faceIndex == e.faceIndex && m.name == name) return m.font;
  const CosObj font = CreateType0FontFromFile(doc, e.path, e.faceIndex, name);
  if (CosObjGetType(font) == CosDict) embedded_.push_back({e.path, e.faceIndex, name, font});
  return font;
}
