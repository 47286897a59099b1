// The outside glyph-recognition module: no document of this system names one, and one that is
// named is not loaded; either way a picture is not recognised and keeps its character.
#include <gtest/gtest.h>

#include "DocumentContext.h"
#include "GlyphRecognition.h"
#include "GlyphTemplateTestSupport.h"

namespace {

class NamingContext : public DocumentContext {
 public:
  bool GetHelperModulePath(void*, char16_t* path, int kind) override {
    kinds.push_back(kind);
    path[0] = u'/';
    return true;
  }
  std::vector<int> kinds;
};

}  // namespace

TEST(GlyphRecognition, NoModuleIsEverLoaded) {
  const uint8_t bits[2] = {0xF0, 0xF0};
  GLYPH_BITMAP_DESC picture;
  picture.bits = bits;
  picture.width = 4;
  picture.height = 2;
  picture.bytesPerRow = 1;
  GLYPH_RECOGNITION_RESULT result;

  DocumentContext plain;
  EXPECT_FALSE(RecognizeGlyphPicture(&plain, kRecognizerForFont, picture, &result));
  EXPECT_FALSE(RecognizeGlyphPicture(nullptr, kRecognizerForProgram, picture, &result));

  NamingContext naming;
  glyphtest::LogCapture log;
  EXPECT_FALSE(RecognizeGlyphPicture(&naming, kRecognizerForProgram, picture, &result));
  EXPECT_EQ(result.count, 0);
  EXPECT_EQ(naming.kinds, std::vector<int>{kRecognizerForProgram});
}
