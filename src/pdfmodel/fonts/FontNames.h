#pragma once
// Font names as PDF files carry them (subset tags, vendor prefixes, encoding suffixes, style words)
// turned into a clean name, a family name and style properties. Names are 8-bit text of at most
// kFontNameMax characters; longer input is cut first.
#include <cstdint>
#include <string>

inline constexpr size_t kFontNameMax = 127;

// Style properties read from style words. Weight and width class are replaced by a word that
// gives one; the flags are only ever set.
struct FontStyleProperties {
  int32_t weight = 0;
  int32_t widthClass = 0;
  bool italic = false;
  bool script = false;
  bool smallCaps = false;
};

// Removes prefixes, subset tags and suffixes, in passes until nothing changes; with stripMTPS also
// the vendor endings "MT" and "PS".
void cleanfontname(std::string& name, bool stripMTPS);
// Cuts every style word out of text and applies its properties.
void parsestylewords(std::string& text, FontStyleProperties& style);
// Removes trailing '+', ',', '-' and '_'.
void trimnametail(std::string& name);
// The name without its blanks ("Times New Roman" -> "TimesNewRoman").
std::string WithoutBlanks(std::string name);
// A Wingdings or Webdings family (any case): symbol fonts whose codes are their own.
bool IsDingbatFamily(const std::string& family);
// Whether the first n characters are all 'A'..'Z'.
bool isuppertag(const std::string& text, size_t n);

// What a PDF font's base name says about the font.
struct ParsedFontName {
  std::string cleanName;   // cleaned, style words still in it
  std::string familyName;  // style words removed
  FontStyleProperties style;
  bool serifByName = false;
  bool sansByName = false;
  bool boldByName = false;
  bool italicByName = false;  // also set from style words
  bool fixedPitchByName = false;
  bool smallCapsByName = false;  // also set from style words
  bool scriptByName = false;
  int smallCapsNameHits = 0;  // how often a small-capitals spelling was seen in the name
};

// Splits a font's base name into clean name, family name and the properties its words give;
// weight and width class start from the values given.
ParsedFontName ParseFontName(const std::string& baseName, int32_t weight, int32_t widthClass);
