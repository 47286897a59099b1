#include "RTFFontTable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "MSWordCharFormat.h"
#include "RTFEscape.h"

void RTFFontTable::Clear() { fonts_.assign(1, Font{"Times New Roman", {}, 1, false}); }

int32_t RTFFontTable::IndexOf(const MSWordCharFormat& format) {
  const size_t length = strnlen(format.faceName, sizeof format.faceName);
  if (length == sizeof format.faceName) return 0;
  Font wanted{std::string(format.faceName, length), {}, format.family, format.fixedPitch != 0};
  std::memcpy(wanted.panose, format.panose, sizeof wanted.panose);
  for (size_t i = 0; i < fonts_.size(); ++i) {
    const Font& f = fonts_[i];
    if (f.name == wanted.name && std::memcmp(f.panose, wanted.panose, 10) == 0 && f.family == wanted.family &&
        f.fixedPitch == wanted.fixedPitch)
      return int32_t(i);
  }
  fonts_.push_back(wanted);
  return int32_t(fonts_.size() - 1);
}

namespace {

const char* FamilyWord(int32_t family) {
  static const char* const kWords[] = {"\\fnil", "\\froman", "\\fswiss", "\\fmodern",
                                       "\\fscript", "\\fdecor", "\\ftech", "\\fbidi"};
  return family >= 0 && family < 8 ? kWords[family] : "";
}

// A ';' would end the name early inside the font table.
void AppendFontName(std::string& out, const std::string& name) {
  std::string escaped;
  AppendEscapedUtf8(escaped, name);
  for (char c : escaped) {
    if (c == ';')
      out += "\\'3b";
    else
      out += c;
  }
}

}  // namespace

// No ';' may follow the group's name: readers take it for an unnamed first font and lose the table.
void RTFFontTable::AppendTo(std::string& out) const {
  out += "{\\fonttbl";
  for (size_t i = 0; i < fonts_.size(); ++i) {
    const Font& f = fonts_[i];
    AppendControl(out, "{\\f", int64_t(i));
    out += FamilyWord(f.family);
    if (f.fixedPitch) out += "\\fprq1";
    if (std::any_of(f.panose, f.panose + 10, [](uint8_t b) { return b != 0; })) {
      char panose[24];
      for (int k = 0; k < 10; ++k) std::snprintf(panose + 2 * k, 3, "%02X", f.panose[k]);
      out += "{\\*\\panose ";
      out += panose;
      out += '}';
    }
    out += ' ';
    AppendFontName(out, f.name);
    out += ";}";
  }
  out += "}\n";
}

int32_t RTFColorTable::IndexOf(int32_t color) {
  auto found = std::find(colors_.begin(), colors_.end(), color);
  if (found != colors_.end()) return int32_t(found - colors_.begin());
  colors_.push_back(color);
  return int32_t(colors_.size() - 1);
}

void RTFColorTable::AppendTo(std::string& out) const {
  out += "{\\colortbl";
  for (int32_t color : colors_) {
    if (color != -1) {
      AppendControl(out, "\\red", color & 0xFF);
      AppendControl(out, "\\green", (color >> 8) & 0xFF);
      AppendControl(out, "\\blue", (color >> 16) & 0xFF);
    }
    out += ';';
  }
  out += "}\n{\\*\\defchp }\n";
}
