#pragma once
// A stream written again by a consumer of the interpreter: each operator as it stands, except one
// held back until the interpreter has reported what it does, when the consumer writes it as it
// stood, writes something else in its place, or leaves it out.
#include "content/internal/ContentLexer.h"

#include <string>
#include <string_view>

class OperatorCopy {
 public:
  // Each operator, before anything of it is reported: held when hold is true, else written.
  void Take(const ContentOp& op, bool hold);
  // Whether op is the operator held.
  bool Holds(const ContentOp& op) const { return held_ && heldIndex_ == op.index; }
  const std::string& Held() const { return heldRaw_; }
  // Ends the hold, writing the operator as it stood when keep is true.
  void Release(bool keep);
  void Write(std::string_view bytes);
  // The stream written; call once the interpreter is done.
  std::string Finish();

 private:
  std::string out_;
  bool held_ = false;
  int64_t heldIndex_ = -1;
  std::string heldRaw_;
};
