/*
 * Rewrites a content stream while it is interpreted, replacing chosen RGB colours and reporting
 * the glyphs painted in them. Operator passes each operator to the copy and holds back those that
 * set a colour; SetColour then learns the resolved colour and either releases the operator
 * unchanged or writes a new one. Text is matched against the same swaps through the graphics
 * state, so glyphs carry the colour from before the swap.
 */
#include "internal/RecolourWriter.h"

#include "content/internal/ColourSpaceInfo.h"
#include "filter/internal/FilterWriter.h"

#include <algorithm>
#include <cmath>

namespace {

bool IsColourOperator(std::string_view name) {
  return name == "rg" || name == "RG" || name == "sc" || name == "SC" || name == "scn" || name == "SCN";
}

// Render modes 0 to 2 and 4 to 6 fill and/or stroke; 3 and 7 draw nothing.
bool Fills(int mode) { return mode == 0 || mode == 2 || mode == 4 || mode == 6; }
bool Strokes(int mode) { return mode == 1 || mode == 2 || mode == 5 || mode == 6; }

}  // namespace

int64_t RgbOf(const ColourState& colour) {
  const ColourFamilies& f = ColourFamilies::Get();
  const bool rgb = colour.family == f.deviceRGB || colour.family == f.calRGB ||
                   (colour.family == f.iccBased && colour.components == 3);
  if (!rgb || colour.values.size() != 3) return -1;
  uint32_t value = 0;
  for (double v : colour.values) {
    // Writers round to a few decimals: a little beyond the range is still its end.
    if (!(v > -0.002 && v < 1.002)) return -1;
    // Rounds to the nearest step, so 0.5 gives 127.5 and then 128; the components 1, 0.5, 0 pack
    // to 0xFF8000.
    const long byte = std::lround(std::clamp(v, 0.0, 1.0) * 255.0);
    value = (value << 8) | static_cast<uint32_t>(byte);
  }
  return value;
}

void RecolourWriter::Operator(const ContentOp& op) { copy_.Take(op, IsColourOperator(op.name)); }

void RecolourWriter::SetColour(const ContentOp& op, bool, const ColourState& colour) {
  if (!copy_.Holds(op)) return;
  const int64_t rgb = RgbOf(colour);
  // -1 is ruled out before the cast, which would turn it into the key 0xFFFFFFFF.
  auto swap = rgb < 0 ? swaps_.end() : swaps_.find(static_cast<uint32_t>(rgb));
  if (swap == swaps_.end()) return copy_.Release(true);
  copy_.Release(false);
  changed_ = true;
  std::string text;
  // 0x80 is written as 128/255, about 0.502. Keeping the operator's name keeps fill or stroke and
  // the current colour space.
  for (int shift : {16, 8, 0}) text += ContentNumber(((swap->second >> shift) & 0xFF) / 255.0) + " ";
  text += op.name;
  copy_.Write(text);
}

int64_t RecolourWriter::SwappedColourOf(const GraphicsState& state) const {
  const int mode = state.text.renderMode;
  // Fill is tested first: in mode 2 with both colours swapped, the glyph is reported once, in its
  // fill colour.
  for (const ColourState* colour : {Fills(mode) ? &state.fill : nullptr, Strokes(mode) ? &state.stroke : nullptr}) {
    if (!colour) continue;
    const int64_t rgb = RgbOf(*colour);
    if (rgb >= 0 && swaps_.count(static_cast<uint32_t>(rgb))) return rgb;
  }
  return -1;
}

void RecolourWriter::BeginText(const ContentOp&, const StatePtr& state) { textCtm_ = state->ctm; }

void RecolourWriter::ShowText(const ContentOp&, const TextEvent& text) {
  const int64_t colour = SwappedColourOf(*text.state);
  if (colour < 0 || !glyph_) return;
  // Glyph matrices are relative to the CTM at BT.
  for (const GlyphRecord& g : *text.glyphs)
    glyph_(static_cast<uint32_t>(colour), GlyphCell(g, text.state->text.font.get(), textCtm_));
}

void RecolourWriter::DrawForm(const ContentOp&, const FormEvent& form) {
  if (form_) form_(form);
}
