/*
 * Splits a default appearance string into words, recognises the operators by their position and
 * turns the numbers into a size and a colour. ParseDefaultAppearance runs Tokenize first, picks
 * the colour family from the word count and the operators, then hands the size and components to
 * ParseAppearanceColor, which converts them through PDFColorCollector. A refusal can come after
 * part of the output is written, so the output counts only when the result is true.
 */
#include "DefaultAppearance.h"

#include "DocumentContext.h"
#include "PDFColorCollector.h"
#include "ReaderStatistics.h"

namespace {

constexpr size_t kMaxTokenLength = 126;
constexpr size_t kMaxTokens = 31;

// Looks at the characters only, not at their order: "-.5" passes, while "1e3" is refused.
bool IsNumberToken(const std::string& token) {
  if (token.empty()) return false;
  for (char c : token)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-')) return false;
  return true;
}

// Space-separated words after control bytes became spaces; false (counted) for bytes outside
// printable ASCII, a word too long, or too many words.
bool Tokenize(const std::string& da, std::vector<std::string>* tokens, DocumentContext* context) {
  std::string current;
  for (char raw : da) {
    const unsigned char c = static_cast<unsigned char>(raw);
    const bool space = c == 0x00 || c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x20;
    if (!space && (c < 0x20 || c > 0x7F)) {
      CountStatistic(context, kStatDANotAscii);
      return false;
    }
    if (!space) {
      // A word of exactly 126 bytes passes; the 127th byte refuses the whole string.
      if (current.size() == kMaxTokenLength) {
        CountStatistic(context, kStatDATokenTooLong);
        return false;
      }
      current += raw;
      continue;
    }
    if (current.empty()) continue;
    if (tokens->size() == kMaxTokens) {
      CountStatistic(context, kStatDATooManyTokens);
      return false;
    }
    tokens->push_back(std::move(current));
    // A moved-from string has an unspecified value, so it is cleared before the next word grows in
    // it.
    current.clear();
  }
  // The last word may have no space after it to end it.
  if (!current.empty()) {
    if (tokens->size() == kMaxTokens) {
      CountStatistic(context, kStatDATooManyTokens);
      return false;
    }
    tokens->push_back(std::move(current));
  }
  return true;
}

}  // namespace

bool ParseAppearanceColor(const std::vector<std::string>& tokens, int family, ASFixed* size, int32_t* colour,
                          PDFColorTransformCollection* transforms, DocumentContext* context) {
  ASFixed values[kMaxColorComponents] = {};
  // Components beyond the array are still checked as numbers but not stored; those not given stay
  // 0.
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (!IsNumberToken(tokens[i])) {
      CountStatistic(context, kStatDABadNumber);
      return false;
    }
    const ASFixed v = ASCStringToFixed(tokens[i].c_str());
    if (i == 0) {
      *size = v;
    } else if (i - 1 < static_cast<size_t>(kMaxColorComponents)) {
      values[i - 1] = v;
    }
  }
  if (family < 1 || family > 3) return false;
  PDFColorCollector collector(transforms);
  if (!collector.SetDeviceSpace(family)) return false;
  return collector.ToRGB(values, colour);
}

bool ParseDefaultAppearance(const std::string& da, DefaultAppearance* out, PDFColorTransformCollection* transforms,
                            DocumentContext* context) {
  *out = DefaultAppearance();
  if (da.empty()) return false;
  std::vector<std::string> t;
  if (!Tokenize(da, &t, context)) return false;
  if (t.size() < 3) {
    CountStatistic(context, kStatDATooFewTokens);
    return false;
  }
  // Tokenize stores no empty word, so the first character exists.
  if (t[0][0] != '/') {
    CountStatistic(context, kStatDANoFontName);
    return false;
  }
  if (t[2] != "Tf") {
    CountStatistic(context, kStatDANoTf);
    return false;
  }
  out->fontName = t[0].substr(1);
  // The size, then the colour components, by the form the operators give.
  std::vector<std::string> numbers{t[1]};
  int family = 0;
  if (t.size() == 5 && t[4] == "g") {
    family = 1;
    numbers.push_back(t[3]);
  } else if (t.size() == 7 && t[6] == "rg") {
    family = 2;
    numbers.insert(numbers.end(), t.begin() + 3, t.begin() + 6);
  } else if (t.size() == 8 && t[7] == "k") {
    family = 3;
    numbers.insert(numbers.end(), t.begin() + 3, t.begin() + 7);
  } else if (t.size() == 10 && t[4] == "g" && t[9] == "k") {
    // The later "k" colour wins: "/F 12 Tf 0 g 0 0 0 1 k" gives the numbers 12, 0, 0, 0, 1, and
    // the grey value t[3] is not read.
    family = 3;
    numbers.insert(numbers.end(), t.begin() + 5, t.begin() + 9);
  } else {
    CountStatistic(context, kStatDAWrongColour);
    return false;
  }
  CountStatistic(context, kStatDAColour);
  return ParseAppearanceColor(numbers, family, &out->size, &out->colour, transforms, context);
}
