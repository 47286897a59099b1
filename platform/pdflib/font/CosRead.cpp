#include "CosRead.h"

#include <cmath>

#include "cos/internal/CosInternal.h"
#include "cos/internal/StreamFilters.h"
#include "ASText.h"

namespace fontcos {

std::string NameOf(CosObj o) {
  if (!Is(o, CosName)) return {};
  const char* text = ASAtomGetString(CosNameValue(o));
  return text ? text : "";
}

bool NumberOf(CosObj o, double* value) {
  if (!Is(o, CosInteger) && !Is(o, CosFixed)) return false;
  double v = CosFloatValue(o);
  if (!std::isfinite(v)) return false;
  *value = v;
  return true;
}

double NumberOr(CosObj o, double fallback) {
  double v;
  return NumberOf(o, &v) ? v : fallback;
}

bool NumbersOf(CosObj array, std::vector<double>* values, size_t count, size_t max) {
  values->clear();
  if (!Is(array, CosArray)) return false;
  int32_t n = CosArrayLength(array);
  if (count != 0 && size_t(n) != count) return false;
  for (int32_t i = 0; i < n && values->size() < max; ++i) {
    double v;
    if (!NumberOf(CosArrayGet(array, i), &v)) return false;
    values->push_back(v);
  }
  return true;
}

std::string StringOf(CosObj o) { return Is(o, CosString) ? CosStringValue(o) : std::string(); }

std::string StreamBytes(CosObj stream) { return ReadStreamData(CosHandle(stream), true); }

std::string TextStreamBytes(CosObj stream, bool* damaged) {
  StreamDamage damage;
  std::string bytes = ReadStreamDataAsFarAsPossible(CosHandle(stream), &damage);
  *damaged = damage.any;
  return bytes;
}

}  // namespace fontcos
