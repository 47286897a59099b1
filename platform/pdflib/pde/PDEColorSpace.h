#pragma once
// Colour spaces of elements and images, made from their PDF objects. The elements of one document
// drawn in one colour space share one object, so their graphic states compare equal by handle.
#include "PDEObject.h"

#include <cstddef>

// The family: DeviceGray, DeviceRGB, DeviceCMYK, CalGray, CalRGB, Lab, ICCBased, Indexed, Pattern,
// Separation or DeviceN.
ASAtom PDEColorSpaceGetName(PDEColorSpace space);
// Components of a colour in the space: ICC /N, DeviceN colorants, 1 for Indexed and Separation; for
// Pattern the components of its base (0 for coloured patterns).
int32_t PDEColorSpaceGetNumComps(PDEColorSpace space);
CosObj PDEColorSpaceGetCosObj(PDEColorSpace space);

// Indexed spaces: the highest index, the base space's components, and the lookup table of
// (hival + 1) x base components bytes. A table shorter than that raises kPDErrBadFile; the
// buffer must hold the full size.
int32_t PDEColorSpaceGetHiVal(PDEColorSpace space);
int32_t PDEColorSpaceGetBaseNumComps(PDEColorSpace space);
void PDEColorSpaceGetCTable(PDEColorSpace space, uint8_t* table);

// New references (release them). A name or array that is no colour space raises kPDErrBadFile.
PDEColorSpace PDEColorSpaceCreateFromCosObj(CosObj space);
PDEColorSpace PDEColorSpaceCreateFromName(ASAtom family);

// Component i of a colour of more than 7 components.
ASFixed PDEDeviceNColorsGetColorValue(PDEDeviceNColors colors, int32_t index);
int32_t PDEDeviceNColorsGetNumValues(PDEDeviceNColors colors);
