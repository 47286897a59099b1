#pragma once
// The interpreter's working parts, shared by the files that handle each family of operators.
#include "ContentInterpreter.h"

#include <qpdf/QPDFObjectHandle.hh>

#include <map>
#include <unordered_map>
#include <vector>

struct ContentInterpreter::Impl {
  ContentSink& sink;
  WarningProc warn;
  const ContentResources* resources = nullptr;

  GraphicsState state;
  StatePtr snapshot;                 // of state, made when first needed after a change
  std::vector<GraphicsState> saved;  // q
  int ignoredSaves = 0;              // q beyond the depth limit, each ended by a Q

  // The path being built.
  std::vector<int32_t> path;
  bool hasCurrentPoint = false;
  double currentX = 0, currentY = 0, startX = 0, startY = 0;
  int pendingClip = 0;               // 0 none, 1 W, 2 W*
  bool pathTooLong = false;
  bool saturated = false;

  // The text object.
  bool inText = false;
  Affine textMatrix, lineMatrix;
  Affine textCtm;                    // the CTM at BT: glyph matrices are relative to it
  std::vector<TextRunRecord> textClip;
  bool textClips = false;

  MarkedPtr marked;
  int markedDepth = 0;
  int compatibilityDepth = 0;
  ContentFontCache* fonts = nullptr;  // the document's, or own
  std::unique_ptr<ContentFontCache> ownFonts;
  std::unordered_map<std::string, int> warned;

  Impl(ContentSink& s, WarningProc w, ContentFontCache* cache) : sink(s), warn(std::move(w)), fonts(cache) {
    if (!fonts) {
      ownFonts = std::make_unique<ContentFontCache>();
      fonts = ownFonts.get();
    }
  }

  void Warn(const std::string& text);
  void Changed() { snapshot.reset(); }
  const StatePtr& Snapshot();

  void Dispatch(const ContentOp& op);

  // Families of operators; each returns false when the operands do not fit.
  bool PathOperator(const ContentOp& op);
  bool StateOperator(const ContentOp& op);
  bool ColourOperator(const ContentOp& op);
  bool TextOperator(const ContentOp& op);
  bool ObjectOperator(const ContentOp& op);

  void AddPathWord(int32_t w) { path.push_back(w); }
  int32_t Fixed(double v);
  void Paint(const ContentOp& op, int paintOp, bool close);
  void PushClip(ClipEntry entry);
  void ShowString(const ContentOp& op, const std::string& bytes, const Operand* adjustments);
  void EndTextObject(const ContentOp& op);
  ContentFontPtr FontOf(CosObj dict);
  void ApplyExtGState(CosObj dict);
};

// Numbers of an operator: false unless there are at least n numbers at the end of the operands.
bool TakeNumbers(const ContentOp& op, size_t n, double* out);
