#pragma once
// Hand-off of a glyph picture to an outside glyph-recognition module, which the document names
// through its helper-module provider. This system's documents name none and no module is ever
// loaded, so every recognition answers false and the glyph keeps the character it had.
#include <cstdint>

class DocumentContext;

// Who asks, as the provider is told: a font for its Type 3 bitmaps, or a font program.
enum GlyphRecognizerKind : int32_t {
  kRecognizerForFont = 1,
  kRecognizerForProgram = 2,
};

// A 1-bit picture, rows from the top, most significant bit first, 1 = ink.
struct GLYPH_BITMAP_DESC {
  const uint8_t* bits = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t bytesPerRow = 0;
  int32_t rowAlignment = 1;      // 1 for Type 3 images, 2 for rendered program glyphs
  int32_t topAboveBaseline = 0;  // rendered glyphs; 0 for Type 3 images
};

// One candidate character of a recognition.
struct GLYPH_CANDIDATE {
  double confidence = 0;  // 0..1
  char16_t character = 0;
  bool flagged = false;
};

struct GLYPH_RECOGNITION_RESULT {
  GLYPH_CANDIDATE candidates[30];
  int32_t count = 0;
};

// True when a module recognised the picture (the result then holds its candidates).
bool RecognizeGlyphPicture(DocumentContext* provider, GlyphRecognizerKind kind, const GLYPH_BITMAP_DESC& picture,
                           GLYPH_RECOGNITION_RESULT* result);
