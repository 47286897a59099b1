#pragma once
// Reads the first section of a property-set stream: integers, times and texts by property id.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Guid.h"

namespace ole {

class PropertySetReader {
 public:
  struct Value {
    uint16_t type = 0;
    int64_t integer = 0;    // VT_I2, VT_I4
    uint64_t fileTime = 0;  // VT_FILETIME
    std::u16string text;    // VT_LPSTR, decoded with the set's code page
  };

  // False when the bytes are not a property set or a value runs outside its section.
  bool Parse(const std::vector<uint8_t>& bytes);
  const Guid& FormatId() const { return formatId_; }
  int CodePage() const { return codePage_; }
  const Value* Find(uint32_t pid) const;

 private:
  Guid formatId_;
  int codePage_ = 0;
  std::map<uint32_t, Value> values_;
};

}  // namespace ole
