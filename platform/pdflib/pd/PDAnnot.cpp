#include "PDAnnot.h"

#include "internal/PDDocInternal.h"

#include <algorithm>
#include <set>
#include <string_view>

namespace {

QPDFObjectHandle AnnotsOf(PDPage page) {
  QPDFObjectHandle annots = PageObject(page).getKey("/Annots");
  return annots.isArray() ? annots : QPDFObjectHandle::newArray();
}

// Deeper trees than this are damaged (a balanced tree of this depth holds more names than a file can).
constexpr int kMaxTreeDepth = 64;

// Bytes compared as unsigned values, as the tree sorts its keys.
int CompareKeys(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Whether key may be in the node: its /Limits, when readable, bound its keys.
bool WithinLimits(QPDFObjectHandle node, std::string_view key) {
  QPDFObjectHandle limits = node.getKey("/Limits");
  if (!limits.isArray() || limits.getArrayNItems() != 2) return true;
  QPDFObjectHandle low = limits.getArrayItem(0), high = limits.getArrayItem(1);
  if (!low.isString() || !high.isString()) return true;
  return CompareKeys(key, low.getStringValue()) >= 0 && CompareKeys(key, high.getStringValue()) <= 0;
}

bool Find(QPDFObjectHandle node, std::string_view key, int depth, std::set<QPDFObjGen>& visited,
          QPDFObjectHandle& found) {
  if (!node.isDictionary() || depth > kMaxTreeDepth) return false;
  if (node.isIndirect() && !visited.insert(node.getObjGen()).second) return false;
  if (depth > 0 && !WithinLimits(node, key)) return false;
  QPDFObjectHandle names = node.getKey("/Names");
  if (names.isArray()) {
    const int n = names.getArrayNItems();
    for (int i = 0; i + 1 < n; i += 2) {
      QPDFObjectHandle k = names.getArrayItem(i);
      if (k.isString() && CompareKeys(k.getStringValue(), key) == 0) {
        found = names.getArrayItem(i + 1);
        return true;
      }
    }
  }
  QPDFObjectHandle kids = node.getKey("/Kids");
  if (kids.isArray())
    for (QPDFObjectHandle kid : kids.aitems())
      if (Find(kid, key, depth + 1, visited, found)) return true;
  return false;
}

}  // namespace

int32_t PDPageGetNumAnnots(PDPage page) {
  return PDFLGuard([&] { return AnnotsOf(page).getArrayNItems(); });
}

PDAnnot PDPageGetAnnot(PDPage page, int32_t index) {
  return PDFLGuard([&] {
    QPDFObjectHandle annots = AnnotsOf(page);
    if (index < 0 || index >= annots.getArrayNItems()) ASRaise(kASErrBadParm, "annotation index");
    QPDFObjectHandle annot = annots.getArrayItem(index);
    return PDAnnot{annot.isNull() ? CosObj() : CosWrap(annot)};
  });
}

CosObj PDAnnotGetCosObj(PDAnnot annot) { return annot.cosObj; }

ASAtom PDAnnotGetSubtype(PDAnnot annot) {
  return PDFLGuard([&] {
    QPDFObjectHandle dict = CosHandle(annot.cosObj);
    if (!dict.isInitialized() || !dict.isDictionary()) ASRaise(kCosErrBadType, "annotation is not a dictionary");
    return CosNameValue(CosWrap(dict.getKey("/Subtype")));
  });
}

PDNameTree PDDocGetNameTree(PDDoc doc, ASAtom name) {
  return PDFLGuard([&] {
    QPDFObjectHandle names = DocData(doc).Q().getRoot().getKey("/Names");
    if (!names.isDictionary()) return PDNameTree{};
    QPDFObjectHandle root = names.getKey(std::string("/") + ASAtomGetString(name));
    return PDNameTree{root.isDictionary() ? CosWrap(root) : CosObj()};
  });
}

bool PDNameTreeIsValid(PDNameTree tree) {
  return PDFLGuard([&] {
    QPDFObjectHandle root = CosHandle(tree.cosObj);
    return root.isInitialized() && root.isDictionary();
  });
}

CosObj PDNameTreeGetCosObj(PDNameTree tree) { return tree.cosObj; }

CosObj PDNameTreeLookup(PDNameTree tree, const char* key, int32_t keyLength) {
  return PDFLGuard([&] {
    if (key == nullptr || keyLength < 0) ASRaise(kASErrBadParm, "name tree key");
    std::set<QPDFObjGen> visited;
    QPDFObjectHandle found;
    if (!Find(CosHandle(tree.cosObj), std::string_view(key, keyLength), 0, visited, found) || found.isNull())
      return CosObj();
    return CosWrap(found);
  });
}
