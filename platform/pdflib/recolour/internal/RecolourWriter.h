#pragma once
// A consumer of the interpreter that writes a stream again as it stands, except the colour
// operators that set a colour to be swapped, and tells which glyphs are drawn in such a colour.
#include "content/internal/ContentSink.h"
#include "content/internal/GlyphCell.h"
#include "filter/internal/OperatorCopy.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

// from -> to, 0xRRGGBB.
using ColourSwaps = std::unordered_map<uint32_t, uint32_t>;

// The 0xRRGGBB of a colour of an RGB space; -1 for another space or a value outside 0 to 1.
int64_t RgbOf(const ColourState& colour);

class RecolourWriter : public ContentSink {
 public:
  // glyph: a glyph drawn in a swapped colour (the colour before the swap), its cell in the space of
  // the stream's initial CTM's target. form: a form this stream draws.
  using GlyphProc = std::function<void(uint32_t colour, const GlyphCorners& cell)>;
  using FormProc = std::function<void(const FormEvent& form)>;
  RecolourWriter(const ColourSwaps& swaps, GlyphProc glyph, FormProc form)
      : swaps_(swaps), glyph_(std::move(glyph)), form_(std::move(form)) {}

  // The stream written; call once the interpreter is done.
  std::string Finish() { return copy_.Finish(); }
  bool Changed() const { return changed_; }

  void Operator(const ContentOp& op) override;
  void SetColour(const ContentOp& op, bool stroking, const ColourState& colour) override;
  void BeginText(const ContentOp& op, const StatePtr& state) override;
  void ShowText(const ContentOp& op, const TextEvent& text) override;
  void DrawForm(const ContentOp& op, const FormEvent& form) override;

 private:
  // The swapped colour a glyph drawn in this state shows, or -1.
  int64_t SwappedColourOf(const GraphicsState& state) const;

  const ColourSwaps& swaps_;
  GlyphProc glyph_;
  FormProc form_;
  // A colour operator waits until its colour is known.
  OperatorCopy copy_;
  bool changed_ = false;
  Affine textCtm_;
};
