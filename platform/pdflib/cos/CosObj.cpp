// The value type and its scalar accessors.
#include "internal/CosInternal.h"

#include <cmath>
#include <cstring>
#include <new>

static_assert(sizeof(QPDFObjectHandle) <= 16 && alignof(QPDFObjectHandle) <= 8,
              "CosObj stores the qpdf handle in place");

namespace {

QPDFObjectHandle* Slot(CosObj& obj, unsigned char* raw) { return std::launder(reinterpret_cast<QPDFObjectHandle*>(raw)); }

}  // namespace

QPDFObjectHandle CosObjAccess::Handle(const CosObj& obj) {
  return *std::launder(reinterpret_cast<const QPDFObjectHandle*>(obj.handle_));
}

CosObj CosObjAccess::Wrap(QPDFObjectHandle handle) {
  CosObj obj;
  *Slot(obj, obj.handle_) = std::move(handle);
  return obj;
}

CosObj::CosObj() { new (handle_) QPDFObjectHandle(); }
CosObj::~CosObj() { Slot(*this, handle_)->~QPDFObjectHandle(); }
CosObj::CosObj(const CosObj& other) { new (handle_) QPDFObjectHandle(CosHandle(other)); }
CosObj::CosObj(CosObj&& other) noexcept { new (handle_) QPDFObjectHandle(std::move(*Slot(other, other.handle_))); }
CosObj& CosObj::operator=(const CosObj& other) {
  *Slot(*this, handle_) = CosHandle(other);
  return *this;
}
CosObj& CosObj::operator=(CosObj&& other) noexcept {
  *Slot(*this, handle_) = std::move(*Slot(other, other.handle_));
  return *this;
}

namespace {

[[noreturn]] void WrongType(const char* wanted) { ASRaise(kCosErrBadType, std::string("not ") + wanted); }

// qpdf raises for objects of a document that is gone; those read as null.
template <typename F>
auto Read(F&& f) {
  return PDFLGuard(std::forward<F>(f));
}

}  // namespace

CosObj CosNewNull() { return CosObj(); }

CosType CosObjGetType(CosObj obj) {
  return Read([&] {
    QPDFObjectHandle h = CosHandle(obj);
    if (!h.isInitialized()) return CosNull;
    switch (h.getTypeCode()) {
      case ::ot_integer: return CosInteger;
      case ::ot_real: return CosFixed;
      case ::ot_boolean: return CosBoolean;
      case ::ot_name: return CosName;
      case ::ot_string: return CosString;
      case ::ot_dictionary: return CosDict;
      case ::ot_array: return CosArray;
      case ::ot_stream: return CosStream;
      default: return CosNull;
    }
  });
}

bool CosObjIsIndirect(CosObj obj) {
  return Read([&] { return CosHandle(obj).isInitialized() && CosHandle(obj).isIndirect(); });
}

CosID CosObjGetID(CosObj obj) {
  return Read([&] { return CosObjIsIndirect(obj) ? CosHandle(obj).getObjectID() : 0; });
}

bool CosObjEqual(CosObj a, CosObj b) {
  return Read([&] {
    QPDFObjectHandle x = CosHandle(a);
    QPDFObjectHandle y = CosHandle(b);
    if (!x.isInitialized() || !y.isInitialized()) return x.isInitialized() == y.isInitialized();
    if (x.isIndirect() || y.isIndirect())
      return x.isIndirect() && y.isIndirect() && x.getObjGen() == y.getObjGen() &&
             x.getOwningQPDF() == y.getOwningQPDF();
    return x.isSameObjectAs(y);
  });
}

int32_t CosIntegerValue(CosObj obj) {
  return Read([&] {
    QPDFObjectHandle h = CosHandle(obj);
    if (!h.isInitialized() || !h.isInteger()) WrongType("an integer");
    const long long v = h.getIntValue();
    return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
  });
}

double CosFloatValue(CosObj obj) {
  return Read([&] {
    QPDFObjectHandle h = CosHandle(obj);
    if (!h.isInitialized() || !h.isNumber()) WrongType("a number");
    const double v = h.getNumericValue();
    if (!std::isfinite(v)) WrongType("a finite number");
    return v;
  });
}

ASFixed CosFixedValue(CosObj obj) { return FloatToASFixed(CosFloatValue(obj)); }

bool CosNumberIsWithinASFixedRange(CosObj obj) {
  return Read([&] {
    QPDFObjectHandle h = CosHandle(obj);
    if (!h.isInitialized() || !h.isNumber()) return false;
    const double v = h.getNumericValue();
    return std::isfinite(v) && std::fabs(v) < 32768.0;
  });
}

bool CosBooleanValue(CosObj obj) {
  return Read([&] {
    QPDFObjectHandle h = CosHandle(obj);
    if (!h.isInitialized() || !h.isBool()) WrongType("a boolean");
    return h.getBoolValue();
  });
}

ASAtom CosNameValue(CosObj obj) {
  return Read([&] {
    QPDFObjectHandle h = CosHandle(obj);
    if (!h.isInitialized() || !h.isName()) WrongType("a name");
    const std::string name = h.getName();
    return ASAtomFromString(name.c_str() + (name.empty() ? 0 : 1));
  });
}

std::string CosStringValue(CosObj obj) {
  return Read([&] {
    QPDFObjectHandle h = CosHandle(obj);
    if (!h.isInitialized() || !h.isString()) WrongType("a string");
    return h.getStringValue();
  });
}

void CosStringValueSafe(CosObj obj, char* buffer, size_t bufferSize, size_t* length) {
  const std::string bytes = CosStringValue(obj);
  if (buffer != nullptr && bufferSize > 0) std::memcpy(buffer, bytes.data(), std::min(bufferSize, bytes.size()));
  if (length != nullptr) *length = bytes.size();
}
