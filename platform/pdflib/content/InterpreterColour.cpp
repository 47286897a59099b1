// Colour operators and extended graphics states.
#include "internal/ColourSpaceInfo.h"
#include "internal/InterpreterImpl.h"

#include "cos/internal/CosInternal.h"

#include <algorithm>

namespace {

constexpr size_t kMaxComponents = 32;

CosObj DeviceName(const char* name) { return CosWrap(QPDFObjectHandle::newName(std::string("/") + name)); }

// The colour a space starts with: black, no ink for separations and DeviceN tints of 1.
std::vector<double> InitialColour(const ColourSpaceInfo& info) {
  const ColourFamilies& f = ColourFamilies::Get();
  if (info.family == f.pattern) return {};
  std::vector<double> values(static_cast<size_t>(info.components), 0.0);
  if (info.family == f.deviceCMYK) values[3] = 1;
  if (info.family == f.separation || info.family == f.deviceN) std::fill(values.begin(), values.end(), 1.0);
  return values;
}

void SetDevice(ColourState& colour, ASAtom family, const char* name, const double* values, int count) {
  colour.family = family;
  colour.components = count;
  colour.space = DeviceName(name);
  colour.values.assign(values, values + count);
  colour.pattern = CosObj();
}

}  // namespace

bool ContentInterpreter::Impl::ColourOperator(const ContentOp& op) {
  const ColourFamilies& f = ColourFamilies::Get();
  const std::string_view name = op.name;
  const bool stroking = !name.empty() && name[0] >= 'A' && name[0] <= 'Z';
  ColourState& colour = stroking ? state.stroke : state.fill;
  double n[4];
  if (name == "G" || name == "g") {
    if (!TakeNumbers(op, 1, n)) return false;
    SetDevice(colour, f.deviceGray, "DeviceGray", n, 1);
  } else if (name == "RG" || name == "rg") {
    if (!TakeNumbers(op, 3, n)) return false;
    SetDevice(colour, f.deviceRGB, "DeviceRGB", n, 3);
  } else if (name == "K" || name == "k") {
    if (!TakeNumbers(op, 4, n)) return false;
    SetDevice(colour, f.deviceCMYK, "DeviceCMYK", n, 4);
  } else if (name == "CS" || name == "cs") {
    if (op.Count() < 1 || !op[op.Count() - 1].IsName()) return false;
    const ColourSpaceInfo info =
        DescribeColourSpace(CosWrap(QPDFObjectHandle::newName("/" + op[op.Count() - 1].text)), resources);
    if (!info.valid) {
      Warn("unknown colour space " + op[op.Count() - 1].text);
      return true;
    }
    colour.space = info.space;
    colour.family = info.family;
    colour.components = info.components;
    colour.values = InitialColour(info);
    colour.pattern = CosObj();
  } else {
    // SC, SCN, sc, scn: the components, and for a pattern its name last.
    size_t count = op.Count();
    if (count > 0 && op[count - 1].IsName()) {
      const std::string& patternName = op[count - 1].text;
      colour.pattern = resources->Lookup("Pattern", patternName);
      if (CosObjGetType(colour.pattern) == CosNull) Warn("missing pattern " + patternName);
      --count;
    }
    std::vector<double> values;
    for (size_t i = count > kMaxComponents ? count - kMaxComponents : 0; i < count; ++i) {
      if (!op[i].IsNumber()) return false;
      values.push_back(op[i].number);
    }
    if (colour.family != f.pattern && values.empty()) return false;
    colour.values = std::move(values);
  }
  Changed();
  sink.SetColour(op, stroking, colour);
  return true;
}

void ContentInterpreter::Impl::ApplyExtGState(CosObj dict) {
  auto number = [&](const char* key, double* out) {
    CosObj v = CosDictGetKeyString(dict, key);
    if (CosObjGetType(v) != CosInteger && CosObjGetType(v) != CosFixed) return false;
    *out = CosFloatValue(v);
    return true;
  };
  auto boolean = [&](const char* key, bool* out) {
    CosObj v = CosDictGetKeyString(dict, key);
    if (CosObjGetType(v) != CosBoolean) return false;
    *out = CosBooleanValue(v);
    return true;
  };
  double v = 0;
  if (number("LW", &v)) state.lineWidth = v;
  if (number("LC", &v)) state.lineCap = DoubleToInt32(v);
  if (number("LJ", &v)) state.lineJoin = DoubleToInt32(v);
  if (number("ML", &v)) state.miterLimit = v;
  if (number("FL", &v)) state.flatness = v;
  if (number("CA", &v)) state.ext.strokeAlpha = std::clamp(v, 0.0, 1.0);
  if (number("ca", &v)) state.ext.fillAlpha = std::clamp(v, 0.0, 1.0);
  if (number("OPM", &v)) state.ext.overprintMode = DoubleToInt32(v);
  bool flag = false;
  // OP sets both; op, when present, sets the fill's own.
  if (boolean("OP", &flag)) state.ext.strokeOverprint = state.ext.fillOverprint = flag;
  if (boolean("op", &flag)) state.ext.fillOverprint = flag;
  const CosObj ri = CosDictGetKeyString(dict, "RI");
  if (CosObjGetType(ri) == CosName) state.intent = CosNameValue(ri);
  const CosObj dash = CosDictGetKeyString(dict, "D");
  if (CosObjGetType(dash) == CosArray && CosArrayLength(dash) == 2 && CosObjGetType(CosArrayGet(dash, 0)) == CosArray) {
    const CosObj items = CosArrayGet(dash, 0);
    state.dash.clear();
    for (int32_t i = 0; i < CosArrayLength(items) && state.dash.size() < kMaxDashItems; ++i)
      state.dash.push_back(CosFloatValue(CosArrayGet(items, i)));
    state.dashPhase = CosFloatValue(CosArrayGet(dash, 1));
  }
  const CosObj blend = CosDictGetKeyString(dict, "BM");
  if (CosObjGetType(blend) == CosName) {
    state.ext.blendMode = CosNameValue(blend);
  } else if (CosObjGetType(blend) == CosArray && CosArrayLength(blend) > 0 &&
             CosObjGetType(CosArrayGet(blend, 0)) == CosName) {
    state.ext.blendMode = CosNameValue(CosArrayGet(blend, 0));
  }
  const CosObj mask = CosDictGetKeyString(dict, "SMask");
  if (CosObjGetType(mask) == CosDict) state.ext.softMask = mask;
  else if (CosObjGetType(mask) == CosName) state.ext.softMask = CosObj();
  const CosObj font = CosDictGetKeyString(dict, "Font");
  if (CosObjGetType(font) == CosArray && CosArrayLength(font) == 2) {
    state.text.fontDict = CosArrayGet(font, 0);
    state.text.font = FontOf(state.text.fontDict);
    state.text.fontSize = CosFloatValue(CosArrayGet(font, 1));
  }
  state.ext.lastDict = dict;
}
