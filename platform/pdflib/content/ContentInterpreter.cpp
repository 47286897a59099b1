// The main loop: operators in order, each to its family, the graphics state stack.
#include "internal/InterpreterImpl.h"

#include "cos/internal/CosInternal.h"

#include <string_view>

namespace {

enum class Family { path, state, colour, text, object, compatibility, type3 };

const std::unordered_map<std::string_view, Family>& Families() {
  static const std::unordered_map<std::string_view, Family> table = {
      {"m", Family::path},    {"l", Family::path},    {"c", Family::path},    {"v", Family::path},
      {"y", Family::path},    {"h", Family::path},    {"re", Family::path},   {"S", Family::path},
      {"s", Family::path},    {"f", Family::path},    {"F", Family::path},    {"f*", Family::path},
      {"B", Family::path},    {"B*", Family::path},   {"b", Family::path},    {"b*", Family::path},
      {"n", Family::path},    {"W", Family::path},    {"W*", Family::path},   {"q", Family::state},
      {"Q", Family::state},   {"cm", Family::state},  {"w", Family::state},   {"J", Family::state},
      {"j", Family::state},   {"M", Family::state},   {"d", Family::state},   {"ri", Family::state},
      {"i", Family::state},   {"gs", Family::state},  {"CS", Family::colour}, {"cs", Family::colour},
      {"SC", Family::colour}, {"SCN", Family::colour}, {"sc", Family::colour}, {"scn", Family::colour},
      {"G", Family::colour},  {"g", Family::colour},  {"RG", Family::colour}, {"rg", Family::colour},
      {"K", Family::colour},  {"k", Family::colour},  {"BT", Family::text},   {"ET", Family::text},
      {"Tc", Family::text},   {"Tw", Family::text},   {"Tz", Family::text},   {"TL", Family::text},
      {"Tf", Family::text},   {"Tr", Family::text},   {"Ts", Family::text},   {"Td", Family::text},
      {"TD", Family::text},   {"Tm", Family::text},   {"T*", Family::text},   {"Tj", Family::text},
      {"TJ", Family::text},   {"'", Family::text},    {"\"", Family::text},   {"Do", Family::object},
      {"BI", Family::object}, {"sh", Family::object}, {"BMC", Family::object}, {"BDC", Family::object},
      {"EMC", Family::object}, {"MP", Family::object}, {"DP", Family::object}, {"BX", Family::compatibility},
      {"EX", Family::compatibility}, {"d0", Family::type3}, {"d1", Family::type3}};
  return table;
}

}  // namespace

bool TakeNumbers(const ContentOp& op, size_t n, double* out) {
  if (op.Count() < n) return false;
  const size_t first = op.Count() - n;
  for (size_t i = 0; i < n; ++i) {
    if (!op[first + i].IsNumber()) return false;
    out[i] = op[first + i].number;
  }
  return true;
}

GraphicsState DefaultGraphicsState() {
  GraphicsState s;
  static const ASAtom gray = ASAtomFromString("DeviceGray");
  s.fill.family = s.stroke.family = gray;
  s.fill.space = s.stroke.space = CosWrap(QPDFObjectHandle::newName("/DeviceGray"));
  return s;
}

void ContentInterpreter::Impl::Warn(const std::string& text) {
  // Each kind of damage once per stream: a broken stream repeats the same fault thousands of times.
  if (++warned[text] == 1 && warn) warn(text);
}

const StatePtr& ContentInterpreter::Impl::Snapshot() {
  if (!snapshot) snapshot = std::make_shared<const GraphicsState>(state);
  return snapshot;
}

int32_t ContentInterpreter::Impl::Fixed(double v) {
  if (!(v > -32768.0 && v < 32768.0)) {
    if (!saturated) Warn("coordinates beyond the 16.16 range are saturated");
    saturated = true;
  }
  return FloatToASFixed(v);
}

void ContentInterpreter::Impl::Dispatch(const ContentOp& op) {
  sink.Operator(op);
  auto it = Families().find(op.name);
  bool ok = true;
  if (it == Families().end()) {
    if (compatibilityDepth == 0) Warn("unknown operator " + std::string(op.name));
    return;
  }
  switch (it->second) {
    case Family::path: ok = PathOperator(op); break;
    case Family::state: ok = StateOperator(op); break;
    case Family::colour: ok = ColourOperator(op); break;
    case Family::text: ok = TextOperator(op); break;
    case Family::object: ok = ObjectOperator(op); break;
    case Family::compatibility:
      if (op.name == "BX") ++compatibilityDepth;
      else if (compatibilityDepth > 0) --compatibilityDepth;
      break;
    case Family::type3: break;  // glyph metrics: the font's widths are what counts
  }
  if (!ok) Warn("operator " + std::string(op.name) + " with unusable operands skipped");
}

