// Colour spaces, colours of many components, and ExtGState effects.
#include "content/internal/ColourSpaceInfo.h"
#include "internal/PDEInternal.h"

#include <cstring>

namespace {

PDEColorSpaceRec& SpaceOf(PDEColorSpace space) { return PDECast<PDEColorSpaceRec>(space, kPDEColorSpace); }

PDEColorSpaceRec& IndexedOf(PDEColorSpace space) {
  PDEColorSpaceRec& s = SpaceOf(space);
  if (s.family != ColourFamilies::Get().indexed) ASRaise(kASErrBadParm, "not an Indexed colour space");
  return s;
}

PDEColorSpace Create(CosObj space) {
  const ColourSpaceInfo info = DescribeColourSpace(space, nullptr);
  if (!info.valid) ASRaise(kPDErrBadFile, "not a colour space");
  auto* rec = new PDEColorSpaceRec();
  rec->obj = info.space;
  rec->family = info.family;
  rec->components = info.components;
  if (info.family == ColourFamilies::Get().indexed) {
    rec->baseComponents = DescribeColourSpace(CosArrayGet(info.space, 1), nullptr).components;
    const CosObj hival = CosArrayGet(info.space, 2);
    rec->hiVal = CosObjGetType(hival) == CosInteger ? std::clamp(CosIntegerValue(hival), 0, 255) : 0;
  }
  return rec;
}

const ExtGStateEffects& EffectsOf(PDEExtGState state) { return PDECast<PDEExtGStateRec>(state, kPDEExtGState).effects; }

}  // namespace

ASAtom PDEColorSpaceGetName(PDEColorSpace space) {
  return PDFLGuard([&] { return SpaceOf(space).family; });
}

int32_t PDEColorSpaceGetNumComps(PDEColorSpace space) {
  return PDFLGuard([&] { return SpaceOf(space).components; });
}

CosObj PDEColorSpaceGetCosObj(PDEColorSpace space) {
  return PDFLGuard([&] { return SpaceOf(space).obj; });
}

int32_t PDEColorSpaceGetHiVal(PDEColorSpace space) {
  return PDFLGuard([&] { return IndexedOf(space).hiVal; });
}

int32_t PDEColorSpaceGetBaseNumComps(PDEColorSpace space) {
  return PDFLGuard([&] { return IndexedOf(space).baseComponents; });
}

void PDEColorSpaceGetCTable(PDEColorSpace space, uint8_t* table) {
  PDFLGuard([&] {
    const PDEColorSpaceRec& s = IndexedOf(space);
    if (table == nullptr) ASRaise(kASErrBadParm, "null table");
    const size_t needed = static_cast<size_t>(s.hiVal + 1) * static_cast<size_t>(s.baseComponents);
    const CosObj lookup = CosArrayGet(s.obj, 3);
    std::string bytes;
    if (CosObjGetType(lookup) == CosString) bytes = CosStringValue(lookup);
    else if (CosObjGetType(lookup) == CosStream) bytes = ReadStreamData(CosHandle(lookup), true);
    else ASRaise(kPDErrBadFile, "Indexed colour space without a lookup table");
    // A short table would be read past its end: refused.
    if (bytes.size() < needed || s.baseComponents < 1) ASRaise(kPDErrBadFile, "Indexed lookup table too short");
    std::memcpy(table, bytes.data(), needed);
  });
}

PDEColorSpace PDEColorSpaceCreateFromCosObj(CosObj space) {
  return PDFLGuard([&] { return Create(space); });
}

PDEColorSpace PDEColorSpaceCreateFromName(ASAtom family) {
  return PDFLGuard([&] { return Create(CosWrap(QPDFObjectHandle::newName(std::string("/") + ASAtomGetString(family)))); });
}

ASFixed PDEDeviceNColorsGetColorValue(PDEDeviceNColors colors, int32_t index) {
  return PDFLGuard([&] {
    const auto& c = PDECast<PDEDeviceNColorsRec>(colors, kPDEDeviceNColors);
    if (index < 0 || static_cast<size_t>(index) >= c.values.size()) ASRaise(kASErrBadParm, "colour component index");
    return c.values[index];
  });
}

int32_t PDEDeviceNColorsGetNumValues(PDEDeviceNColors colors) {
  return PDFLGuard([&] { return static_cast<int32_t>(PDECast<PDEDeviceNColorsRec>(colors, kPDEDeviceNColors).values.size()); });
}

ASFixed PDEExtGStateGetOpacityFill(PDEExtGState state) {
  return PDFLGuard([&] { return FloatToASFixed(EffectsOf(state).fillAlpha); });
}

ASFixed PDEExtGStateGetOpacityStroke(PDEExtGState state) {
  return PDFLGuard([&] { return FloatToASFixed(EffectsOf(state).strokeAlpha); });
}

bool PDEExtGStateGetOPFill(PDEExtGState state) {
  return PDFLGuard([&] { return EffectsOf(state).fillOverprint; });
}

bool PDEExtGStateGetOPStroke(PDEExtGState state) {
  return PDFLGuard([&] { return EffectsOf(state).strokeOverprint; });
}

ASAtom PDEExtGStateGetBlendMode(PDEExtGState state) {
  return PDFLGuard([&] {
    const ASAtom mode = EffectsOf(state).blendMode;
    static const ASAtom normal = ASAtomFromString("Normal");
    return mode == 0 ? normal : mode;
  });
}

CosObj PDEExtGStateGetCosObj(PDEExtGState state) {
  return PDFLGuard([&] { return EffectsOf(state).lastDict; });
}
