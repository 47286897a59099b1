#pragma once
// The one interface between the interpreter and whoever consumes a content stream (the element
// builder, the filter writer, ...). The interpreter knows nothing of its consumers: it reports every
// operator as it stands, and what the drawing operators draw, in the state they draw it in.
#include "ContentLexer.h"
#include "ContentState.h"

class ContentResources;

struct PathEvent {
  StatePtr state;                   // clip: the clip in force while painting (before this W)
  const std::vector<int32_t>* words = nullptr;
  int paintOp = 0;                  // 1 stroke, 2 nonzero fill, 4 even-odd fill; 0 for "n"
  bool setsClip = false;
};

struct TextEvent {
  StatePtr state;
  const std::vector<GlyphRecord>* glyphs = nullptr;
  double advanceX = 0, advanceY = 0;  // the text position's move in text space (unscaled by Tm)
};

struct ImageEvent {
  StatePtr state;
  CosObj stream;                    // an image XObject; null for an inline image
  const ContentResources* resources = nullptr;  // to resolve an inline image's colour space
};

struct FormEvent {
  StatePtr state;
  CosObj stream;
  CosObj name;                      // the resource name, for writers that rename
  const ContentResources* resources = nullptr;  // a form without its own resources uses these
};

struct ShadingEvent {
  StatePtr state;
  CosObj shading;
};

struct MarkedEvent {
  MarkedPtr context;                // tag and properties; parent is the enclosing sequence
};

class ContentSink {
 public:
  virtual ~ContentSink() = default;
  // Every operator, before what it draws is reported.
  virtual void Operator(const ContentOp& op) {}
  // A colour operator's colour, as the state now holds it.
  virtual void SetColour(const ContentOp& op, bool stroking, const ColourState& colour) {}
  virtual void PaintPath(const ContentOp& op, const PathEvent& path) {}
  virtual void BeginText(const ContentOp& op, const StatePtr& state) {}
  virtual void ShowText(const ContentOp& op, const TextEvent& text) {}
  virtual void EndText(const ContentOp& op) {}
  virtual void DrawImage(const ContentOp& op, const ImageEvent& image) {}
  virtual void DrawForm(const ContentOp& op, const FormEvent& form) {}
  virtual void PaintShading(const ContentOp& op, const ShadingEvent& shading) {}
  virtual void BeginMarked(const ContentOp& op, const MarkedEvent& marked) {}
  virtual void EndMarked(const ContentOp& op) {}
};
