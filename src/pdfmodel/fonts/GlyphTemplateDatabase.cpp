// Loading, checking and freeing the glyph template database, and its look-ups by code and name.
#include <bit>
#include <cstdio>
#include <memory>
#include <string>

#include "EngineLog.h"
#include "GlyphTemplateStore.h"
#include "KnownFolders.h"

static_assert(std::endian::native == std::endian::little, "template records are read in place");

namespace {

std::filesystem::path DatabasePath(const GlyphTemplateStore& store) {
  if (!store.fileOverride.empty()) return store.fileOverride;
  return win::GetExecutableFolder() / kGlyphTemplateFileName;
}

void Forget(GlyphTemplateStore& store) {
  store.image = {};
  store.pixelCounts = {};
  store.firstByCode = {};
  store.firstByName = {};
  store.nameIndexes = {};
  store.records = store.bitmaps = nullptr;
  store.count = 0;
  store.loaded = false;
}

// Reads the whole file; a reason on failure.
const char* ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return "cannot open the file";
  if (std::fseek(file.get(), 0, SEEK_END) != 0) return "cannot read the file";
  const long length = std::ftell(file.get());
  if (length <= 0) return "the file is empty";
  if (std::fseek(file.get(), 0, SEEK_SET) != 0) return "cannot read the file";
  try {
    bytes.resize(static_cast<size_t>(length));
  } catch (const std::bad_alloc&) {
    return "not enough memory";
  }
  if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return "short read";
  return nullptr;
}

uint64_t RecordAreaSize(uint32_t count) { return uint64_t{count} * sizeof(GLYPH_TEMPLATE); }

constexpr char kAnotherBuild[] = "the file comes from another build than the program's tables";

// A file the generator wrote ends in its trailer: when the trailer is not where the program's build
// expects it, one at the end tells a file of another build from a damaged one.
bool EndsInATrailer(const std::vector<uint8_t>& bytes) {
  GlyphTemplateTrailer trailer{};
  return bytes.size() >= kGlyphTemplateTrailerSize &&
         DecodeGlyphTemplateTrailer(bytes.data() + bytes.size() - kGlyphTemplateTrailerSize, &trailer);
}

// The trailer must describe the compiled build, and the areas and tables must have its checksums.
const char* CheckAgainstBuild(const std::vector<uint8_t>& bytes, const GlyphTemplateBuild& build) {
  const uint64_t areas = RecordAreaSize(build.templateCount) + build.bitmapAreaSize;
  GlyphTemplateTrailer trailer{};
  if (bytes.size() < areas + kGlyphTemplateTrailerSize) return EndsInATrailer(bytes) ? kAnotherBuild : "the file is too short";
  if (!DecodeGlyphTemplateTrailer(bytes.data() + areas, &trailer))
    return EndsInATrailer(bytes) ? kAnotherBuild : "no trailer after the bitmap area";
  if (trailer.version != kGlyphTemplateVersion) return "unknown version";
  if (trailer.templateCount != build.templateCount || trailer.recordAreaSize != RecordAreaSize(build.templateCount) ||
      trailer.bitmapAreaSize != build.bitmapAreaSize || trailer.glyphNameCount != build.glyphNameCount ||
      trailer.fontCount != build.fontCount || trailer.tablesCrc != build.tablesCrc ||
      trailer.recordAreaCrc != build.recordAreaCrc || trailer.bitmapAreaCrc != build.bitmapAreaCrc)
    return kAnotherBuild;
  if (GlyphTemplateTablesCrc(build.glyphNames, build.glyphNameCount, build.fonts, build.fontCount) != build.tablesCrc)
    return "the program's glyph-name or font table does not match its build";
  const size_t recordBytes = static_cast<size_t>(RecordAreaSize(build.templateCount));
  if (crc32raw(bytes.data(), recordBytes) != build.recordAreaCrc) return "record area checksum mismatch";
  if (crc32raw(bytes.data() + recordBytes, build.bitmapAreaSize) != build.bitmapAreaCrc)
    return "bitmap area checksum mismatch";
  return nullptr;
}

// Every record must point inside the bitmap area and the tables, in advance order, so that the
// searches can trust them.
const char* CheckRecords(const GlyphTemplateStore& store) {
  const GlyphTemplateBuild& build = *store.build;
  int32_t previousAdvance = INT16_MIN;
  for (uint32_t i = 0; i < store.count; ++i) {
    const GLYPH_TEMPLATE record = store.Record(i);
    const int64_t end = int64_t{record.bitmapOffset} + int64_t{GlyphBitmapRowBytes(record.width)} * record.height;
    if (record.bitmapOffset < 0 || end > int64_t{build.bitmapAreaSize}) return "a record's bitmap lies outside the file";
    if (record.fontKey < 0 || static_cast<uint32_t>(record.fontKey) >= build.fontCount) return "a record's font is unknown";
    if (record.nameIndex < 0 || static_cast<uint32_t>(record.nameIndex) >= build.glyphNameCount)
      return "a record's glyph name is unknown";
    if (record.advance < previousAdvance) return "records are not sorted by advance";
    previousAdvance = record.advance;
  }
  return nullptr;
}