bool ContentInterpreter::Impl::StateOperator(const ContentOp& op) {
  double n[6];
  const std::string_view name = op.name;
  if (name == "q") {
    if (saved.size() >= static_cast<size_t>(kMaxStateDepth)) {
      ++ignoredSaves;
      Warn("graphics states nested too deep");
      return true;
    }
    saved.push_back(state);
    return true;
  }
  if (name == "Q") {
    if (ignoredSaves > 0) {
      --ignoredSaves;
      return true;
    }
    if (saved.empty()) {
      Warn("Q without q");
      return true;
    }
    state = std::move(saved.back());
    saved.pop_back();
    Changed();
    return true;
  }
  if (name == "cm") {
    if (!TakeNumbers(op, 6, n)) return false;
    const Affine m{n[0], n[1], n[2], n[3], n[4], n[5]};
    const Affine ctm = m.Then(state.ctm);
    if (!ctm.IsFinite()) return false;
    state.ctm = ctm;
  } else if (name == "w") {
    if (!TakeNumbers(op, 1, n)) return false;
    state.lineWidth = n[0];
  } else if (name == "J") {
    if (!TakeNumbers(op, 1, n)) return false;
    state.lineCap = DoubleToInt32(n[0]);
  } else if (name == "j") {
    if (!TakeNumbers(op, 1, n)) return false;
    state.lineJoin = DoubleToInt32(n[0]);
  } else if (name == "M") {
    if (!TakeNumbers(op, 1, n)) return false;
    state.miterLimit = n[0];
  } else if (name == "i") {
    if (!TakeNumbers(op, 1, n)) return false;
    state.flatness = n[0];
  } else if (name == "d") {
    if (op.Count() < 2 || !op[op.Count() - 2].IsArray() || !op[op.Count() - 1].IsNumber()) return false;
    const Operand& array = op[op.Count() - 2];
    state.dash.clear();
    for (const Operand& item : array.items) {
      if (!item.IsNumber()) return false;
      if (state.dash.size() >= kMaxDashItems) {
        Warn("dash array too long; cut");
        break;
      }
      state.dash.push_back(item.number);
    }
    state.dashPhase = op[op.Count() - 1].number;
  } else if (name == "ri") {
    if (op.Count() < 1 || !op[op.Count() - 1].IsName()) return false;
    state.intent = ASAtomFromString(op[op.Count() - 1].text.c_str());
  } else if (name == "gs") {
    if (op.Count() < 1 || !op[op.Count() - 1].IsName()) return false;
    CosObj dict = resources->Lookup("ExtGState", op[op.Count() - 1].text);
    if (CosObjGetType(dict) != CosDict) {
      Warn("missing graphics state " + op[op.Count() - 1].text);
      return true;
    }
    ApplyExtGState(dict);
  }
  Changed();
  return true;
}

ContentInterpreter::ContentInterpreter(ContentSink& sink, WarningProc warn, ContentFontCache* fonts)
    : impl_(std::make_unique<Impl>(sink, std::move(warn), fonts)) {}
ContentInterpreter::~ContentInterpreter() = default;

void ContentInterpreter::Run(std::string_view data, const ContentResources& resources, const GraphicsState& initial) {
  Impl& s = *impl_;
  s.resources = &resources;
  s.state = initial;
  s.Changed();
  ContentLexer lexer(data, [&](const std::string& w) { s.Warn(w); });
  ContentOp op;
  while (lexer.Next(op)) {
    try {
      s.Dispatch(op);
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception& e) {
      // A damaged object named by the operator: the operator is skipped, the stream goes on.
      s.Warn(std::string("operator ") + std::string(op.name) + " skipped: " + e.what());
    }
  }
  // What the stream left open is closed, so consumers see whole elements.
  ContentOp end;
  end.index = -1;
  static const std::vector<Operand> none;
  end.operands = &none;
  if (s.inText) {
    end.name = "ET";
    s.EndTextObject(end);
  }
  while (s.markedDepth > 0) {
    --s.markedDepth;
    end.name = "EMC";
    s.sink.EndMarked(end);
  }
}

CosObj ContentResources::Lookup(const char* category, const std::string& name) const {
  const Elsewhere* elsewhere = nullptr;
  for (const ContentResources* r = this; r != nullptr; r = r->fallback_) {
    CosObj found;
    PDFLTry([&] {
      if (CosObjGetType(r->dict_) != CosDict) return;
      CosObj group = CosDictGetKeyString(r->dict_, category);
      if (CosObjGetType(group) == CosDict) found = CosDictGetKeyString(group, name.c_str());
    });
    if (CosObjGetType(found) != CosNull) return found;
    if (r->elsewhere_) elsewhere = r->elsewhere_;
  }
  CosObj found;
  if (elsewhere) PDFLTry([&] { found = (*elsewhere)(category, name); });
  return found;
}
