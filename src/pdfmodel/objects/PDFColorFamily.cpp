#include "PDFColorFamily.h"

#include <cstring>

namespace {

constexpr PDFColorFamilyRow kFamilies[] = {
    {PDFCOLOR_DEVICEGRAY, "DeviceGray", 1}, {PDFCOLOR_DEVICERGB, "DeviceRGB", 3}, {PDFCOLOR_DEVICECMYK, "DeviceCMYK", 4},
    {PDFCOLOR_CALGRAY, "CalGray", 1},       {PDFCOLOR_CALRGB, "CalRGB", 3},       {PDFCOLOR_LAB, "Lab", 3},
    {PDFCOLOR_ICCBASED, "ICCBased", -1},    {PDFCOLOR_PATTERN, "Pattern", -1},    {PDFCOLOR_INDEXED, "Indexed", 1},
    {PDFCOLOR_SEPARATION, "Separation", 1}, {PDFCOLOR_DEVICEN, "DeviceN", -1},
};

constexpr const char* kIntents[] = {"Perceptual", "RelativeColorimetric", "Saturation", "AbsoluteColorimetric"};

}  // namespace

const PDFColorFamilyRow* findcolorspacefamily(ASAtom name) {
  const char* text = name == ASAtomNull ? nullptr : ASAtomGetString(name);
  if (text == nullptr) return nullptr;
  for (const PDFColorFamilyRow& row : kFamilies) {
    if (std::strcmp(row.name, text) == 0) return &row;
  }
  return nullptr;
}

int32_t RenderingIntentFromName(ASAtom name) {
  const char* text = name == ASAtomNull ? nullptr : ASAtomGetString(name);
  if (text == nullptr) return PDFINTENT_RELATIVE_COLORIMETRIC;
  for (int32_t code = 0; code < 4; ++code) {
    if (std::strcmp(kIntents[code], text) == 0) return code;
  }
  return PDFINTENT_RELATIVE_COLORIMETRIC;
}
