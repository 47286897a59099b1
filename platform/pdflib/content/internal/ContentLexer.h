#pragma once
// Splits content-stream bytes into operators with their operands (qpdf's tokenizer underneath),
// inline images included. Damaged syntax is skipped with a warning, never raised; operand stacks,
// array lengths and nesting are capped.
#include "Operand.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct ContentOp {
  std::string_view name;              // the operator ("Tj", "BI" for a whole inline image)
  const std::vector<Operand>* operands = nullptr;
  std::string_view raw;               // the operator and its operands as they stand in the stream
  int64_t index = 0;                  // position among the operators of the stream, from 0
  // Inline images only: the dictionary (abbreviations as written) and the data between ID and EI.
  const Operand* inlineDict = nullptr;
  std::string_view inlineData;

  size_t Count() const { return operands ? operands->size() : 0; }
  const Operand& operator[](size_t i) const { return (*operands)[i]; }
};

class ContentLexer {
 public:
  // Most operands kept per operator; extra ones (damage) are dropped, oldest first.
  static constexpr size_t kMaxOperands = 512;
  static constexpr size_t kMaxArrayItems = 1 << 16;
  static constexpr int kMaxNesting = 16;

  using WarningProc = std::function<void(const std::string&)>;
  ContentLexer(std::string_view data, WarningProc warn);
  ~ContentLexer();
  ContentLexer(const ContentLexer&) = delete;
  ContentLexer& operator=(const ContentLexer&) = delete;

  // The next operator; false at the end of the data.
  bool Next(ContentOp& op);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
