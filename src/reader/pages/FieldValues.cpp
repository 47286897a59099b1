/*
 * Looks a key up in a field's dictionary and climbs the "Parent" links until a value turns up.
 */
#include "FieldValues.h"

#include "DocumentContext.h"
#include "ReaderStatistics.h"

namespace {

constexpr int kMaxFieldDepth = 64;

}  // namespace

CosObj GetInheritedValue(CosObj dict, const char* key, DocumentContext* context) {
  for (int depth = 0; CosObjGetType(dict) == CosDict; ++depth) {
    // Visited dictionaries are not remembered, so this limit is what ends a loop.
    if (depth == kMaxFieldDepth) {
      CountStatistic(context, kStatInheritanceTooDeep);
      break;
    }
    const CosObj value = CosDictGetKeyString(dict, key);
    if (CosObjGetType(value) != CosNull) return value;
    dict = CosDictGetKeyString(dict, "Parent");
  }
  return CosNewNull();
}
