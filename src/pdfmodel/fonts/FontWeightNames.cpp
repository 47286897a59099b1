// Type 1 weight words and their weight classes.
#include "FontWeightNames.h"

#include <strings.h>

#include <string>

namespace {

struct WeightWord {
  const char* text;
  int32_t weight;
  bool programOnly;
};

constexpr WeightWord kWeightWords[] = {
    {"Thin", 100, false},       {"UltraLight", 200, false}, {"ExtraLight", 200, false},
    {"Light", 300, false},      {"Book", 400, false},       {"405", 400, true},
    {"Regular", 400, false},    {"Normal", 400, false},     {"Medium", 500, false},
    {"Demi", 600, false},       {"DemiBold", 600, false},   {"SemiBold", 600, false},
    {"Bold", 700, false},       {"ExtraBold", 800, false},  {"Extra Bold", 800, false},
    {"UltraBold", 800, false},  {"Heavy", 900, false},      {"Black", 900, false},
    {"Ultra", 900, false},      {"UltraBlack", 900, false}, {"Fat", 1000, false},
    {"ExtraBlack", 1000, false},
};

int32_t Lookup(std::string_view text, bool program) {
  const std::string key(text);
  for (const WeightWord& w : kWeightWords) {
    if (w.programOnly && !program) continue;
    if (strcasecmp(key.c_str(), w.text) == 0) return w.weight;
  }
  return 0;
}

}  // namespace

int32_t ProgramWeightFromText(std::string_view text) { return Lookup(text, true); }
int32_t CatalogueWeightFromText(std::string_view text) { return Lookup(text, false); }
