// Graphic states as records, with the colour spaces, fonts and patterns they name interned per
// document: elements drawn in one colour space hold one colour-space object.
#include "content/internal/ColourSpaceInfo.h"
#include "internal/PDEInternal.h"

#include <algorithm>

namespace {

std::string KeyOf(QPDFObjectHandle h) {
  if (h.isIndirect()) return "o" + std::to_string(h.getObjectID()) + "_" + std::to_string(h.getGeneration());
  if (h.isName()) return "n" + h.getName();
  return "v" + h.unparse();
}

ASFixed ToFixed(double v) { return FloatToASFixed(v); }

void FillColour(CosDocRec& doc, const ColourState& colour, const ContentResources* resources, PDEColorSpecRec& spec,
                PDERef<PDEObjectRec>& space, PDERef<PDEObjectRec>& obj) {
  space = InternColourSpace(doc, colour.space, resources);
  spec.space = space.get();
  const size_t n = colour.values.size();
  for (size_t i = 0; i < std::min<size_t>(n, 7); ++i) spec.value.color[i] = ToFixed(colour.values[i]);
  if (CosObjGetType(colour.pattern) != CosNull) {
    PDEDocCache& cache = PDECacheOf(doc);
    QPDFObjectHandle h = CosHandle(colour.pattern);
    auto make = [&] {
      auto* rec = new PDEPatternRec();
      rec->obj = colour.pattern;
      return PDERef<PDEObjectRec>::Adopt(rec);
    };
    if (h.isIndirect()) {
      auto it = cache.patterns.find(h.getObjGen());
      if (it == cache.patterns.end()) it = cache.patterns.emplace(h.getObjGen(), make()).first;
      obj = it->second;
    } else {
      obj = make();
    }
  } else if (n > 7) {
    auto* rec = new PDEDeviceNColorsRec();
    for (double v : colour.values) rec->values.push_back(ToFixed(v));
    obj = PDERef<PDEObjectRec>::Adopt(rec);
  }
  spec.value.colorObj = obj.get();
}

}  // namespace

PDEDocCache& PDECacheOf(CosDocRec& doc) {
  if (!doc.elementCache) doc.elementCache = std::make_shared<PDEDocCache>();
  return *static_cast<PDEDocCache*>(doc.elementCache.get());
}

PDERef<PDEObjectRec> InternColourSpace(CosDocRec& doc, CosObj space, const ContentResources* resources) {
  const ColourSpaceInfo info = DescribeColourSpace(space, resources);
  if (!info.valid) return {};
  PDEDocCache& cache = PDECacheOf(doc);
  const std::string key = KeyOf(CosHandle(info.space));
  auto it = cache.colourSpaces.find(key);
  if (it != cache.colourSpaces.end()) return it->second;
  auto* rec = new PDEColorSpaceRec();
  PDERef<PDEObjectRec> ref = PDERef<PDEObjectRec>::Adopt(rec);
  rec->obj = info.space;
  rec->family = info.family;
  rec->components = info.components;
  if (info.family == ColourFamilies::Get().indexed) {
    const ColourSpaceInfo base = DescribeColourSpace(CosArrayGet(info.space, 1), resources);
    rec->baseComponents = base.components;
    const CosObj hival = CosArrayGet(info.space, 2);
    rec->hiVal = CosObjGetType(hival) == CosInteger ? std::clamp(CosIntegerValue(hival), 0, 255) : 0;
  }
  cache.colourSpaces.emplace(key, ref);
  return ref;
}

FontRef InternFont(CosDocRec& doc, CosObj dict) {
  auto make = [&] {
    PDFont font = nullptr;
    // A dictionary that is no font, or one too damaged to read, leaves the run without a font.
    PDFLTry([&] { font = PDFontFromCosObj(dict); });
    return FontRef::Adopt(font);
  };
  QPDFObjectHandle h = CosHandle(dict);
  if (!h.isInitialized()) return make();
  PDEDocCache& cache = PDECacheOf(doc);
  if (!h.isIndirect()) {
    for (const auto& [handle, font] : cache.directFonts)
      if (handle.isSameObjectAs(h)) return font;
    // A document of thousands of direct fonts reads the ones beyond these without the cache.
    constexpr size_t kMaxDirectFonts = 256;
    FontRef font = make();
    if (cache.directFonts.size() < kMaxDirectFonts) cache.directFonts.emplace_back(h, font);
    return font;
  }
  auto it = cache.fonts.find(h.getObjGen());
  if (it == cache.fonts.end()) it = cache.fonts.emplace(h.getObjGen(), make()).first;
  return it->second;
}

GStatePtr MakeGStateRecord(CosDocRec& doc, const GraphicsState& state, const ContentResources* resources) {
  auto rec = std::make_shared<GStateRecord>();
  PDEGraphicState& g = rec->record;
  const GraphicsState defaults;
  const ColourFamilies& f = ColourFamilies::Get();
  FillColour(doc, state.fill, resources, g.fillColorSpec, rec->fillSpace, rec->fillObj);
  FillColour(doc, state.stroke, resources, g.strokeColorSpec, rec->strokeSpace, rec->strokeObj);
  auto colourSet = [&](const ColourState& c) { return c.family != f.deviceGray || c.values != std::vector<double>{0.0}; };
  if (colourSet(state.fill)) g.wasSetFlags |= kPDEFillCSpaceWasSet | kPDEFillCValueWasSet;
  if (colourSet(state.stroke)) g.wasSetFlags |= kPDEStrokeCSpaceWasSet | kPDEStrokeCValueWasSet;
  g.lineWidth = ToFixed(state.lineWidth);
  g.miterLimit = ToFixed(state.miterLimit);
  g.flatness = ToFixed(state.flatness);
  g.lineCap = state.lineCap;
  g.lineJoin = state.lineJoin;
  g.renderIntent = state.intent;
  if (state.lineWidth != defaults.lineWidth) g.wasSetFlags |= kPDELineWidthWasSet;
  if (state.miterLimit != defaults.miterLimit) g.wasSetFlags |= kPDEMiterLimitWasSet;
  if (state.flatness != defaults.flatness) g.wasSetFlags |= kPDEFlatnessWasSet;
  if (state.lineCap != 0) g.wasSetFlags |= kPDELineCapWasSet;
  if (state.lineJoin != 0) g.wasSetFlags |= kPDELineJoinWasSet;
  if (state.intent != 0) g.wasSetFlags |= kPDEIntentWasSet;
  if (!state.dash.empty()) {
    g.wasSetFlags |= kPDEDashWasSet;
    if (state.dash.size() > static_cast<size_t>(kPDEMaxDashes)) doc.AddWarning("dash array cut to 11 entries");
    g.dash.dashLen = static_cast<int32_t>(std::min<size_t>(state.dash.size(), kPDEMaxDashes));
    for (int32_t i = 0; i < g.dash.dashLen; ++i) g.dash.dashes[i] = ToFixed(state.dash[i]);
    g.dash.dashPhase = ToFixed(state.dashPhase);
  }
  if (CosObjGetType(state.ext.lastDict) != CosNull) {
    auto* ext = new PDEExtGStateRec();
    ext->effects = state.ext;
    rec->extGState = PDERef<PDEObjectRec>::Adopt(ext);
    g.extGState = ext;
    g.wasSetFlags |= kPDEExtGStateWasSet;
  }
  return rec;
}
