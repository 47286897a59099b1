#pragma once
// Fonts of a PDF document: the font dictionaries of simple fonts (Type 1, TrueType, Type 3) and of
// composite fonts (Type 0 over a CIDFont), read once into a handle that answers what the content
// interpreter and the page model ask: how a string splits into character codes, each code's
// displacement, the font's widths, metrics, encoding and Unicode text. Handles are reference-counted
// (PDFontRelease drops one reference). A damaged font dictionary raises PDFLException when read;
// parts of it that cannot be used (a bad ToUnicode map, a missing CMap) are left out instead.
#include <cstddef>
#include <cstdint>

#include "ASError.h"
#include "ASFixed.h"
#include "CosObj.h"

struct PDFontRec;
using PDFont = PDFontRec*;
// The content elements' font is the same object.
using PDEFont = PDFontRec*;

// A font handle for a font dictionary; null when the object is not a font dictionary.
PDFont PDFontFromCosObj(CosObj dict);
void PDFontAcquire(PDFont font);
void PDFontRelease(PDFont font);
CosObj PDFontGetCosObj(PDFont font);

// /BaseFont (for Type 3 fonts /Name, or empty), NUL-terminated into buffer (at most bufferSize - 1
// bytes). Returns the name's full length.
int32_t PDFontGetName(PDFont font, char* buffer, int32_t bufferSize);
// A font program is embedded (for Type 0 fonts: in the descendant font).
bool PDFontIsEmbedded(PDFont font);
// "Type1", "MMType1", "TrueType", "Type3" or "Type0".
const char* PDFontGetSubtype(PDFont font);

// Widths of codes 0..255 in 1/1000 em: /Widths from /FirstChar, MissingWidth elsewhere; the standard
// metrics for the 14 standard fonts that give none. Type 3 widths are in glyph space, as written.
void PDFontGetWidths(PDFont font, int16_t widths[256]);

struct PDFontMetricsRec {
  int32_t flags = 0;           // font descriptor flags
  ASFixedRect fontBBox{};      // 1/1000 em (glyph space for Type 3)
  int32_t missingWidth = 0;
  int32_t stemV = 0;
  int32_t stemH = 0;
  int32_t capHeight = 0;
  int32_t xHeight = 0;
  int32_t ascent = 0;
  int32_t descent = 0;
  int32_t leading = 0;
  int32_t maxWidth = 0;
  int32_t avgWidth = 0;
  ASFixed italicAngle = 0;
  uint8_t panose[10] = {};
};
// The font descriptor's values (of the descendant for Type 0 fonts); for the 14 standard fonts
// without one, their standard metrics; for other fonts without one, ascent and descent from the
// font's bounding box, else 800 and -200.
void PDFontGetMetrics(PDFont font, PDFontMetricsRec* metrics);

// The /FontMatrix of a Type 3 font; raises for other fonts (their matrix is fixed).
void PDFontGetFontMatrix(PDFont font, ASFixedMatrix* matrix);

// The glyph name of each code 0..255 (null where there is none): the base encoding (the font's
// /Encoding or its /BaseEncoding; else the encoding built into an embedded Type 1 or CFF program;
// else Standard for Latin fonts and the built-in encodings of Symbol and ZapfDingbats), with
// /Differences applied. Null for Type 0 fonts. The array stays valid until released.
const char* const* PDFontAcquireEncodingArray(PDFont font);
void PDFontEncodingArrayRelease(PDFont font, const char* const* array);

// The Unicode text of one character code (its bytes as they appear in the string) as big-endian
// UTF-16: from the ToUnicode map; else, for CID fonts of Adobe's Japanese, Chinese and Korean
// collections, through the collection's table; else through the code's glyph name. At most
// bufferSize bytes are written (whole units only); returns the size the whole text needs, 0 when
// there is none.
int32_t PDFontXlateToUCS(PDFont font, const uint8_t* bytes, int32_t numBytes, uint8_t* buffer, int32_t bufferSize);

// Content fonts.
PDEFont PDEFontCreateFromCosObj(CosObj dict);  // raises when the object is not a font dictionary
CosObj PDEFontGetCosObj(PDEFont font);
bool PDEFontIsMultiByte(PDEFont font);

// What the content interpreter asks of a font.
struct PDFontCode {
  uint32_t code = 0;
  uint8_t numBytes = 1;  // bytes taken from the string, 1..4
};
// Splits the next character code off a string of n > 0 bytes (one byte for simple fonts; by the
// CMap's codespace ranges for Type 0 fonts).
PDFontCode PDFontNextCode(PDFont font, const uint8_t* bytes, size_t n);
// Writing mode: true for vertical (a Type 0 font with a vertical CMap).
bool PDFontIsVertical(PDFont font);
// The displacement of a code in text space units x 1000 (for Type 3 fonts the width through the
// font matrix): horizontal fonts (w0, 0), vertical fonts (0, w1).
void PDFontGetDisplacement(PDFont font, PDFontCode code, double* w0, double* w1);
// Vertical fonts: the position vector from the horizontal to the vertical origin (x 1000).
void PDFontGetVerticalOrigin(PDFont font, PDFontCode code, double* vx, double* vy);
// Top and bottom of the glyph cells in text space units x 1000: the descriptor's ascent and
// descent, else the font bounding box, else 800 and -200 (Type 3: through the font matrix).
void PDFontGetCellHeights(PDFont font, double* ascent, double* descent);
