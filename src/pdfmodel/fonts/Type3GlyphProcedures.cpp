// Reading the glyph procedures of a Type 3 font: advance and ink box of every glyph, blank glyphs,
// and characters for glyphs drawn as bitmaps.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>
#include <vector>

#include "DocumentContext.h"
#include "GlyphNames.h"
#include "GlyphRecognition.h"
#include "PDEContent.h"
#include "PDDoc.h"
#include "PDFFont.h"
#include "PDFFontDictionary.h"
#include "PDFFontSource.h"
#include "Type3GlyphContent.h"
#include "Type3GlyphNaming.h"
#include "Type3GlyphSource.h"
#include "Type3GlyphStatistics.h"

namespace {

constexpr size_t kHeadBytes = 255;

// A number as a content stream writes it; false for anything else.
bool ParseNumber(const std::string& token, double* value) {
  const char* first = token.data();
  const char* last = first + token.size();
  if (first != last && *first == '+') ++first;
  const auto [end, error] = std::from_chars(first, last, *value);
  return error == std::errc() && end == last && std::isfinite(*value);
}

// "wx wy d0" or "wx wy llx lly urx ury d1" at the start of a procedure.
struct Type3Advance {
  bool found = false;
  bool withBox = false;
  double values[6] = {};
};

Type3Advance ReadAdvance(const std::string& head) {
  std::istringstream in(head);
  std::vector<std::string> tokens;
  std::string token;
  while (tokens.size() < 7 && in >> token) tokens.push_back(token);
  Type3Advance advance;
  const auto numbers = [&](size_t count) {
    for (size_t i = 0; i < count; ++i)
      if (!ParseNumber(tokens[i], &advance.values[i])) return false;
    return true;
  };
  if (tokens.size() >= 7 && tokens[6] == "d1" && numbers(6)) {
    advance.found = advance.withBox = true;
  } else if (tokens.size() >= 3 && tokens[2] == "d0" && numbers(2)) {
    advance.found = true;
  }
  return advance;
}

struct ContentHolder {
  PDEContent content;
  ~ContentHolder() {
    try {
      PDERelease(content);
    } catch (const PDFLException&) {
    }
  }
};



// What one procedure gives its code.
struct Type3GlyphReading {
  Type3GlyphRecord record;
  bool pictured = false;  // drawn as one image mask
  Type3Picture picture;
  int32_t recognized = -1;  // the character an outside module read, -1 none
};

void StoreAdvance(const Type3Advance& advance, Type3GlyphRecord& record, DocumentContext* owner) {
  if (!advance.found) {
    CountStatistic(owner, kStatType3NoAdvance);
    return;
  }
  record.wx = DoubleToFixed(advance.values[0]);
  record.wy = DoubleToFixed(advance.values[1]);
  if (!advance.withBox) return;
  record.left = DoubleToFixed(advance.values[2]);
  record.bottom = DoubleToFixed(advance.values[3]);
  record.right = DoubleToFixed(advance.values[4]);
  record.top = DoubleToFixed(advance.values[5]);
}

void StoreInkBox(const Type3InkBox& box, Type3GlyphRecord& record, DocumentContext* owner) {
  if (box.IsEmpty()) {
    record.blank = true;
    CountStatistic(owner, kStatType3Blank);
    return;
  }
  record.left = DoubleToFixed(box.left);
  record.bottom = DoubleToFixed(box.bottom);
  record.right = DoubleToFixed(box.right);
  record.top = DoubleToFixed(box.top);
}

// A glyph drawn as one image mask: an outside module would read it; without one, the glyph
// templates may know its shape.
void ReadPicture(PDEContent content, const ASFixedMatrix& fontMatrix, DocumentContext* owner,
                 Type3GlyphReading& reading) {
  Type3GlyphBitmap bitmap;
  if (!get_single_glyph_image(content, &bitmap)) {
    CountStatistic(owner, kStatType3ImageNotSingle);
    return;
  }
  GLYPH_BITMAP_DESC picture;
  picture.bits = bitmap.bits.data();
  picture.width = bitmap.width;
  picture.height = bitmap.height;
  picture.bytesPerRow = (bitmap.width + 7) / 8;
  GLYPH_RECOGNITION_RESULT result;
  if (RecognizeGlyphPicture(owner, kRecognizerForFont, picture, &result) && result.count > 0) {
    reading.recognized = result.candidates[0].character;
    return;
  }
  reading.pictured = true;
  reading.picture = Type3Picture{std::move(bitmap), fontMatrix, FixedToDouble(reading.record.wx)};
}

Type3GlyphReading ReadType3Glyph(Type3GlyphProcedure& procedure, const Type3GlyphRecord& record,
                                 const ASFixedMatrix& fontMatrix, bool hasUnicode, DocumentContext* owner) {
  Type3GlyphReading reading;
  reading.record = record;
  const std::string head = procedure.Head(kHeadBytes);
  ContentHolder holder{procedure.AcquireContent()};
  if (holder.content == nullptr) CountStatistic(owner, kStatType3NoContent);
  Type3InkBox box;
  const bool measured = holder.content != nullptr && ReadType3GlyphObjects(holder.content, ASFixedMatrix{}, &box);
  if (holder.content != nullptr && !measured) CountStatistic(owner, kStatType3NotMeasured);
  StoreAdvance(ReadAdvance(head), reading.record, owner);
  if (measured) StoreInkBox(box, reading.record, owner);
  if (holder.content != nullptr && classify_glyph_content(holder.content) == kType3ContentImages) {
    if (hasUnicode) {
      ReadPicture(holder.content, fontMatrix, owner, reading);
    } else {
      CountStatistic(owner, kStatType3ImageNotSingle);
    }
  }
  return reading;
}

// The procedures of a font dictionary read through the PDF layer, with its page's resources; or
// those a source of another kind gives itself.
std::unique_ptr<Type3GlyphSource> ProceduresOfDictionary(const PDFFontSource& source, void* page) {
  const auto* dictionary = dynamic_cast<const PDFFontDictionary*>(&source);
  if (dictionary == nullptr) return nullptr;
  CosObj pageResources;
  try {
    pageResources = PDPageGetCosResources(static_cast<PDPage>(page));
  } catch (const PDFLException&) {
  }
  return std::make_unique<PdflibType3GlyphSource>(dictionary->GetDictionary(), pageResources);
}

}  // namespace

