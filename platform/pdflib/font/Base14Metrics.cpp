#include "Base14Metrics.h"

#include <algorithm>
#include <string>

int Base14Font::Width(std::string_view glyph) const {
  const char* const* end = glyphNames + glyphCount;
  const char* const* it = std::lower_bound(glyphNames, end, glyph,
                                           [](const char* n, std::string_view g) { return std::string_view(n) < g; });
  if (it == end || std::string_view(*it) != glyph) return -1;
  return widths[it - glyphNames];
}

namespace {

const Base14Font* FindExact(std::string_view name) {
  for (const Base14Font& f : Base14Fonts())
    if (name == f.name) return &f;
  return nullptr;
}

// The standard family of a family name writers use, or empty.
std::string_view StandardFamily(std::string_view family) {
  struct Alias {
    std::string_view family;
    std::string_view standard;
  };
  static constexpr Alias kAliases[] = {
      {"Helvetica", "Helvetica"},       {"Arial", "Helvetica"},
      {"ArialMT", "Helvetica"},         {"Times", "Times"},
      {"TimesNewRoman", "Times"},       {"TimesNewRomanPS", "Times"},
      {"TimesNewRomanPSMT", "Times"},   {"Courier", "Courier"},
      {"CourierNew", "Courier"},        {"CourierNewPS", "Courier"},
      {"CourierNewPSMT", "Courier"},
  };
  for (const Alias& a : kAliases)
    if (a.family == family) return a.standard;
  return {};
}

// 0 regular, 1 bold, 2 italic, 3 bold italic; -1 for a style word we do not know.
int StyleOf(std::string_view style) {
  if (style.size() > 2 && style.substr(style.size() - 2) == "MT") style.remove_suffix(2);
  if (style.empty() || style == "Roman" || style == "Regular" || style == "Plain") return 0;
  if (style == "Bold") return 1;
  if (style == "Italic" || style == "Oblique") return 2;
  if (style == "BoldItalic" || style == "BoldOblique") return 3;
  return -1;
}

std::string StandardName(std::string_view family, int style) {
  static constexpr const char* kTimes[] = {"Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic"};
  static constexpr const char* kSuffix[] = {"", "-Bold", "-Oblique", "-BoldOblique"};
  if (family == "Times") return kTimes[style];
  return std::string(family) + kSuffix[style];
}

}  // namespace

const Base14Font* Base14FontFind(std::string_view name) {
  if (const Base14Font* f = FindExact(name)) return f;
  size_t split = name.find_first_of(",-");
  std::string_view family = StandardFamily(name.substr(0, split));
  if (family.empty()) return nullptr;
  int style = StyleOf(split == std::string_view::npos ? std::string_view() : name.substr(split + 1));
  if (style < 0) return nullptr;
  return FindExact(StandardName(family, style));
}

const Base14Font& Base14StandIn(std::string_view name, int32_t flags) {
  constexpr int32_t kFixedPitch = 1 << 0, kSerif = 1 << 1, kItalic = 1 << 6, kForceBold = 1 << 18;
  std::string_view family = StandardFamily(name.substr(0, name.find_first_of(",-")));
  if (family.empty()) family = (flags & kFixedPitch) ? "Courier" : (flags & kSerif) ? "Times" : "Helvetica";
  const bool bold = name.find("Bold") != name.npos || (flags & kForceBold);
  const bool italic = name.find("Italic") != name.npos || name.find("Oblique") != name.npos || (flags & kItalic);
  return *FindExact(StandardName(family, (bold ? 1 : 0) + (italic ? 2 : 0)));
}
