#include "PostScriptCalculator.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cmath>
#include <limits>
#include <string>

#include "ASError.h"

enum class PostScriptCalculator::Op : uint8_t {
  kPushInt, kPushReal, kJumpIfFalse, kJump,
  kAbs, kAdd, kAtan, kCeiling, kCos, kCvi, kCvr, kDiv, kExp, kFloor, kIdiv, kLn, kLog, kMod, kMul, kNeg,
  kRound, kSin, kSqrt, kSub, kTruncate,
  kAnd, kBitshift, kEq, kFalse, kGe, kGt, kLe, kLt, kNe, kNot, kOr, kTrue, kXor,
  kCopy, kDup, kExch, kIndex, kPop, kRoll,
};

namespace {

using Op = PostScriptCalculator::Op;
using Instruction = PostScriptCalculator::Instruction;

constexpr size_t kMaxStack = 100;
constexpr size_t kMaxInstructions = 1 << 16;
constexpr int kMaxNesting = 64;

struct Keyword {
  std::string_view name;
  Op op;
};
constexpr Keyword kKeywords[] = {
    {"abs", Op::kAbs},       {"add", Op::kAdd},     {"atan", Op::kAtan},         {"ceiling", Op::kCeiling},
    {"cos", Op::kCos},       {"cvi", Op::kCvi},     {"cvr", Op::kCvr},           {"div", Op::kDiv},
    {"exp", Op::kExp},       {"floor", Op::kFloor}, {"idiv", Op::kIdiv},         {"ln", Op::kLn},
    {"log", Op::kLog},       {"mod", Op::kMod},     {"mul", Op::kMul},           {"neg", Op::kNeg},
    {"round", Op::kRound},   {"sin", Op::kSin},     {"sqrt", Op::kSqrt},         {"sub", Op::kSub},
    {"truncate", Op::kTruncate}, {"and", Op::kAnd}, {"bitshift", Op::kBitshift}, {"eq", Op::kEq},
    {"false", Op::kFalse},   {"ge", Op::kGe},       {"gt", Op::kGt},             {"le", Op::kLe},
    {"lt", Op::kLt},         {"ne", Op::kNe},       {"not", Op::kNot},           {"or", Op::kOr},
    {"true", Op::kTrue},     {"xor", Op::kXor},     {"copy", Op::kCopy},         {"dup", Op::kDup},
    {"exch", Op::kExch},     {"index", Op::kIndex}, {"pop", Op::kPop},           {"roll", Op::kRoll},
};

[[noreturn]] void Fail(const char* what) { ASRaise(kPDErrBadFile, std::string("calculator function: ") + what); }

// Tokens of the calculator language: braces, numbers and operator names.
class Lexer {
 public:
  explicit Lexer(std::string_view text) : text_(text) {}
  // The next token; empty at the end.
  std::string_view Next() {
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      if (c == '%') {
        while (pos_ < text_.size() && text_[pos_] != '\n' && text_[pos_] != '\r') ++pos_;
      } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0') {
        ++pos_;
      } else {
        break;
      }
    }
    if (pos_ >= text_.size()) return {};
    size_t start = pos_++;
    if (text_[start] == '{' || text_[start] == '}') return text_.substr(start, 1);
    while (pos_ < text_.size() && std::string_view(" \t\r\n\f\0{}%", 9).find(text_[pos_]) == std::string_view::npos) ++pos_;
    return text_.substr(start, pos_ - start);
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

bool ParseNumber(std::string_view t, Instruction* out) {
  std::string s(t);
  char* end = nullptr;
  errno = 0;
  long long i = std::strtoll(s.c_str(), &end, 10);
  if (end == s.c_str() + s.size() && errno == 0 && !s.empty()) {
    if (i >= std::numeric_limits<int32_t>::min() && i <= std::numeric_limits<int32_t>::max()) {
      *out = {Op::kPushInt, double(i)};
    } else {
      *out = {Op::kPushReal, double(i)};
    }
    return true;
  }
  double r = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size() || s.empty() || !std::isfinite(r)) return false;
  // Only the plain decimal forms; strtod would also take hexadecimal and "inf".
  for (char c : s)
    if (std::string_view("0123456789+-.eE").find(c) == std::string_view::npos) return false;
  *out = {Op::kPushReal, r};
  return true;
}