void PDFFont::ReadCharProcs(const PDFFontSource& source) {
  if (page_ == nullptr) return;
  const std::unique_ptr<Type3GlyphSource> fromDictionary = ProceduresOfDictionary(source, page_);
  const Type3GlyphSource* procedures =
      fromDictionary ? fromDictionary.get() : dynamic_cast<const Type3GlyphSource*>(&source);
  if (procedures == nullptr) return;
  const ASFixedMatrix fontMatrix = source.FontMatrix().value_or(ASFixedMatrix{});
  std::vector<int32_t> pictureCodes;
  std::vector<Type3Picture> pictures;
  procedures->ForEachCharProc([&](const std::string& name, Type3GlyphProcedure& procedure) {
    const auto named = std::find(glyphNames_.begin(), glyphNames_.end(), name);
    if (name.empty() || named == glyphNames_.end()) return;
    const int32_t code = static_cast<int32_t>(named - glyphNames_.begin());
    const bool hasUnicode = code < static_cast<int32_t>(unicode_.size());
    Type3GlyphReading reading = ReadType3Glyph(procedure, type3Glyphs_[code], fontMatrix, hasUnicode, owner_);
    type3Glyphs_[code] = reading.record;
    if (reading.recognized >= 0) unicode_[code] = reading.recognized;
    if (!reading.pictured) return;
    pictureCodes.push_back(code);
    pictures.push_back(std::move(reading.picture));
  });
  // Only codes the encoding left without a character, or gave one for want of a name that says
  // anything (all, when the font's Unicode is not to be trusted), take the characters of the
  // templates' names.
  const std::vector<const char*> names = NameType3Glyphs(pictures);
  for (size_t i = 0; i < pictureCodes.size(); ++i) {
    const int32_t code = pictureCodes[i];
    const bool open = unicode_[code] == CODE_UNMAPPED || unicodeUnreliable_ || readByBaseOnly_[code];
    if (names[i] == nullptr || !open) continue;
    const int32_t value = GlyphNameToUnicode(names[i]);
    if (value < 0) continue;
    unicode_[code] = value;
    CountStatistic(owner_, kStatType3ImageNamedByTemplate);
  }
}
