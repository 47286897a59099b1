#pragma once
// Text conversions of the EPUB writer: UTF-16 text to ASCII markup, and numbers as text that never
// depends on the locale.
#include <string>
#include <string_view>

// Safe inside XML text and attribute values: the four markup characters as entities, control
// characters as spaces, everything above ASCII as one decimal character reference (a surrogate pair
// as the one character it stands for; an unpaired surrogate as a space).
std::string EscapeEpubText(std::u16string_view text);
// A link target for an href value: &, ", < and > as entities, controls and spaces percent-encoded.
std::string EscapeEpubLink(std::string_view link);
// The value with a fixed number of decimals and a point, as "%.3f" prints in the C locale.
std::string FixedText(double value, int decimals);
// Twips as em of 12 points, three decimals.
std::string EmText(double twips);
