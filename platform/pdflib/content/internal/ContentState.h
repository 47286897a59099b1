#pragma once
// The graphics state the interpreter keeps, and the clip paths in force. States handed to sinks are
// immutable snapshots, shared until something changes.
#include "Affine.h"
#include "ContentFont.h"
#include "CosObj.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct ColourState {
  CosObj space;            // the colour space as resolved: a name or an array (null: DeviceGray)
  ASAtom family = 0;       // DeviceGray, DeviceRGB, ..., Pattern, Indexed, Separation, DeviceN
  int components = 1;
  std::vector<double> values{0.0};
  CosObj pattern;          // the pattern of a Pattern colour, else null
};

// The effects of every ExtGState applied so far.
struct ExtGStateEffects {
  double fillAlpha = 1, strokeAlpha = 1;
  bool fillOverprint = false, strokeOverprint = false;
  int overprintMode = 0;
  ASAtom blendMode = 0;    // the first blend mode name in force (0: Normal)
  CosObj softMask;
  CosObj lastDict;         // the last dictionary applied, null when none
};

struct TextState {
  double charSpacing = 0, wordSpacing = 0;
  double horizontalScale = 1;  // Tz / 100
  double leading = 0, fontSize = 0, rise = 0;
  int renderMode = 0;
  CosObj fontDict;
  ContentFontPtr font;
};

// A marked-content sequence: its tag and property dictionary (null for BMC).
struct MarkedContext {
  std::string tag;
  CosObj properties;
  int64_t opIndex = -1;  // the BMC or BDC operator
  std::shared_ptr<const MarkedContext> parent;
};
using MarkedPtr = std::shared_ptr<const MarkedContext>;

// One glyph as drawn: its code, where its origin is and how far it advances.
struct GlyphRecord {
  uint32_t code = 0;
  uint8_t bytes = 1;
  uint8_t codeBytes[4] = {0, 0, 0, 0};
  Affine textMatrix;       // [Tfs*Th 0 0 Tfs 0 Trise] x Tm at the origin, into the element's space
  double advanceX = 0, advanceY = 0;  // displacement per unit of font size (text space)
  double originX = 0, originY = 0;    // vertical writing: the pen less the glyph's origin (em)
};

struct GraphicsState;
using StatePtr = std::shared_ptr<const GraphicsState>;

// The glyphs of one show operator, with the state they were drawn in.
struct TextRunRecord {
  StatePtr state;
  std::vector<GlyphRecord> glyphs;
};

// A clip path or the clip text of one text object, with the matrix in force when it was set.
struct ClipEntry {
  enum class Kind { path, text } kind = Kind::path;
  std::vector<int32_t> pathWords;  // the path in its own space, words as PDEPathGetData gives them
  bool evenOdd = false;
  Affine matrix;
  std::vector<TextRunRecord> textRuns;
  MarkedPtr marked;                // the marked-content sequence it was set in, if any
};

// Clips are immutable lists: a new clip path makes a new node; restoring a state restores the node,
// so elements under one clip share one node (and so one identity).
struct ClipNode {
  std::shared_ptr<const ClipNode> parent;
  ClipEntry entry;
  int depth = 1;
};
using ClipPtr = std::shared_ptr<const ClipNode>;

struct GraphicsState {
  Affine ctm;
  ClipPtr clip;
  ColourState fill, stroke;
  double lineWidth = 1, miterLimit = 10, flatness = 1;
  int lineCap = 0, lineJoin = 0;
  std::vector<double> dash;
  double dashPhase = 0;
  ASAtom intent = 0;       // 0: RelativeColorimetric
  ExtGStateEffects ext;
  TextState text;
};
