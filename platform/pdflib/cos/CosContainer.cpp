// Dictionaries, arrays and their enumeration.
#include "internal/CosInternal.h"

namespace {

// A stream is read through its dictionary.
QPDFObjectHandle DictionaryOf(const CosObj& obj) {
  QPDFObjectHandle h = CosHandle(obj);
  if (h.isInitialized()) {
    if (h.isDictionary()) return h;
    if (h.isStream()) return h.getDict();
  }
  ASRaise(kCosErrBadType, "not a dictionary");
}

QPDFObjectHandle ArrayOf(const CosObj& obj) {
  QPDFObjectHandle h = CosHandle(obj);
  if (!h.isInitialized() || !h.isArray()) ASRaise(kCosErrBadType, "not an array");
  return h;
}

CosObj Get(const CosObj& dict, const std::string& key) {
  QPDFObjectHandle value = SalvagedValue(DictionaryOf(dict).getKey(key));
  if (value.isNull()) return CosObj();
  return CosWrap(value);
}

}  // namespace

CosObj CosDictGet(CosObj dict, ASAtom key) {
  return PDFLGuard([&] { return Get(dict, std::string("/") + ASAtomGetString(key)); });
}

CosObj CosDictGetKeyString(CosObj dict, const char* key) {
  return PDFLGuard([&] {
    if (key == nullptr) ASRaise(kASErrBadParm, "null key");
    return Get(dict, std::string("/") + key);
  });
}

void CosDictPutKeyString(CosObj dict, const char* key, CosObj value) {
  PDFLGuard([&] {
    if (key == nullptr) ASRaise(kASErrBadParm, "null key");
    QPDFObjectHandle v = CosHandle(value).isInitialized() ? CosHandle(value) : QPDFObjectHandle::newNull();
    DictionaryOf(dict).replaceKey(std::string("/") + key, v);
  });
}

int32_t CosArrayLength(CosObj array) {
  return PDFLGuard([&] { return ArrayOf(array).getArrayNItems(); });
}

CosObj CosArrayGet(CosObj array, int32_t index) {
  return PDFLGuard([&] {
    QPDFObjectHandle a = ArrayOf(array);
    if (index < 0 || index >= a.getArrayNItems()) return CosObj();
    QPDFObjectHandle item = SalvagedValue(a.getArrayItem(index));
    return item.isNull() ? CosObj() : CosWrap(item);
  });
}

bool CosObjEnum(CosObj obj, CosObjEnumProc proc, void* clientData) {
  return PDFLGuard([&] {
    if (proc == nullptr) ASRaise(kASErrBadParm, "null procedure");
    QPDFObjectHandle h = CosHandle(obj);
    if (h.isInitialized() && h.isArray()) {
      for (QPDFObjectHandle item : h.aitems())
        if (!proc(CosObj(), item.isNull() ? CosObj() : CosWrap(item), clientData)) return false;
      return true;
    }
    for (auto& [key, value] : DictionaryOf(obj).ditems()) {
      if (value.isNull()) continue;
      if (!proc(CosWrap(QPDFObjectHandle::newName(key)), CosWrap(value), clientData)) return false;
    }
    return true;
  });
}
