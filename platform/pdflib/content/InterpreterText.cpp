// Text objects, text state and showing text glyph by glyph.
#include "internal/InterpreterImpl.h"

#include "cos/internal/CosInternal.h"

namespace {

// Render modes 4 to 7 add the glyphs to the clip.
bool Clips(int renderMode) { return renderMode >= 4 && renderMode <= 7; }

}  // namespace

ContentFontPtr ContentInterpreter::Impl::FontOf(CosObj dict) { return fonts->Get(dict); }

bool ContentInterpreter::Impl::TextOperator(const ContentOp& op) {
  const std::string_view name = op.name;
  TextState& t = state.text;
  double n[6];
  auto startTextIfNeeded = [&] {
    if (inText) return;
    // Text outside a text object: read as if BT came first.
    Warn("text operator outside BT/ET");
    inText = true;
    textMatrix = lineMatrix = Affine();
    textCtm = state.ctm;
    sink.BeginText(op, Snapshot());
  };
  auto nextLine = [&](double tx, double ty) {
    lineMatrix = Affine{1, 0, 0, 1, tx, ty}.Then(lineMatrix);
    textMatrix = lineMatrix;
  };
  if (name == "BT") {
    if (inText) Warn("BT inside a text object");
    inText = true;
    textMatrix = lineMatrix = Affine();
    textCtm = state.ctm;
    textClip.clear();
    textClips = false;
    sink.BeginText(op, Snapshot());
    return true;
  }
  if (name == "ET") {
    if (!inText) {
      Warn("ET without BT");
      return true;
    }
    EndTextObject(op);
    return true;
  }
  if (name == "Tc" || name == "Tw" || name == "Tz" || name == "TL" || name == "Ts" || name == "Tr") {
    if (!TakeNumbers(op, 1, n)) return false;
    if (name == "Tc") t.charSpacing = n[0];
    else if (name == "Tw") t.wordSpacing = n[0];
    else if (name == "Tz") t.horizontalScale = n[0] / 100.0;
    else if (name == "TL") t.leading = n[0];
    else if (name == "Ts") t.rise = n[0];
    else t.renderMode = (n[0] >= 0 && n[0] <= 7) ? static_cast<int>(n[0]) : 0;
    Changed();
    return true;
  }
  if (name == "Tf") {
    if (op.Count() < 2 || !op[op.Count() - 2].IsName() || !op[op.Count() - 1].IsNumber()) return false;
    const std::string& fontName = op[op.Count() - 2].text;
    t.fontDict = resources->Lookup("Font", fontName);
    if (CosObjGetType(t.fontDict) != CosDict) Warn("missing font " + fontName);
    t.font = FontOf(t.fontDict);
    t.fontSize = op[op.Count() - 1].number;
    Changed();
    return true;
  }
  if (name == "Td" || name == "TD") {
    if (!TakeNumbers(op, 2, n)) return false;
    startTextIfNeeded();
    if (name == "TD") {
      t.leading = -n[1];
      Changed();
    }
    nextLine(n[0], n[1]);
    return true;
  }
  if (name == "Tm") {
    if (!TakeNumbers(op, 6, n)) return false;
    startTextIfNeeded();
    const Affine m{n[0], n[1], n[2], n[3], n[4], n[5]};
    if (!m.IsFinite()) return false;
    textMatrix = lineMatrix = m;
    return true;
  }
  if (name == "T*") {
    startTextIfNeeded();
    nextLine(0, -t.leading);
    return true;
  }
  if (name == "Tj" || name == "'" || name == "\"") {
    if (op.Count() < 1 || !op[op.Count() - 1].IsString()) return false;
    if (name == "\"") {
      if (op.Count() < 3 || !op[op.Count() - 3].IsNumber() || !op[op.Count() - 2].IsNumber()) return false;
      t.wordSpacing = op[op.Count() - 3].number;
      t.charSpacing = op[op.Count() - 2].number;
      Changed();
    }
    startTextIfNeeded();
    if (name != "Tj") nextLine(0, -t.leading);
    ShowString(op, op[op.Count() - 1].text, nullptr);
    return true;
  }
  if (name == "TJ") {
    if (op.Count() < 1 || !op[op.Count() - 1].IsArray()) return false;
    startTextIfNeeded();
    ShowString(op, {}, &op[op.Count() - 1]);
    return true;
  }
  return false;
}

