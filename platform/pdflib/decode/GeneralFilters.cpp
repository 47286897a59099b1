#include "GeneralFilters.h"

#include "cos/internal/CosInternal.h"
#include "cos/internal/StreamFilters.h"

std::string DecodeGeneralFilters(std::string_view encoded, const std::vector<FilterStep>& steps, size_t wanted,
                                 bool* truncated) {
  *truncated = false;
  if (wanted == 0) return {};
  if (steps.empty()) {
    *truncated = encoded.size() < wanted;
    return std::string(encoded.substr(0, wanted));
  }
  std::vector<StreamFilter> filters;
  for (const FilterStep& s : steps)
    filters.push_back({s.name, CosObjGetType(s.parms) == CosDict ? CosHandle(s.parms) : QPDFObjectHandle::newNull()});
  // Damaged data: what came out before the damage is kept.
  StreamDamage damage;
  std::string bytes = DecodeAsFarAsPossible(encoded, filters, wanted, &damage);
  *truncated = damage.any || bytes.size() < wanted;
  return bytes;
}
