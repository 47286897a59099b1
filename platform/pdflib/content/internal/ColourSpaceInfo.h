#pragma once
// The family and component count of a colour space as PDF writes it: a name, or an array whose
// first element names the family. Bases are followed a bounded number of steps.
#include "ContentResources.h"
#include "CosObj.h"

struct ColourSpaceInfo {
  CosObj space;        // a name or an array
  ASAtom family = 0;
  int components = 0;  // Pattern: the components of its base (0 for coloured patterns)
  bool valid = false;
};

// space: a name of a family, a resource name (looked up in resources' /ColorSpace), or an array.
ColourSpaceInfo DescribeColourSpace(CosObj space, const ContentResources* resources);

// The atoms of the family names.
struct ColourFamilies {
  ASAtom deviceGray, deviceRGB, deviceCMYK, calGray, calRGB, lab, iccBased, indexed, pattern, separation, deviceN;
  static const ColourFamilies& Get();
};
