#include "Encodings.h"

bool EncodingFromName(std::string_view name, PDEncoding* encoding) {
  struct Named {
    std::string_view name;
    PDEncoding encoding;
  };
  // StandardEncoding is not a predefined name in PDF, but producers write it and readers accept it.
  static constexpr Named kNames[] = {
      {"StandardEncoding", PDEncoding::kStandard},
      {"MacRomanEncoding", PDEncoding::kMacRoman},
      {"WinAnsiEncoding", PDEncoding::kWinAnsi},
      {"PDFDocEncoding", PDEncoding::kPDFDoc},
  };
  for (const Named& n : kNames) {
    if (n.name == name) {
      *encoding = n.encoding;
      return true;
    }
  }
  return false;
}
