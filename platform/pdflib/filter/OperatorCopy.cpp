#include "internal/OperatorCopy.h"

void OperatorCopy::Write(std::string_view bytes) {
  out_.append(bytes);
  out_.push_back('\n');
}

void OperatorCopy::Release(bool keep) {
  if (!held_) return;
  held_ = false;
  if (keep) Write(heldRaw_);
}

void OperatorCopy::Take(const ContentOp& op, bool hold) {
  // An operator that was never reported on stays as it was.
  Release(true);
  if (op.index < 0) return;  // operators the interpreter adds at the end (ET, EMC) are not the stream's
  if (!hold) {
    Write(op.raw);
    return;
  }
  held_ = true;
  heldIndex_ = op.index;
  heldRaw_.assign(op.raw);
}

std::string OperatorCopy::Finish() {
  Release(true);
  return std::move(out_);
}