class Compiler {
 public:
  explicit Compiler(std::string_view program) : lexer_(program) {}

  std::vector<Instruction> Run() {
    if (lexer_.Next() != "{") Fail("the program does not start with a brace");
    std::vector<Instruction> code;
    Block(code, 0);
    return code;
  }

 private:
  // Compiles up to the closing brace of the current block.
  void Block(std::vector<Instruction>& code, int depth) {
    if (depth > kMaxNesting) Fail("nested too deeply");
    for (;;) {
      std::string_view t = lexer_.Next();
      if (t.empty()) Fail("a brace is missing");
      if (t == "}") return;
      if (t == "{") {
        Conditional(code, depth);
        continue;
      }
      Instruction in{};
      if (ParseNumber(t, &in)) {
        Emit(code, in);
        continue;
      }
      bool known = false;
      for (const Keyword& k : kKeywords) {
        if (k.name == t) {
          Emit(code, Instruction{k.op});
          known = true;
          break;
        }
      }
      if (!known) Fail("unknown operator");
    }
  }

  // "{ a } if" or "{ a } { b } ifelse", the opening brace of a already read.
  void Conditional(std::vector<Instruction>& code, int depth) {
    std::vector<Instruction> first, second;
    Block(first, depth + 1);
    std::string_view t = lexer_.Next();
    bool hasElse = t == "{";
    if (hasElse) {
      Block(second, depth + 1);
      t = lexer_.Next();
    }
    if (t != (hasElse ? "ifelse" : "if")) Fail("a procedure without if or ifelse");
    size_t start = code.size();
    Emit(code, Instruction{Op::kJumpIfFalse});
    Append(code, first);
    if (hasElse) {
      size_t jump = code.size();
      Emit(code, Instruction{Op::kJump});
      code[start].jump = uint32_t(code.size());
      Append(code, second);
      code[jump].jump = uint32_t(code.size());
    } else {
      code[start].jump = uint32_t(code.size());
    }
  }

  // Jump targets inside a block are relative to the block; moved, they shift with it.
  static void Append(std::vector<Instruction>& code, const std::vector<Instruction>& block) {
    uint32_t offset = uint32_t(code.size());
    for (Instruction in : block) {
      if (in.op == Op::kJump || in.op == Op::kJumpIfFalse) in.jump += offset;
      Emit(code, in);
    }
  }

  static void Emit(std::vector<Instruction>& code, const Instruction& in) {
    if (code.size() >= kMaxInstructions) Fail("the program is too long");
    code.push_back(in);
  }

  Lexer lexer_;
};

// Sine of an angle in degrees, exact at multiples of 90 so that "180 sin" is 0 as interpreters give it.
double SinDegrees(double degrees) {
  double d = std::fmod(degrees, 360.0);
  if (d < 0) d += 360;
  if (d == 0 || d == 180) return 0;
  if (d == 90) return 1;
  if (d == 270) return -1;
  return std::sin(d * M_PI / 180);
}

struct Value {
  enum Type : uint8_t { kInt, kReal, kBool } type = kReal;
  double v = 0;  // ints hold whole numbers in int32 range; bools 0 or 1
};

class Machine {
 public:
  void Push(Value v) {
    if (size_ >= kMaxStack) Fail("stack overflow");
    stack_[size_++] = v;
  }
  Value Pop() {
    if (size_ == 0) Fail("stack underflow");
    return stack_[--size_];
  }
  double PopNumber() {
    Value v = Pop();
    if (v.type == Value::kBool) Fail("a number was expected");
    return v.v;
  }
  int32_t PopInt() {
    Value v = Pop();
    if (v.type != Value::kInt) Fail("an integer was expected");
    return int32_t(v.v);
  }
  bool PopBool() {
    Value v = Pop();
    if (v.type != Value::kBool) Fail("a boolean was expected");
    return v.v != 0;
  }
  void PushReal(double r) {
    if (!std::isfinite(r)) Fail("undefined result");
    Push({Value::kReal, r});
  }
  // An integer result, or a real one when it leaves the integer range.
  void PushIntOrReal(double r) {
    if (r >= std::numeric_limits<int32_t>::min() && r <= std::numeric_limits<int32_t>::max())
      Push({Value::kInt, r});
    else
      PushReal(r);
  }
  void PushBool(bool b) { Push({Value::kBool, b ? 1.0 : 0.0}); }
  size_t Size() const { return size_; }
  Value& At(size_t fromTop) { return stack_[size_ - 1 - fromTop]; }

