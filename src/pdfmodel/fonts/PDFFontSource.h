#pragma once
// What loading a PDFFont reads of its font dictionary, behind one interface: the PDF layer's font
// calls and the dictionary's entries. The document's reader gives an implementation over the PDF
// layer; tests give their own.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ASFixed.h"

// The font descriptor's metrics as the PDF layer reports them, in 1/1000 em.
struct FontDescriptorMetrics {
  int32_t flags = 0;
  int32_t ascent = 0;
  int32_t descent = 0;
  int32_t capHeight = 0;
  int32_t xHeight = 0;
  int32_t boxLeft = 0, boxBottom = 0, boxRight = 0, boxTop = 0;
  uint8_t panose[4] = {};
};

// An embedded font program stream.
struct FontProgramStream {
  int32_t objectId = -1;       // -1 for a direct stream
  int32_t encodedLength = 0;   // length of the stream as stored
  std::string subtype;         // the stream dictionary's "Subtype" (FontFile3), empty when none
  // The decoded bytes, read only when asked; empty when the stream cannot be read.
  std::function<std::vector<uint8_t>()> readDecoded;
};

enum class CidToGidKind { kNone, kName, kStream };

class PDFFontSource {
 public:
  virtual ~PDFFontSource() = default;

  // The PDF layer has a font for the dictionary.
  virtual bool HasLibraryFont() const = 0;
  virtual int32_t ObjectId() const = 0;  // -1 for a direct dictionary
  virtual std::string BaseName() const = 0;
  virtual bool IsEmbedded() const = 0;
  virtual bool IsMultiByte() const = 0;
  // Widths of codes 0..255 in 1/1000 em; none when the layer cannot give them.
  virtual std::optional<std::array<int16_t, 256>> Widths() const = 0;
  virtual std::optional<FontDescriptorMetrics> Metrics() const = 0;
  // The font matrix; none for fonts without one (the caller uses the identity).
  virtual std::optional<ASFixedMatrix> FontMatrix() const = 0;
  // Glyph names of the 256 codes in the font's encoding; empty where a code has none.
  virtual std::array<std::string, 256> EncodingGlyphNames() const = 0;
  // Unicode of a code (1 or 2 bytes) as UTF-16 units; at most maxUnits are written; the count of
  // units the code maps to (0 for none or an error).
  virtual int TranslateToUnicode(uint32_t code, int byteCount, char16_t* out, int maxUnits) const = 0;

  // Entries of the font dictionary.
  virtual std::string Subtype() const = 0;
  virtual std::string FontStretch() const = 0;           // descriptor's "FontStretch" name, empty when none
  virtual std::optional<int32_t> FontWeight() const = 0;  // descriptor's "FontWeight"
  virtual std::optional<int32_t> FirstChar() const = 0;
  virtual std::string EncodingName() const = 0;  // "Encoding" name, or its dictionary's "BaseEncoding"
  virtual bool HasToUnicodeStream() const = 0;
  virtual bool HasDescendantArray() const = 0;
  virtual int32_t DescendantCount() const = 0;
  // The first descendant font's dictionary, when it is a dictionary.
  virtual std::unique_ptr<PDFFontSource> FirstDescendant() const = 0;
  virtual CidToGidKind CidToGidMapKind() const = 0;
  virtual std::vector<uint8_t> CidToGidMapBytes(size_t maxBytes) const = 0;
  virtual bool HasFontDescriptor() const = 0;
  // The descriptor's "FontFile", "FontFile2" or "FontFile3" stream (index 0..2), when present.
  virtual std::optional<FontProgramStream> FontFile(int index) const = 0;
  // The font's "CharProcs" dictionary: glyph procedures of a Type 3 font.
  virtual bool HasCharProcs() const = 0;
};
