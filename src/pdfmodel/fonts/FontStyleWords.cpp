// Style words of font names: the table, searched in its order, and the abbreviations.
#include <cstring>
#include <iterator>

#include "FontNames.h"

namespace {

struct StyleWord {
  const char* word;
  int32_t weight;
  int32_t widthClass;
  bool italic;
  bool script;
  bool smallCaps;
};

// Order matters: the first word of the table found anywhere in the text is cut out first, so
// longer spellings precede their prefixes ("SemiBold" before "Bold", "Italic" before "It").
constexpr StyleWord kStyleWords[] = {
    {"SC900", 0, 0, false, false, false}, {"SC700", 0, 0, false, false, false},
    {"Swash", 0, 0, false, false, false}, {"Caption", 0, 0, false, false, false},
    {"Capt", 0, 0, false, false, false}, {"Capitals", 0, 0, false, false, false},
    {"Outline", 0, 0, false, false, false}, {"Titling", 0, 0, false, false, false},
    {"LF", 0, 0, false, false, false}, {"Tilt", 0, 0, false, false, false},
    {"Alternates", 0, 0, false, false, false}, {"Alternate", 0, 0, false, false, false},
    {"Alt", 0, 0, false, false, false}, {"Display", 0, 0, false, false, false},
    {"Disp", 0, 0, false, false, false}, {"Subh", 0, 0, false, false, false},
    {"SquaredCaps", 0, 0, false, false, false}, {"Rounded", 0, 0, false, false, false},
    {"Thirteen", 0, 0, false, false, false}, {"Eighteen", 0, 0, false, false, false},
    {"Nineteen", 0, 0, false, false, false}, {"Twenty", 0, 0, false, false, false},
    {"Twent1", 0, 0, false, false, false}, {"Thirty", 0, 0, false, false, false},
    {"Sixty", 0, 0, false, false, false}, {"One", 0, 0, false, false, false},
    {"Two", 0, 0, false, false, false}, {"Three", 0, 0, false, false, false},
    {"Four", 0, 0, false, false, false}, {"Five", 0, 0, false, false, false},
    {"Six", 0, 0, false, false, false}, {"Seven", 0, 0, false, false, false},
    {"Eight", 0, 0, false, false, false}, {"Nine", 0, 0, false, false, false},
    {"AB", 0, 0, false, false, false}, {"BC", 0, 0, false, false, false},
    {"90ms-RKSJ-H", 0, 0, false, false, false}, {"W3H", 0, 0, false, false, false},
    {"W3", 0, 0, false, false, false}, {"W4", 0, 0, false, false, false},
    {"W5", 0, 0, false, false, false}, {"Basic", 0, 0, false, false, false},
    {"OsF", 0, 0, false, false, false}, {"DTC", 0, 0, false, false, false},
    {"ORB2", 0, 0, false, false, false}, {"Typewriter", 0, 0, false, false, false},
    {"ent", 0, 0, false, false, false}, {"Ent", 0, 0, false, false, false},
    {"Text", 0, 0, false, false, false}, {"Fill", 0, 0, false, false, false},
    {"Forms", 0, 0, false, false, false}, {"Fraction", 0, 0, false, false, false},
    {"Gothic", 0, 0, false, false, false}, {"Greco", 0, 0, false, false, false},
    {"Figures", 0, 0, false, false, false}, {"Design", 0, 0, false, false, false},
    {"Baroque", 0, 0, false, false, false}, {"Bars", 0, 0, false, false, false},
    {"Adobe", 0, 0, false, false, false}, {"Andante", 0, 0, false, false, false},
    {"Headline", 0, 0, false, false, false}, {"Cursive", 0, 0, false, false, false},
    {"Contour", 0, 0, false, false, false}, {"Dakota", 0, 0, false, false, false},
    {"Extension", 0, 0, false, false, false}, {"Sketch", 0, 0, false, false, false},
    {"Solid", 0, 0, false, false, false}, {"Angle", 0, 0, false, false, false},
    {"Fine", 0, 0, false, false, false}, {"Symbols", 0, 0, false, false, false},
    {"Symbol", 0, 0, false, false, false}, {"Expert", 0, 0, false, false, false},
    {"UpDown", 0, 0, false, false, false}, {"Upright", 0, 0, false, false, false},
    {"BT", 0, 0, false, false, false}, {"US", 0, 0, false, false, false},
    {"Arrows", 0, 0, false, false, false}, {"Shadow", 0, 0, false, false, false},
    {"NewYork", 0, 0, false, false, false}, {"Tape", 0, 0, false, false, false},
    {"RCL", 0, 0, false, false, false},
    {"ThCnO", 100, 3, true, false, false}, {"ThCn", 100, 3, false, false, false},
    {"BdCnO", 700, 3, true, false, false},
    {"UltraCondensed", 0, 1, false, false, false}, {"UltraCond", 0, 1, false, false, false},
    {"SmallCaps", 0, 0, false, false, true}, {"Smallcaps", 0, 0, false, false, true},
    {"SmCp", 0, 0, false, false, true}, {"SmCaps", 0, 0, false, false, true},
    {"SC", 0, 0, false, false, true}, {"Caps", 0, 0, false, false, true},
    {"Slanted", 0, 0, true, false, false}, {"Slant_167", 0, 0, true, false, false},
    {"B5", 500, 0, false, false, false}, {"B6", 600, 0, false, false, false},
    {"B7i", 700, 0, true, false, false}, {"B7", 700, 0, false, false, false},
    {"B8", 800, 0, false, false, false},
    {"B9", 900, 0, false, false, false}, {"BetterBlack", 900, 0, false, false, false},
    {"BetterBlac1", 900, 0, false, false, false},
    {"ExtraBlack", 1000, 0, false, false, false}, {"ExtBlack", 1000, 0, false, false, false},
    {"XBlk", 1000, 0, false, false, false},
    {"ExtraLight", 200, 0, false, false, false},
    {"UltraBlack", 900, 0, false, false, false},
    {"UltraLight", 200, 0, false, false, false}, {"UltraLig", 200, 0, false, false, false},
    {"UltLt", 200, 0, false, false, false},
    {"ExtraBold", 800, 0, false, false, false}, {"Extrabold", 800, 0, false, false, false},
    {"ExtraBd", 800, 0, false, false, false}, {"Exbold", 800, 0, false, false, false},
    {"XBold", 800, 0, false, false, false}, {"XBd", 800, 0, false, false, false},
    {"UltraBold", 800, 0, false, false, false},
    {"DemiBold", 600, 0, false, false, false}, {"SemiBold", 600, 0, false, false, false},
    {"SemiBd", 600, 0, false, false, false}, {"Semibold", 600, 0, false, false, false},
    {"SemBol", 600, 0, false, false, false},
    {"Super", 900, 0, false, false, false}, {"Heavy", 900, 0, false, false, false},
    {"Heav", 900, 0, false, false, false}, {"Hv", 900, 0, false, false, false},
    {"Black", 900, 0, false, false, false}, {"Blac1", 900, 0, false, false, false},
    {"Blac", 900, 0, false, false, false},
    {"Bld", 700, 0, false, false, false},
    {"Blk", 900, 0, false, false, false}, {"Bl", 900, 0, false, false, false},
    {"Smbd", 600, 0, false, false, false}, {"Demi", 600, 0, false, false, false},
    {"Dem", 600, 0, false, false, false}, {"Dm", 600, 0, false, false, false},
    {"Medium", 500, 0, false, false, false}, {"Mediu1", 500, 0, false, false, false},
    {"Medi", 500, 0, false, false, false}, {"Med", 500, 0, false, false, false},
    {"Mdm", 500, 0, false, false, false}, {"Md", 500, 0, false, false, false},
    {"[BOLD]", 700, 0, false, false, false}, {"Bold", 700, 0, false, false, false},
    {"Bol", 700, 0, false, false, false}, {"Bd", 700, 0, false, false, false},
    {"Normal", 400, 0, false, false, false}, {"Book", 400, 0, false, false, false},
    {"Boo1", 400, 0, false, false, false}, {"Bk", 400, 0, false, false, false},
    {"Regular", 400, 0, false, false, false}, {"Regula1", 400, 0, false, false, false},
    {"regular", 400, 0, false, false, false}, {"Plain", 400, 0, false, false, false},
    {"Regu", 400, 0, false, false, false}, {"Reg", 400, 0, false, false, false},
    {"Light", 300, 0, false, false, false}, {"Ligh", 300, 0, false, false, false},
    {"Lgt", 300, 0, false, false, false}, {"Lt", 300, 0, false, false, false},
    {"Thin", 100, 0, false, false, false},
    {"Ultra", 900, 0, false, false, false},
    {"Fat", 1000, 0, false, false, false},
    {"Italic", 0, 0, true, false, false}, {"Itali1", 0, 0, true, false, false},
    {"Ital", 0, 0, true, false, false}, {"Itl", 0, 0, true, false, false},
    {"Ita", 0, 0, true, false, false}, {"It", 0, 0, true, false, false},
    {"Oblique", 0, 0, true, false, false}, {"Ob1", 0, 0, true, false, false},
    {"Obl", 0, 0, true, false, false},
    {"Roman", 0, 0, false, false, false}, {"Roma", 0, 0, false, false, false},
    {"Rmn", 0, 0, false, false, false},
    {"Script", 0, 0, false, true, false}, {"Scr", 0, 0, false, true, false},
    {"Compact", 0, 0, false, false, false}, {"SemiCn", 0, 0, false, false, false},
    {"SemiExt", 0, 6, false, false, false},
    {"ExtraCompressed", 0, 1, false, false, false}, {"ExtraComp", 0, 1, false, false, false},
    {"XComp", 0, 1, false, false, false}, {"XCp", 0, 1, false, false, false},
    {"Compressed", 0, 2, false, false, false}, {"Comp", 0, 2, false, false, false},
    {"Cmpr", 0, 2, false, false, false}, {"Cp", 0, 2, false, false, false},
    {"ExtraCondensed", 0, 2, false, false, false}, {"ExtraCond", 0, 2, false, false, false},
    {"ExtraCn", 0, 2, false, false, false},
    {"Condensed", 0, 3, false, false, false}, {"Condense1", 0, 3, false, false, false},
    {"Cond", 0, 3, false, false, false}, {"Con1", 0, 3, false, false, false},
    {"Cnd", 0, 3, false, false, false}, {"Cd", 0, 3, false, false, false},
    {"Cn", 0, 3, false, false, false},
    {"Expa", 0, 7, false, false, false}, {"Exp", 0, 7, false, false, false},
    {"Extra", 0, 0, false, false, false},
    {"Extended", 0, 7, false, false, false}, {"Exte", 0, 7, false, false, false},
    {"Ext", 0, 7, false, false, false}, {"Ex", 0, 7, false, false, false},
    {"Narrow", 0, 3, false, false, false},
    {"Wide", 0, 0, false, false, false},
};
static_assert(std::size(kStyleWords) == 207, "the style-word table has 207 words");

struct StyleAbbreviation {
  const char* text;
  int32_t weight;
  int32_t widthClass;
  bool italic;
};

constexpr StyleAbbreviation kAbbreviations[] = {
    {"R", 0, 0, false}, {"BI", 700, 0, true}, {"O", 0, 0, true},
    {"NBI", 700, 3, true}, {"I", 0, 0, true}, {"B", 700, 0, false},
};

void Apply(FontStyleProperties& style, int32_t weight, int32_t widthClass, bool italic, bool script,
           bool smallCaps) {
  if (weight > 0) style.weight = weight;
  if (widthClass != 0) style.widthClass = widthClass;
  style.italic |= italic;
  style.script |= script;
  style.smallCaps |= smallCaps;
}

}  // namespace

void parsestylewords(std::string& text, FontStyleProperties& style) {
  for (const StyleAbbreviation& a : kAbbreviations) {
    if (text == a.text) {
      text.clear();
      Apply(style, a.weight, a.widthClass, a.italic, false, false);
      return;
    }
  }
  // Every round removes at least one character, so the loop ends.
  for (;;) {
    bool found = false;
    for (const StyleWord& w : kStyleWords) {
      size_t at = text.find(w.word);
      if (at == std::string::npos) continue;
      text.erase(at, std::strlen(w.word));
      Apply(style, w.weight, w.widthClass, w.italic, w.script, w.smallCaps);
      found = true;
      break;
    }
    if (!found) return;
  }
}
