#include "GlyphRecognition.h"

#include <mutex>
#include <string>

#include "DocumentContext.h"
#include "EngineLog.h"

namespace {

std::mutex& RecognizerLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

bool RecognizeGlyphPicture(DocumentContext* provider, GlyphRecognizerKind kind, const GLYPH_BITMAP_DESC& picture,
                           GLYPH_RECOGNITION_RESULT* result) {
  std::lock_guard guard(RecognizerLock());
  *result = GLYPH_RECOGNITION_RESULT{};
  if (provider == nullptr || picture.bits == nullptr) return false;
  char16_t path[1024] = {};
  if (!provider->GetHelperModulePath(nullptr, path, kind)) return false;
  // The modules were built for another system and are entered at fixed offsets: none can be loaded.
  static bool told = false;
  if (!told) EngineLogLine("Glyph recognition module given but not loaded: outside modules are not supported");
  told = true;
  return false;
}
