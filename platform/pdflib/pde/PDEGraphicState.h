#pragma once
// The graphic state an element is drawn in, as a record, and the effects of ExtGState dictionaries.
#include "PDEObject.h"

struct PDEColorValueRec {
  ASFixed color[7] = {0, 0, 0, 0, 0, 0, 0};
  // The pattern of a Pattern colour, or the PDEDeviceNColors of a colour of more than 7 components;
  // null otherwise.
  PDEObject colorObj = nullptr;
};

struct PDEColorSpecRec {
  PDEColorSpace space = nullptr;
  PDEColorValueRec value;
};

constexpr int kPDEMaxDashes = 11;

struct PDEDashRec {
  ASFixed dashPhase = 0;
  int32_t dashLen = 0;  // at most kPDEMaxDashes; longer dash arrays are cut
  ASFixed dashes[kPDEMaxDashes] = {};
};

// Which fields were set by the content rather than left at their defaults.
enum : uint32_t {
  kPDEFillCSpaceWasSet = 0x1,
  kPDEFillCValueWasSet = 0x2,
  kPDEStrokeCSpaceWasSet = 0x4,
  kPDEStrokeCValueWasSet = 0x8,
  kPDEDashWasSet = 0x10,
  kPDELineWidthWasSet = 0x20,
  kPDEMiterLimitWasSet = 0x40,
  kPDELineCapWasSet = 0x80,
  kPDELineJoinWasSet = 0x100,
  kPDEFlatnessWasSet = 0x200,
  kPDEIntentWasSet = 0x400,
  kPDEExtGStateWasSet = 0x800,
};

// The handles in the record belong to the element it was read from: valid while the element is.
// The graphic state of the older graphic enumeration: colours in device spaces only, named by
// their family ("DeviceGray", "DeviceRGB", "DeviceCMYK"; any other space is not resolved there),
// and at most ten dash entries.
struct PDColorValueRec {
  ASAtom space = 0;
  ASFixed value[4] = {0, 0, 0, 0};
};

constexpr int kPDMaxDashes = 10;

struct PDGraphicState {
  ASFixedMatrix ctm{fixedOne, 0, 0, fixedOne, 0, 0};
  PDColorValueRec fillColor;
  PDColorValueRec strokeColor;
  ASFixed lineWidth = fixedOne;
  int32_t lineCap = 0;
  int32_t lineJoin = 0;
  ASFixed miterLimit = Int16ToFixed(10);
  int32_t dashCount = 0;
  ASFixed dashes[kPDMaxDashes] = {};
  ASFixed dashPhase = 0;
  ASFixed flatness = 0;
};

struct PDEGraphicState {
  uint32_t wasSetFlags = 0;
  PDEColorSpecRec fillColorSpec;
  PDEColorSpecRec strokeColorSpec;
  ASFixed lineWidth = fixedOne;
  ASFixed miterLimit = Int16ToFixed(10);
  ASFixed flatness = fixedOne;
  int32_t lineCap = 0;
  int32_t lineJoin = 0;
  PDEDashRec dash;
  ASAtom renderIntent = 0;
  PDEExtGState extGState = nullptr;  // the effects of the ExtGStates in force; null when none was applied
};

// The effective values in force: opacities, overprint of fills (the fill's own op, else OP) and the
// blend mode (the first name when an array was given).
ASFixed PDEExtGStateGetOpacityFill(PDEExtGState state);
ASFixed PDEExtGStateGetOpacityStroke(PDEExtGState state);
bool PDEExtGStateGetOPFill(PDEExtGState state);
bool PDEExtGStateGetOPStroke(PDEExtGState state);
ASAtom PDEExtGStateGetBlendMode(PDEExtGState state);
// The last ExtGState dictionary applied.
CosObj PDEExtGStateGetCosObj(PDEExtGState state);