  void Execute(const std::vector<Instruction>& code) {
    for (size_t pc = 0; pc < code.size();) {
      const Instruction& in = code[pc++];
      if (in.op == Op::kJumpIfFalse) {
        if (!PopBool()) pc = in.jump;
      } else if (in.op == Op::kJump) {
        pc = in.jump;
      } else {
        Step(in);
      }
    }
  }

 private:
  void Arithmetic(Op op) {
    Value b = Pop(), a = Pop();
    if (a.type == Value::kBool || b.type == Value::kBool) Fail("a number was expected");
    bool ints = a.type == Value::kInt && b.type == Value::kInt;
    double r = op == Op::kAdd ? a.v + b.v : op == Op::kSub ? a.v - b.v : a.v * b.v;
    if (ints)
      PushIntOrReal(r);
    else
      PushReal(r);
  }

  void Rounding(double (*f)(double)) {
    Value a = Pop();
    if (a.type == Value::kBool) Fail("a number was expected");
    if (a.type == Value::kInt)
      Push(a);
    else
      PushReal(f(a.v));
  }

  void Bitwise(Op op) {
    Value b = Pop(), a = Pop();
    if (a.type != b.type || a.type == Value::kReal) Fail("two booleans or two integers were expected");
    uint32_t x = uint32_t(int32_t(a.v)), y = uint32_t(int32_t(b.v));
    uint32_t r = op == Op::kAnd ? (x & y) : op == Op::kOr ? (x | y) : (x ^ y);
    if (a.type == Value::kBool)
      PushBool(r != 0);
    else
      Push({Value::kInt, double(int32_t(r))});
  }

  void Compare(Op op) {
    Value b = Pop(), a = Pop();
    if (op == Op::kEq || op == Op::kNe) {
      bool same = (a.type == Value::kBool) == (b.type == Value::kBool) && a.v == b.v;
      PushBool(op == Op::kEq ? same : !same);
      return;
    }
    if (a.type == Value::kBool || b.type == Value::kBool) Fail("a number was expected");
    PushBool(op == Op::kGe ? a.v >= b.v : op == Op::kGt ? a.v > b.v : op == Op::kLe ? a.v <= b.v : a.v < b.v);
  }

