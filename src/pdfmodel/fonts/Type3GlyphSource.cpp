#include "Type3GlyphSource.h"

#include <vector>

#include "ASText.h"
#include "PDEContent.h"

namespace {

class PdflibProcedure : public Type3GlyphProcedure {
 public:
  PdflibProcedure(CosObj stream, CosObj fontResources, CosObj pageResources)
      : stream_(stream), fontResources_(fontResources), pageResources_(pageResources) {}

  std::string Head(size_t maxBytes) override {
    std::string head(maxBytes, '\0');
    try {
      ASStm stm = CosStreamOpenStm(stream_, cosOpenFiltered);
      head.resize(ASStmRead(head.data(), 1, maxBytes, stm));
      ASStmClose(stm);
    } catch (const PDFLException&) {
      head.clear();
    }
    return head;
  }

  // The font's own resources serve its procedures; without them, some producers rely on the page's.
  PDEContent AcquireContent() override {
    std::vector<CosObj> tries;
    if (CosObjGetType(fontResources_) == CosDict) tries.push_back(fontResources_);
    tries.push_back(CosNewNull());
    tries.push_back(pageResources_);
    for (const CosObj& resources : tries) {
      try {
        if (PDEContent content = PDEContentCreateFromCosObj(stream_, resources)) return content;
      } catch (const PDFLException&) {
      }
    }
    return nullptr;
  }

 private:
  CosObj stream_;
  CosObj fontResources_;
  CosObj pageResources_;
};

}  // namespace

void PdflibType3GlyphSource::ForEachCharProc(
    const std::function<void(const std::string&, Type3GlyphProcedure&)>& visit) const {
  std::vector<std::pair<std::string, CosObj>> entries;
  CosObj fontResources;
  try {
    fontResources = CosDictGetKeyString(fontDict_, "Resources");
    const CosObj charProcs = CosDictGetKeyString(fontDict_, "CharProcs");
    if (CosObjGetType(charProcs) != CosDict) return;
    CosObjEnum(
        charProcs,
        [](CosObj key, CosObj value, void* data) {
          if (CosObjGetType(key) == CosName && CosObjGetType(value) == CosStream)
            static_cast<decltype(entries)*>(data)->emplace_back(ASAtomGetString(CosNameValue(key)), value);
          return true;
        },
        &entries);
  } catch (const PDFLException&) {
    return;
  }
  for (auto& [name, stream] : entries) {
    PdflibProcedure procedure(stream, fontResources, pageResources_);
    visit(name, procedure);
  }
}
