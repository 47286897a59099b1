#pragma once
// The program's own copy of the graphic state under which a content element is drawn: colours
// resolved to RGB, the dash pattern and line parameters, and from the extended graphic state the
// opacities, the fill overprint and the blend mode. Copying a state copies every field.
#include <cstdint>

#include "ASFixed.h"

struct PDEGraphicState;
struct PDGraphicState;
class PDFColorTransformCollection;

// A colour as the PDF library gives it: its first word, then the colour space, the component
// values and the colour object. Only compared and copied; the handles are interned per document, so
// equal handles mean equal colour spaces.
struct PDFColorRecord {
  int32_t word0 = 0;
  const void* colorSpace = nullptr;
  ASFixed values[7] = {};
  const void* colorObject = nullptr;
  bool operator==(const PDFColorRecord&) const = default;
};

enum PDFBlendMode : int32_t {
  PDFBLEND_COMPATIBLE = 0,
  PDFBLEND_NORMAL = 1,
  PDFBLEND_MULTIPLY = 2,
  PDFBLEND_DARKEN = 5,
};

class PDFGraphicState {
 public:
  static constexpr int kMaxDashes = 11;

  PDFGraphicState() { Reset(); }
  PDFGraphicState(const PDFGraphicState&) = default;
  PDFGraphicState& operator=(const PDFGraphicState&) = default;
  virtual ~PDFGraphicState() = default;

  // Every field to its default; the state is then unset again.
  void Reset();
  // Fills the state from a content element's graphic state and marks it set; colours that cannot be
  // converted stay -1 (family 0). transforms: the document's colour transforms, or null.
  void SetFromPDE(const PDEGraphicState* gs, PDFColorTransformCollection* transforms);
  // Fills the state from the older enumeration's graphic state: only device colours are converted,
  // a colour in any other space keeps the RGB value the state had; no transparency.
  void SetFromPDGraphicState(const PDGraphicState* pgs, PDFColorTransformCollection* transforms);

  // A state filled from a content element (or built on purpose) is set; a page object whose state
  // was never set has none.
  bool IsUnset() const { return unset_; }
  void MarkSet() { unset_ = false; }

  // The line-style code 0 (solid) to 10 of the dash pattern in units of the line width. A pattern of
  // one repeated pair is shortened to that pair, also in the stored dash count.
  int GetDashStyle();
  int GetDashCount() const { return dashCount_; }
  ASFixed GetDashPhase() const { return dashPhase_; }
  const ASFixed* GetDashes() const { return dashes_; }
  // Entries beyond the eleven the state holds are dropped; a negative count means solid.
  void SetDash(ASFixed phase, int count, const ASFixed* entries);

  // The blend-mode code of an extended graphic state's mode name (exact case); unknown names give 0.
  static int32_t BlendModeFromName(const char* name);

  PDFColorRecord& FillColorRecord() { return fillColorRecord_; }
  const PDFColorRecord& FillColorRecord() const { return fillColorRecord_; }
  int32_t GetFillRGB() const { return fillRGB_; }
  int32_t GetFillFamily() const { return fillFamily_; }
  int32_t GetStrokeRGB() const { return strokeRGB_; }
  int32_t GetStrokeFamily() const { return strokeFamily_; }
  void SetFillColor(int32_t rgb, int32_t family) { fillRGB_ = rgb, fillFamily_ = family; }
  void SetStrokeColor(int32_t rgb, int32_t family) { strokeRGB_ = rgb, strokeFamily_ = family; }

  ASFixed GetLineWidth() const { return lineWidth_; }
  ASFixed GetMiterLimit() const { return miterLimit_; }
  ASFixed GetFlatness() const { return flatness_; }
  int32_t GetLineCap() const { return lineCap_; }
  int32_t GetLineJoin() const { return lineJoin_; }
  void SetLineWidth(ASFixed v) { lineWidth_ = v; }
  void SetMiterLimit(ASFixed v) { miterLimit_ = v; }
  void SetFlatness(ASFixed v) { flatness_ = v; }
  void SetLineCap(int32_t v) { lineCap_ = v; }
  void SetLineJoin(int32_t v) { lineJoin_ = v; }

  int32_t GetBlendMode() const { return blendMode_; }
  int16_t GetFillOverprint() const { return fillOverprint_; }
  ASFixed GetFillOpacity() const { return fillOpacity_; }
  ASFixed GetStrokeOpacity() const { return strokeOpacity_; }
  void SetBlendMode(int32_t v) { blendMode_ = v; }
  void SetFillOverprint(int16_t v) { fillOverprint_ = v; }
  void SetFillOpacity(ASFixed v) { fillOpacity_ = v; }
  void SetStrokeOpacity(ASFixed v) { strokeOpacity_ = v; }

  bool operator==(const PDFGraphicState& other) const;
  bool operator!=(const PDFGraphicState& other) const { return !(*this == other); }

 private:
  PDFColorRecord fillColorRecord_;
  int32_t fillRGB_;
  int32_t fillFamily_;
  int32_t strokeRGB_;
  int32_t strokeFamily_;
  ASFixed dashPhase_;
  int32_t dashCount_;
  ASFixed dashes_[kMaxDashes];
  ASFixed lineWidth_;
  ASFixed miterLimit_;
  ASFixed flatness_;
  int32_t lineCap_;
  int32_t lineJoin_;
  int32_t blendMode_;
  int16_t fillOverprint_;
  ASFixed fillOpacity_;
  ASFixed strokeOpacity_;
  bool unset_;
};
