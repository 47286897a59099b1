#pragma once
// The process-wide state of the glyph template database, shared by the files that implement it.
// Everything here is used with the lock held.
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "GlyphTemplateBuild.h"

struct GlyphTemplateStore {
  std::mutex lock;
  const GlyphTemplateBuild* build = &kGlyphTemplateBuild;
  std::filesystem::path fileOverride;  // empty: the file beside the executable

  std::vector<uint8_t> image;  // the whole file
  const uint8_t* records = nullptr;
  const uint8_t* bitmaps = nullptr;
  uint32_t count = 0;
  std::vector<int32_t> pixelCounts;  // set pixels of each template
  // The first record (in record order) of a font with a code, and with a glyph name, so that the
  // look-ups by code and name need not walk all the records.
  std::unordered_map<uint64_t, uint32_t> firstByCode;  // FontKeyed(font, code)
  std::unordered_map<uint64_t, uint32_t> firstByName;  // FontKeyed(font, name index)
  std::unordered_map<std::string_view, int32_t> nameIndexes;
  bool loaded = false;
  bool loadFailed = false;  // look-ups do not read a refused file again until it is freed

  GLYPH_TEMPLATE Record(uint32_t index) const {
    GLYPH_TEMPLATE record;
    std::memcpy(&record, records + size_t{index} * sizeof record, sizeof record);
    return record;
  }
  const uint8_t* Bitmap(const GLYPH_TEMPLATE& record) const { return bitmaps + record.bitmapOffset; }
  const char* Name(const GLYPH_TEMPLATE& record) const { return build->glyphNames[record.nameIndex]; }
};

inline uint64_t FontKeyed(int32_t fontKey, uint32_t value) { return uint64_t(uint32_t(fontKey)) << 32 | value; }

GlyphTemplateStore& GlyphTemplates();

// Loads the database unless it is loaded or a look-up already found it unusable.
bool GlyphTemplatesEnsureLoaded(GlyphTemplateStore& store);
// Set pixels of a glyph bitmap of `rows` rows of `rowBytes` bytes.
int32_t GlyphBitmapInk(const uint8_t* bits, int32_t rowBytes, int32_t rows);
