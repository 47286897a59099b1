// Windows font families that documents name and writers keep naming, found on this system through
// metric-compatible faces: the catalogue gets a copy of each such face under the Windows names.
#include <algorithm>
#include <iterator>

#include "CFontEnumerator.h"
#include "FontNames.h"

namespace {

struct FamilyAlias {
  const char* windowsFamily;
  const char* localFamily;
  // PostScript names of the Windows faces: regular, bold, italic, bold italic.
  const char* postScriptNames[4];
};

constexpr FamilyAlias kAliases[] = {
    {"Arial", "Liberation Sans", {"ArialMT", "Arial-BoldMT", "Arial-ItalicMT", "Arial-BoldItalicMT"}},
    {"Arial Narrow", "Liberation Sans Narrow",
     {"ArialNarrow", "ArialNarrow-Bold", "ArialNarrow-Italic", "ArialNarrow-BoldItalic"}},
    {"Times New Roman", "Liberation Serif",
     {"TimesNewRomanPSMT", "TimesNewRomanPS-BoldMT", "TimesNewRomanPS-ItalicMT", "TimesNewRomanPS-BoldItalicMT"}},
    {"Courier New", "Liberation Mono",
     {"CourierNewPSMT", "CourierNewPS-BoldMT", "CourierNewPS-ItalicMT", "CourierNewPS-BoldItalicMT"}},
    {"Calibri", "Carlito", {"Calibri", "Calibri-Bold", "Calibri-Italic", "Calibri-BoldItalic"}},
    {"Cambria", "Caladea", {"Cambria", "Cambria-Bold", "Cambria-Italic", "Cambria-BoldItalic"}},
};

std::string Replace(const std::string& text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  return at == std::string::npos ? text : text.substr(0, at) + to + text.substr(at + from.size());
}

}  // namespace

void CFontEnumerator::AddWindowsFamilyAliases() {
  std::vector<WINDOWS_FONT> aliases;
  for (const FamilyAlias& alias : kAliases) {
    const bool installed = std::any_of(fonts_.begin(), fonts_.end(),
                                       [&](const WINDOWS_FONT& f) { return f.familyName == alias.windowsFamily; });
    if (installed) continue;  // the real family wins
    for (const WINDOWS_FONT& f : fonts_) {
      if (f.familyName != alias.localFamily) continue;
      WINDOWS_FONT copy = f;
      copy.familyName = alias.windowsFamily;
      copy.gdiName = WithoutBlanks(alias.windowsFamily);
      copy.fullName = Replace(f.fullName, alias.localFamily, alias.windowsFamily);
      copy.fullNameNoBlanks = WithoutBlanks(copy.fullName);
      const bool bold = f.bold || f.weight >= 600;
      const bool italic = f.italic || f.slanted;
      copy.postScriptName = alias.postScriptNames[(bold ? 1 : 0) + (italic ? 2 : 0)];
      aliases.push_back(std::move(copy));
    }
  }
  std::move(aliases.begin(), aliases.end(), std::back_inserter(fonts_));
}