void ContentInterpreter::Impl::ShowString(const ContentOp& op, const std::string& bytes, const Operand* adjustments) {
  TextState& t = state.text;
  if (!t.font) {
    Warn("text shown without a font");
    t.font = FontOf(CosObj());
    Changed();
  }
  const ContentFont& font = *t.font;
  const bool vertical = font.IsVertical();
  // Text space to the element's space: glyph matrices stay relative to the CTM at BT, also when a
  // (misplaced) cm changed it inside the text object.
  Affine toElement;
  if (!(state.ctm == textCtm)) {
    Affine inverse;
    if (textCtm.Invert(inverse)) toElement = state.ctm.Then(inverse);
  }
  const Affine cell{t.fontSize * t.horizontalScale, 0, 0, t.fontSize, 0, t.rise};
  // A horizontal glyph's origin is the pen itself: its part of the product is the same for them all.
  const Affine upright = Affine{}.Then(cell);
  std::vector<GlyphRecord> glyphs;
  size_t shownBytes = bytes.size();
  if (adjustments != nullptr)
    for (const Operand& item : adjustments->items) shownBytes += item.IsString() ? item.text.size() : 0;
  glyphs.reserve(shownBytes);
  double movedX = 0, movedY = 0;
  auto move = [&](double tx, double ty) {
    textMatrix = Affine{1, 0, 0, 1, tx, ty}.Then(textMatrix);
    movedX += tx;
    movedY += ty;
  };
  auto showBytes = [&](const std::string& s) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(s.data());
    size_t left = s.size();
    while (left > 0) {
      const CharCode code = font.NextCode(p, left);
      const size_t used = std::min<size_t>(std::max<uint8_t>(code.bytes, 1), left);
      GlyphRecord g;
      g.code = code.code;
      g.bytes = static_cast<uint8_t>(used);
      for (size_t i = 0; i < used && i < 4; ++i) g.codeBytes[i] = p[i];
      font.Displacement(code, &g.advanceX, &g.advanceY);
      if (vertical) {
        // Vertical glyphs hang from the pen by their position vector.
        font.VerticalOrigin(code, &g.originX, &g.originY);
        const Affine origin{1, 0, 0, 1, -g.originX, -g.originY};
        g.textMatrix = origin.Then(cell).Then(textMatrix).Then(toElement);
      } else {
        g.textMatrix = upright.Then(textMatrix).Then(toElement);
      }
      glyphs.push_back(g);
      const double spacing = t.charSpacing + (ContentFont::IsWordSpace(code) ? t.wordSpacing : 0);
      if (vertical) move(0, g.advanceY * t.fontSize + spacing);
      else move((g.advanceX * t.fontSize + spacing) * t.horizontalScale, 0);
      p += used;
      left -= used;
    }
  };
  if (adjustments == nullptr) {
    showBytes(bytes);
  } else {
    for (const Operand& item : adjustments->items) {
      if (item.IsString()) {
        showBytes(item.text);
      } else if (item.IsNumber()) {
        const double shift = -item.number / 1000.0 * t.fontSize;
        if (vertical) move(0, shift);
        else move(shift * t.horizontalScale, 0);
      }
    }
  }
  TextEvent event;
  event.state = Snapshot();
  event.glyphs = &glyphs;
  event.advanceX = movedX;
  event.advanceY = movedY;
  sink.ShowText(op, event);
  if (Clips(t.renderMode)) {
    textClips = true;
    if (!glyphs.empty()) textClip.push_back(TextRunRecord{event.state, std::move(glyphs)});
  }
}

void ContentInterpreter::Impl::EndTextObject(const ContentOp& op) {
  sink.EndText(op);
  inText = false;
  if (textClips && !textClip.empty()) {
    ClipEntry entry;
    entry.kind = ClipEntry::Kind::text;
    entry.matrix = textCtm;
    entry.textRuns = std::move(textClip);
    entry.marked = marked;
    PushClip(std::move(entry));
  }
  textClip.clear();
  textClips = false;
}
