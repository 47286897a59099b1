#include "internal/ColourSpaceInfo.h"

#include <cstring>

namespace {

// Deeper chains of bases (Indexed of a Pattern of ...) are damage or loops.
constexpr int kMaxBaseDepth = 8;

ColourSpaceInfo Describe(CosObj space, const ContentResources* resources, int depth) {
  const ColourFamilies& f = ColourFamilies::Get();
  ColourSpaceInfo info;
  info.space = space;
  if (depth > kMaxBaseDepth) return info;
  const CosType type = CosObjGetType(space);
  if (type == CosName) {
    const ASAtom name = CosNameValue(space);
    struct Simple {
      ASAtom family;
      int components;
    } simple[] = {{f.deviceGray, 1}, {f.deviceRGB, 3}, {f.deviceCMYK, 4}, {f.pattern, 0},
                  {f.calGray, 1},    {f.calRGB, 3},    {f.lab, 3}};
    for (const Simple& s : simple)
      if (name == s.family) {
        info.family = s.family;
        info.components = s.components;
        info.valid = true;
        return info;
      }
    if (resources == nullptr) return info;
    CosObj named = resources->Lookup("ColorSpace", ASAtomGetString(name));
    // A resource naming itself must not loop.
    if (CosObjGetType(named) == CosName && CosNameValue(named) == name) return info;
    if (CosObjGetType(named) == CosNull) return info;
    return Describe(named, resources, depth + 1);
  }
  if (type != CosArray || CosArrayLength(space) < 1) return info;
  const CosObj head = CosArrayGet(space, 0);
  if (CosObjGetType(head) != CosName) return info;
  const ASAtom family = CosNameValue(head);
  info.family = family;
  const int32_t length = CosArrayLength(space);
  if (family == f.iccBased) {
    const CosObj n = length > 1 ? CosDictGetKeyString(CosArrayGet(space, 1), "N") : CosObj();
    const int32_t components = CosObjGetType(n) == CosInteger ? CosIntegerValue(n) : 0;
    if (components != 1 && components != 3 && components != 4) return info;
    info.components = components;
  } else if (family == f.indexed) {
    if (length < 4 || !Describe(CosArrayGet(space, 1), resources, depth + 1).valid) return info;
    info.components = 1;
  } else if (family == f.separation) {
    info.components = 1;
  } else if (family == f.deviceN) {
    const CosObj names = length > 1 ? CosArrayGet(space, 1) : CosObj();
    if (CosObjGetType(names) != CosArray) return info;
    info.components = CosArrayLength(names);
    if (info.components < 1 || info.components > 32) return info;
  } else if (family == f.pattern) {
    info.components = length > 1 ? Describe(CosArrayGet(space, 1), resources, depth + 1).components : 0;
  } else if (family == f.calGray) {
    info.components = 1;
  } else if (family == f.calRGB || family == f.lab) {
    info.components = 3;
  } else if (family == f.deviceGray || family == f.deviceRGB || family == f.deviceCMYK) {
    // [/DeviceRGB] written as an array.
    info = Describe(head, resources, depth + 1);
    info.space = space;
    return info;
  } else {
    return info;
  }
  info.valid = true;
  return info;
}

}  // namespace

const ColourFamilies& ColourFamilies::Get() {
  static const ColourFamilies families = {
      ASAtomFromString("DeviceGray"), ASAtomFromString("DeviceRGB"), ASAtomFromString("DeviceCMYK"),
      ASAtomFromString("CalGray"),    ASAtomFromString("CalRGB"),    ASAtomFromString("Lab"),
      ASAtomFromString("ICCBased"),   ASAtomFromString("Indexed"),   ASAtomFromString("Pattern"),
      ASAtomFromString("Separation"), ASAtomFromString("DeviceN")};
  return families;
}

ColourSpaceInfo DescribeColourSpace(CosObj space, const ContentResources* resources) {
  ColourSpaceInfo info;
  info.space = space;
  if (PDFLTry([&] { info = Describe(space, resources, 0); }) != kASErrNone) info.valid = false;
  return info;
}
