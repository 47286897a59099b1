#pragma once
// Weight classes of the weight words in Type 1 font information ("Bold", "Semibold", ...).
#include <cstdint>
#include <string_view>

// The weight of a font program's weight word, compared without regard to case; 0 when unknown.
// Programs also know "405" (a regular weight some producers write as a number).
int32_t ProgramWeightFromText(std::string_view text);
// The same for the installed-font catalogue, which does not take "405".
int32_t CatalogueWeightFromText(std::string_view text);
