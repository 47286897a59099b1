#pragma once
// The default appearance string ("DA") of a form field: its font resource name, font size and text
// colour. Accepted forms: "/Name size Tf" followed by "g" (grey), "rg" (RGB), "k" (CMYK), or "g"
// then "k"; anything else is refused.
#include <cstdint>
#include <string>
#include <vector>

#include "ASFixed.h"

class DocumentContext;
class PDFColorTransformCollection;

struct DefaultAppearance {
  std::string fontName;  // without the slash
  ASFixed size = 0;
  int32_t colour = -1;  // 0x00BBGGRR
};

// False (counted) for a string of another form or with bytes outside printable ASCII.
bool ParseDefaultAppearance(const std::string& da, DefaultAppearance* out, PDFColorTransformCollection* transforms,
                            DocumentContext* context);
// tokens[0] is the size, the rest the components of a colour of the device family (1 grey, 2 RGB,
// 3 CMYK). False when a token is not a number or the family is another.
bool ParseAppearanceColor(const std::vector<std::string>& tokens, int family, ASFixed* size, int32_t* colour,
                          PDFColorTransformCollection* transforms, DocumentContext* context);
