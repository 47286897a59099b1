// Glyph names that producers use outside the standard glyph list.
#include <cstring>
#include <iterator>

#include "GlyphNames.h"

namespace {

struct ExtraName {
  const char* name;
  int32_t value;
};

constexpr ExtraName kExtraNames[] = {
    {".notdef", CODE_SPACE}, {"T_h", CODE_LIGATURE_TH}, {"f_i", 0xFB01}, {"f_l", 0xFB02},
    {"f_j", CODE_LIGATURE_FJ}, {"f_f", 0xFB00}, {"f_t", CODE_LIGATURE_FT}, {"f_f_i", 0xFB03},
    {"f_f_l", 0xFB04}, {"circlecopyrt", 0xA9},
    {"A_acute", 0xC1}, {"A_circumflex", 0xC2}, {"A_dieresis", 0xC4}, {"A_E", 0xC6}, {"A_grave", 0xC0},
    {"A_ring", 0xC5}, {"A_tilde", 0xC3}, {"E_acute", 0xC9}, {"E_circumflex", 0xCA},
    {"E_dieresis", 0xCB}, {"E_grave", 0xC8}, {"O_acute", 0xD3}, {"O_circumflex", 0xD4},
    {"O_dieresis", 0xD6}, {"O_grave", 0xD2}, {"O_slash", 0xD8}, {"O_tilde", 0xD5}, {"Y_acute", 0xDD},
    {"y_dieresis", 0xFF}, {"I_acute", 0xCD}, {"I_circumflex", 0xCE}, {"I_dieresis", 0xCF},
    {"I_grave", 0xCC}, {"C_cedilla", 0xC7}, {"U_acute", 0xDA}, {"U_circumflex", 0xDB},
    {"U_dieresis", 0xDC}, {"U_grave", 0xD9},
    {"Acyr", 0x410}, {"Bcyr", 0x411}, {"Vcyr", 0x412}, {"Gcyr", 0x413}, {"Dcyr", 0x414},
    {"Ecyr", 0x415}, {"Zhcyr", 0x416}, {"Zcyr", 0x417}, {"Icyr", 0x418}, {"Jcyr", 0x419},
    {"Kcyr", 0x41A}, {"Lcyr", 0x41B}, {"Mcyr", 0x41C}, {"Ncyr", 0x41D}, {"Ocyr", 0x41E},
    {"Pcyr", 0x41F}, {"Rcyr", 0x420}, {"Scyr", 0x421}, {"Tcyr", 0x422}, {"Ucyr", 0x423},
    {"Fcyr", 0x424}, {"Hcyr", 0x425}, {"Ccyr", 0x426}, {"Chcyr", 0x427}, {"Shcyr", 0x428},
    {"Shtcyr", 0x429}, {"Ergcyr", 0x42A}, {"Ermcyr", 0x42C}, {"Yucyr", 0x42E}, {"Yacyr", 0x42F},
    {"acyr", 0x430}, {"bcyr", 0x431}, {"vcyr", 0x432}, {"gcyr", 0x433}, {"dcyr", 0x434},
    {"ecyr", 0x435}, {"zhcyr", 0x436}, {"zcyr", 0x437}, {"icyr", 0x438}, {"jcyr", 0x439},
    {"kcyr", 0x43A}, {"lcyr", 0x43B}, {"mcyr", 0x43C}, {"ncyr", 0x43D}, {"ocyr", 0x43E},
    {"pcyr", 0x43F}, {"rcyr", 0x440}, {"scyr", 0x441}, {"tcyr", 0x442}, {"ucyr", 0x443},
    {"fcyr", 0x444}, {"hcyr", 0x445}, {"ccyr", 0x446}, {"chcyr", 0x447}, {"shcyr", 0x448},
    {"shtcyr", 0x449}, {"ergcyr", 0x44A}, {"ermcyr", 0x44C}, {"yucyr", 0x44E}, {"yacyr", 0x44F},
    {"equal1", 0x3D},
};
static_assert(std::size(kExtraNames) == 99, "the extra glyph-name table has 99 rows");

}  // namespace

bool extraglyphnametounicode(const char* name, int32_t* value) {
  if (name == nullptr) return false;
  for (const ExtraName& e : kExtraNames) {
    if (std::strcmp(e.name, name) == 0) {
      *value = e.value;
      return true;
    }
  }
  return false;
}