  void Step(const Instruction& in) {
    switch (in.op) {
      case Op::kPushInt: Push({Value::kInt, in.number}); break;
      case Op::kPushReal: Push({Value::kReal, in.number}); break;
      case Op::kAdd: case Op::kSub: case Op::kMul: Arithmetic(in.op); break;
      case Op::kAbs: {
        Value a = Pop();
        if (a.type == Value::kBool) Fail("a number was expected");
        a.type == Value::kInt ? PushIntOrReal(std::fabs(a.v)) : PushReal(std::fabs(a.v));
        break;
      }
      case Op::kNeg: {
        Value a = Pop();
        if (a.type == Value::kBool) Fail("a number was expected");
        a.type == Value::kInt ? PushIntOrReal(-a.v) : PushReal(-a.v);
        break;
      }
      case Op::kAtan: {
        double den = PopNumber(), num = PopNumber();
        if (num == 0 && den == 0) Fail("undefined result");
        double degrees = std::atan2(num, den) * 180 / M_PI;
        PushReal(degrees < 0 ? degrees + 360 : degrees);
        break;
      }
      case Op::kCeiling: Rounding(std::ceil); break;
      case Op::kFloor: Rounding(std::floor); break;
      case Op::kRound: Rounding([](double x) { return std::floor(x + 0.5); }); break;
      case Op::kTruncate: Rounding(std::trunc); break;
      case Op::kCos: PushReal(SinDegrees(PopNumber() + 90)); break;
      case Op::kSin: PushReal(SinDegrees(PopNumber())); break;
      case Op::kCvi: {
        double t = std::trunc(PopNumber());
        if (t < std::numeric_limits<int32_t>::min() || t > std::numeric_limits<int32_t>::max()) Fail("out of range");
        Push({Value::kInt, t});
        break;
      }
      case Op::kCvr: PushReal(PopNumber()); break;
      case Op::kDiv: {
        double b = PopNumber(), a = PopNumber();
        if (b == 0) Fail("division by zero");
        PushReal(a / b);
        break;
      }
      case Op::kIdiv: case Op::kMod: {
        int32_t b = PopInt(), a = PopInt();
        if (b == 0) Fail("division by zero");
        int64_t r = in.op == Op::kIdiv ? int64_t(a) / b : int64_t(a) % b;
        PushIntOrReal(double(r));
        break;
      }
      case Op::kExp: {
        double e = PopNumber(), base = PopNumber();
        PushReal(std::pow(base, e));
        break;
      }
      case Op::kLn: case Op::kLog: {
        double a = PopNumber();
        if (a <= 0) Fail("undefined result");
        PushReal(in.op == Op::kLn ? std::log(a) : std::log10(a));
        break;
      }
      case Op::kSqrt: {
        double a = PopNumber();
        if (a < 0) Fail("undefined result");
        PushReal(std::sqrt(a));
        break;
      }
      case Op::kAnd: case Op::kOr: case Op::kXor: Bitwise(in.op); break;
      case Op::kNot: {
        Value a = Pop();
        if (a.type == Value::kBool)
          PushBool(a.v == 0);
        else if (a.type == Value::kInt)
          Push({Value::kInt, double(~int32_t(a.v))});
        else
          Fail("a boolean or an integer was expected");
        break;
      }
      case Op::kBitshift: {
        // Right shifts keep the sign, as PostScript interpreters do.
        int32_t shift = PopInt();
        int64_t x = PopInt();
        int64_t r = shift >= 32 ? 0 : shift <= -32 ? (x < 0 ? -1 : 0) : shift >= 0 ? int64_t(uint32_t(x) << shift) : x >> -shift;
        Push({Value::kInt, double(int32_t(uint32_t(r)))});
        break;
      }
      case Op::kEq: case Op::kNe: case Op::kGe: case Op::kGt: case Op::kLe: case Op::kLt: Compare(in.op); break;
      case Op::kTrue: PushBool(true); break;
      case Op::kFalse: PushBool(false); break;
      case Op::kDup: {
        Value a = Pop();
        Push(a);
        Push(a);
        break;
      }
      case Op::kPop: Pop(); break;
      case Op::kExch: {
        Value b = Pop(), a = Pop();
        Push(b);
        Push(a);
        break;
      }
      case Op::kCopy: {
        int32_t n = PopInt();
        if (n < 0 || size_t(n) > size_) Fail("bad count for copy");
        for (int32_t i = 0; i < n; ++i) Push(At(size_t(n) - 1));
        break;
      }
      case Op::kIndex: {
        int32_t n = PopInt();
        if (n < 0 || size_t(n) >= size_) Fail("bad index");
        Push(At(size_t(n)));
        break;
      }
      case Op::kRoll: {
        int32_t j = PopInt(), n = PopInt();
        if (n < 0 || size_t(n) > size_) Fail("bad count for roll");
        if (n == 0) break;
        int32_t shift = ((j % n) + n) % n;
        std::array<Value, kMaxStack> copy;
        size_t base = size_ - size_t(n);
        for (int32_t i = 0; i < n; ++i) copy[size_t((i + shift) % n)] = stack_[base + size_t(i)];
        for (int32_t i = 0; i < n; ++i) stack_[base + size_t(i)] = copy[size_t(i)];
        break;
      }
      case Op::kJump: case Op::kJumpIfFalse: break;
    }
  }

  std::array<Value, kMaxStack> stack_{};
  size_t size_ = 0;
};

}  // namespace

PostScriptCalculator::PostScriptCalculator(std::string_view program) : code_(Compiler(program).Run()) {}

void PostScriptCalculator::Run(const double* inputs, int inputCount, double* outputs, int outputCount) const {
  Machine m;
  for (int i = 0; i < inputCount; ++i) m.PushReal(inputs[i]);
  m.Execute(code_);
  if (m.Size() < size_t(outputCount)) Fail("too few results");
  for (int i = outputCount - 1; i >= 0; --i) outputs[i] = m.PopNumber();
}
