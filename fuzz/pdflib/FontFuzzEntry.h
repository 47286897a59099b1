#pragma once
// What the CMap and ToUnicode fuzz targets do with one input; the tests replay their corpora.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ASError.h"
#include "CMap.h"
#include "PredefinedCMaps.h"

// An encoding CMap: parsed (usecmap reaches the predefined CMaps), then a string split by it.
inline int FuzzCMap(const uint8_t* data, size_t size) {
  if (size > (1u << 18)) return 0;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  CMapPtr map;
  if (PDFLTry([&] { map = CMap::Parse(text, [](std::string_view name) { return FindPredefinedCMap(name); }); }) !=
      kASErrNone)
    return 0;
  size_t n = std::min<size_t>(size, 256);
  for (size_t at = 0; at < n;) {
    CMap::SplitCode code = map->NextCode(data + at, n - at);
    if (code.bytes == 0 || code.bytes > n - at) __builtin_trap();
    map->LookupCID(code.code, code.bytes);
    at += code.bytes;
  }
  return 0;
}

// A ToUnicode map: parsed, then every one-byte code and a spread of longer ones looked up.
inline int FuzzToUnicode(const uint8_t* data, size_t size) {
  if (size > (1u << 18)) return 0;
  CMapPtr map;
  if (PDFLTry([&] { map = CMap::Parse(std::string_view(reinterpret_cast<const char*>(data), size)); }) != kASErrNone)
    return 0;
  for (uint32_t code = 0; code < 256; ++code) map->LookupUnicode(code, 1);
  for (uint32_t code = 0; code < 0x10000; code += 251) map->LookupUnicode(code, 2);
  map->LookupUnicode(0xFFFFFFFF, 4);
  return 0;
}
