#include "PDDocEnumFonts.h"

#include "pd/internal/PDDocInternal.h"

#include <set>
#include <vector>

namespace {

// Resources inside resources deeper than this are damage.
constexpr int kMaxDepth = 32;

class FontWalk {
 public:
  FontWalk(PDFontEnumProc proc, void* clientData) : proc_(proc), clientData_(clientData) {}

  // False once the procedure asked to stop.
  bool Resources(QPDFObjectHandle resources, int depth) {
    if (!resources.isDictionary() || depth > kMaxDepth || !FirstVisit(resources)) return true;
    QPDFObjectHandle fonts = resources.getKey("/Font");
    if (fonts.isDictionary())
      for (auto& [name, font] : fonts.ditems())
        if (!Font(font, depth)) return false;
    // Forms and tiling patterns carry resources of their own.
    for (const char* category : {"/XObject", "/Pattern"}) {
      QPDFObjectHandle group = resources.getKey(category);
      if (!group.isDictionary()) continue;
      for (auto& [name, object] : group.ditems()) {
        if (!(object.isStream() || object.isDictionary()) || !FirstVisit(object)) continue;
        if (!Resources(object.isStream() ? object.getDict().getKey("/Resources") : object.getKey("/Resources"), depth + 1))
          return false;
      }
    }
    return true;
  }

 private:
  bool Font(QPDFObjectHandle dict, int depth) {
    if (!dict.isDictionary() || !FirstVisit(dict)) return true;
    PDFont font = nullptr;
    PDFLTry([&] { font = PDFontFromCosObj(CosWrap(dict)); });
    if (font == nullptr) return true;
    bool goOn = true;
    try {
      goOn = proc_(font, clientData_);
    } catch (...) {
      PDFontRelease(font);
      throw;
    }
    PDFontRelease(font);
    // Type 3 glyphs draw with resources of their own.
    return goOn && Resources(dict.getKey("/Resources"), depth + 1);
  }

  // Objects are told apart by number; direct ones by identity.
  bool FirstVisit(QPDFObjectHandle h) {
    if (h.isIndirect()) return visited_.insert(h.getObjGen()).second;
    for (QPDFObjectHandle& seen : direct_)
      if (seen.isSameObjectAs(h)) return false;
    direct_.push_back(h);
    return true;
  }

  PDFontEnumProc proc_;
  void* clientData_;
  std::set<QPDFObjGen> visited_;
  std::vector<QPDFObjectHandle> direct_;
};

}  // namespace

void PDDocEnumFontsByPage(PDDoc doc, int32_t firstPage, int32_t lastPage, PDFontPageProc pageProc,
                          PDFontEnumProc proc, void* clientData) {
  PDFLGuard([&] {
    if (proc == nullptr) ASRaise(kASErrBadParm, "null procedure");
    const std::vector<QPDFObjectHandle>& pages = DocData(doc).Q().getAllPages();
    const int32_t last = std::min<int32_t>(lastPage, static_cast<int32_t>(pages.size()) - 1);
    FontWalk walk(proc, clientData);
    for (int32_t p = std::max(firstPage, 0); p <= last; ++p) {
      if (pageProc != nullptr) pageProc(p, clientData);
      if (!walk.Resources(InheritedPageAttribute(pages[p], "/Resources"), 0)) return;
    }
  });
}

void PDDocEnumFonts(PDDoc doc, int32_t firstPage, int32_t lastPage, PDFontEnumProc proc, void* clientData, void*,
                    void*) {
  PDDocEnumFontsByPage(doc, firstPage, lastPage, nullptr, proc, clientData);
}
