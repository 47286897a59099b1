#pragma once
// The PostScript calculator of type 4 functions: a program of arithmetic, boolean, stack and
// conditional operators, compiled once into a flat list (conditionals become forward jumps, so a run
// takes at most as many steps as the program has operators) and run on a stack of at most 100 values.
#include <cstdint>
#include <string_view>
#include <vector>

class PostScriptCalculator {
 public:
  // Raises PDFLException for anything but a well-formed program in braces.
  explicit PostScriptCalculator(std::string_view program);
  // Pushes the inputs, runs the program and takes the top `outputs` values. Raises for a program
  // that fails as it runs (a stack that under- or overflows, a wrong type, a division by zero).
  void Run(const double* inputs, int inputCount, double* outputs, int outputCount) const;

  enum class Op : uint8_t;
  struct Instruction {
    Op op;
    double number = 0;   // constants
    uint32_t jump = 0;   // conditional and plain jumps: the index to continue at
  };

 private:
  std::vector<Instruction> code_;
};
