#pragma once
// The kinds of colour space and the rendering intents, by the names PDF gives them.
#include <cstdint>

#include "ASText.h"

enum PDFColorFamily : int32_t {
  PDFCOLOR_NONE = 0,
  PDFCOLOR_DEVICEGRAY = 1,
  PDFCOLOR_DEVICERGB = 2,
  PDFCOLOR_DEVICECMYK = 3,
  PDFCOLOR_CALGRAY = 4,
  PDFCOLOR_CALRGB = 5,
  PDFCOLOR_LAB = 6,
  PDFCOLOR_ICCBASED = 7,
  PDFCOLOR_PATTERN = 8,
  PDFCOLOR_INDEXED = 9,
  PDFCOLOR_SEPARATION = 10,
  PDFCOLOR_DEVICEN = 11,
};

struct PDFColorFamilyRow {
  int32_t family;
  const char* name;
  int32_t components;  // -1: the space says (ICC profiles, DeviceN, patterns)
};

// The row of a family name; null for a name that is no colour space.
const PDFColorFamilyRow* findcolorspacefamily(ASAtom name);

enum PDFRenderingIntent : int32_t {
  PDFINTENT_PERCEPTUAL = 0,
  PDFINTENT_RELATIVE_COLORIMETRIC = 1,
  PDFINTENT_SATURATION = 2,
  PDFINTENT_ABSOLUTE_COLORIMETRIC = 3,
};

// The intent code of an intent name (exact case); any other name is relative colorimetric.
int32_t RenderingIntentFromName(ASAtom name);
