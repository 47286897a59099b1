#pragma once
// The second consumer of the interpreter: writes the stream again as it stands, except what a plan
// leaves out. Paths left out keep their construction and end in "n" (their clipping stays); images
// and shadings left out vanish; text left out becomes a move of the text position by its width, so
// the text after it stays in place; forms are drawn by the names their filtered copies get.
#include "FilterPlan.h"
#include "OperatorCopy.h"

#include "content/internal/ContentSink.h"

#include <functional>
#include <string>

class FilterWriter : public ContentSink {
 public:
  // formName: the resource name under which a kept form is drawn (its filtered copy).
  using FormNamer = std::function<std::string(PDEFormRec& form)>;
  FilterWriter(const FilterPlan& plan, FormNamer formName) : plan_(plan), formName_(std::move(formName)) {}

  // The stream written; call once the interpreter is done.
  std::string Finish();

  void Operator(const ContentOp& op) override;
  void PaintPath(const ContentOp& op, const PathEvent& path) override;
  void ShowText(const ContentOp& op, const TextEvent& text) override;
  void DrawImage(const ContentOp& op, const ImageEvent& image) override;
  void DrawForm(const ContentOp& op, const FormEvent& form) override;
  void PaintShading(const ContentOp& op, const ShadingEvent& shading) override;
  void BeginMarked(const ContentOp& op, const MarkedEvent& marked) override;

 private:
  void Keep(const ContentOp& op, bool keep);

  const FilterPlan& plan_;
  FormNamer formName_;
  // Operators that draw wait for the report of what they drew; the others are written at once.
  OperatorCopy copy_;
};

// A number as content streams write it: no exponent, no trailing zeros, locale-free.
std::string ContentNumber(double value);
// A name as content streams write it, with the slash and delimiters escaped.
std::string ContentName(std::string_view name);