// The pixel counts that let a search skip most templates, and the indexes of the look-ups.
const char* IndexRecords(GlyphTemplateStore& store) {
  try {
    store.pixelCounts.resize(store.count);
    for (uint32_t i = 0; i < store.count; ++i) {
      const GLYPH_TEMPLATE record = store.Record(i);
      store.pixelCounts[i] = GlyphBitmapInk(store.Bitmap(record), GlyphBitmapRowBytes(record.width), record.height);
      store.firstByCode.emplace(FontKeyed(record.fontKey, static_cast<uint16_t>(record.code)), i);
      store.firstByName.emplace(FontKeyed(record.fontKey, static_cast<uint32_t>(record.nameIndex)), i);
    }
    for (uint32_t i = 0; i < store.build->glyphNameCount; ++i) {
      const char* name = store.build->glyphNames[i];
      if (name != nullptr && !store.nameIndexes.emplace(name, int32_t(i)).second) return "a glyph name is listed twice";
    }
  } catch (const std::bad_alloc&) {
    return "not enough memory";
  }
  return nullptr;
}

// The first record of a font under a key of one of the indexes; null when none.
const GLYPH_TEMPLATE* FirstRecord(const GlyphTemplateStore& store, const std::unordered_map<uint64_t, uint32_t>& index,
                                  uint64_t key, GLYPH_TEMPLATE* record) {
  const auto it = index.find(key);
  if (it == index.end()) return nullptr;
  *record = store.Record(it->second);
  return record;
}

const GLYPH_TEMPLATE* FirstRecordNamed(const GlyphTemplateStore& store, GLYPH_FONT_KEY fontKey, const char* name,
                                       GLYPH_TEMPLATE* record) {
  const auto it = store.nameIndexes.find(name);
  if (it == store.nameIndexes.end()) return nullptr;
  return FirstRecord(store, store.firstByName, FontKeyed(fontKey, static_cast<uint32_t>(it->second)), record);
}

bool Load(GlyphTemplateStore& store) {
  Forget(store);
  const std::filesystem::path path = DatabasePath(store);
  const GlyphTemplateBuild& build = *store.build;
  const char* reason = ReadWholeFile(path, store.image);
  if (reason == nullptr) reason = CheckAgainstBuild(store.image, build);
  if (reason == nullptr) {
    store.records = store.image.data();
    store.bitmaps = store.image.data() + RecordAreaSize(build.templateCount);
    store.count = build.templateCount;
    reason = CheckRecords(store);
  }
  if (reason == nullptr) reason = IndexRecords(store);
  if (reason != nullptr) {
    EngineLogLine("Glyph template database %s not loaded: %s", path.c_str(), reason);
    Forget(store);
    store.loadFailed = true;
    return false;
  }
  store.loaded = true;
  store.loadFailed = false;
  return true;
}

}  // namespace

GlyphTemplateStore& GlyphTemplates() {
  static GlyphTemplateStore store;
  return store;
}

bool GlyphTemplatesEnsureLoaded(GlyphTemplateStore& store) {
  if (store.loaded) return true;
  if (store.loadFailed) return false;
  return Load(store);
}

int32_t GlyphBitmapInk(const uint8_t* bits, int32_t rowBytes, int32_t rows) {
  int32_t ink = 0;
  const size_t size = size_t(rowBytes) * size_t(rows);
  for (size_t i = 0; i < size; ++i) ink += std::popcount(bits[i]);
  return ink;
}

bool glyphdbload() {
  GlyphTemplateStore& store = GlyphTemplates();
  std::lock_guard guard(store.lock);
  return Load(store);
}

void glyphdbfree() {
  GlyphTemplateStore& store = GlyphTemplates();
  std::lock_guard guard(store.lock);
  Forget(store);
  store.loadFailed = false;
}

void glyphdbuse(const std::filesystem::path& file, const GlyphTemplateBuild* build) {
  GlyphTemplateStore& store = GlyphTemplates();
  std::lock_guard guard(store.lock);
  Forget(store);
  store.loadFailed = false;
  store.fileOverride = file;
  store.build = file.empty() || build == nullptr ? &kGlyphTemplateBuild : build;
}

const char* glyphnamebycode(GLYPH_FONT_KEY fontKey, int32_t code) {
  GlyphTemplateStore& store = GlyphTemplates();
  std::lock_guard guard(store.lock);
  if (fontKey < 0 || !GlyphTemplatesEnsureLoaded(store)) return nullptr;
  GLYPH_TEMPLATE record;
  if (!FirstRecord(store, store.firstByCode, FontKeyed(fontKey, static_cast<uint16_t>(code)), &record)) return nullptr;
  return store.Name(record);
}

int32_t glyphcodebyname(GLYPH_FONT_KEY fontKey, const char* name) {
  GlyphTemplateStore& store = GlyphTemplates();
  std::lock_guard guard(store.lock);
  if (fontKey < 0 || name == nullptr || !GlyphTemplatesEnsureLoaded(store)) return -1;
  GLYPH_TEMPLATE record;
  if (!FirstRecordNamed(store, fontKey, name, &record)) return -1;
  return static_cast<uint16_t>(record.code);
}

int32_t glyphspacewidth(GLYPH_FONT_KEY fontKey) {
  GlyphTemplateStore& store = GlyphTemplates();
  std::lock_guard guard(store.lock);
  if (fontKey < 0 || !GlyphTemplatesEnsureLoaded(store)) return -1;
  GLYPH_TEMPLATE record;
  if (!FirstRecordNamed(store, fontKey, "space", &record)) return -1;
  return record.advance * 125 / 384;
}
