#pragma once
// The operands of a content-stream operator: plain values, not objects of a document (names of
// resources are looked up by the interpreter).
#include <qpdf/QPDFObjectHandle.hh>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class OperandKind : uint8_t { Null, Bool, Number, Name, String, Array, Dict, Bad };

struct Operand {
  Operand() = default;
  explicit Operand(OperandKind k) : kind(k) {}

  OperandKind kind = OperandKind::Null;
  bool boolean = false;
  bool integer = false;    // a number written without a decimal point
  double number = 0;
  std::string text;        // name without the slash, or the string's bytes
  std::vector<Operand> items;  // array elements; dictionary keys (names) and values in turn

  bool IsNumber() const { return kind == OperandKind::Number; }
  bool IsName() const { return kind == OperandKind::Name; }
  bool IsString() const { return kind == OperandKind::String; }
  bool IsArray() const { return kind == OperandKind::Array; }
  bool IsDict() const { return kind == OperandKind::Dict; }
  // The value of a dictionary operand's key; null when absent or not a dictionary.
  const Operand* Find(std::string_view key) const;
};

// An operand as a direct object (property lists and inline image dictionaries written inline).
QPDFObjectHandle OperandToObject(const Operand& operand, int depth = 0);
