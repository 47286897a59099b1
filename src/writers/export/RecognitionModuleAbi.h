#pragma once
// The interface of an outside text-recognition module: a shared library exporting
// vozivo_recognise, which converts a whole document into the output file itself. It asks for
// each page as a PNG file and reports progress through the two callbacks; both are called on the
// caller's thread from inside the entry call. Fields are 64-bit wide where they hold pointers or
// sizes; "out" fields are the module's to fill and only counted.
#include <cstdint>

extern "C" {

struct VozivoRecognitionParameters {
  const char16_t* outputPath;  // UTF-16, zero-terminated
  int64_t pageCount;
  int64_t formatCode;  // 2 RTF, 3 text, 4 spreadsheet, 5 EPUB, 6 MOBI, 0 anything else (Word .doc)
  void* userData;      // for the callbacks
  // done in thousandths; 0 asks the module to stop.
  int32_t (*progress)(int32_t donePerMille, void* userData);
  // Saves page position (0-based among the pages to recognise) as a PNG file and puts its path
  // (zero-terminated) into path, of capacity units; 0 on failure.
  int32_t (*pageImage)(void* userData, char16_t* path, int64_t capacity, int64_t position, int32_t grey);
  char* context;  // the module's own working area
  int64_t contextSize;
  const char16_t* documentPath;
  const char16_t* author;  // null when absent
  const char16_t* title;
  const char16_t* producer;
  const char* website;
  int64_t flags;  // the conversion flags, 0x2 added when the first layout flag is off
  uint8_t grey;
  uint8_t rotatedPages;
  uint8_t firstLayoutFlag;
  uint8_t layoutModeOne;
  uint8_t failed[2];       // out
  int32_t resultClass;     // out
  int32_t statistics[12];  // out
};

// 0 when the output file was written.
typedef int32_t (*VozivoRecogniseEntry)(VozivoRecognitionParameters* parameters);

// What the last run of one page found, valid until the release call: pictures (PNG bytes and
// their box in inches from the page's top left) and characters (records of 592 bytes).
struct VozivoRecognisedPicture {
  const uint8_t* png;
  int64_t size;
  double x0, y0, x1, y1;
};
typedef const VozivoRecognisedPicture* (*VozivoRecognisedPicturesEntry)(int64_t* count);
typedef const uint8_t* (*VozivoRecognisedCharactersEntry)(int64_t* count);
typedef void (*VozivoRecognisedReleaseEntry)();
}

inline constexpr char kVozivoRecogniseSymbol[] = "vozivo_recognise";
inline constexpr char kVozivoPicturesSymbol[] = "vozivo_recognised_pictures";
inline constexpr char kVozivoCharactersSymbol[] = "vozivo_recognised_characters";
inline constexpr char kVozivoReleaseSymbol[] = "vozivo_recognised_release";
inline constexpr int64_t kRecognitionContextSize = 2048;
