#pragma once
// Reading numbers out of dictionaries, and evaluating the exponential and stitching functions of
// colour spaces and shadings (other kinds go to the PDF library).
#include <memory>

#include "ASFixed.h"
#include "CosObj.h"

constexpr int kMaxEvaluatedOutputs = 7;

// The value of key must be an array of exactly n numbers (n > 0); false otherwise, with the numbers
// before a bad element already written.
bool dictgetfloatarray(CosObj dict, const char* key, float out[], int n);
// The same as 16.16 values; numbers beyond the 16.16 range saturate.
bool dictgetfixedarray(CosObj dict, const char* key, ASFixed out[], int n);

// Evaluates a function of one input into outputCount outputs (at most 7). Types 2 and 3 are
// evaluated here; other types by the library unless noLibrary is set. A function that cannot be read
// writes nothing, and stitching that refers to itself ends at a fixed depth.
void pdffunctioneval(CosObj function, const float inputs[], float outputs[], int outputCount, bool noLibrary);

// The same evaluation with the function read once, for evaluating it at many points (a shading's
// colour bands): results equal pdffunctioneval's. Used on one thread at a time.
class PDFFunctionEvaluator {
 public:
  PDFFunctionEvaluator(CosObj function, int outputCount, bool noLibrary);
  ~PDFFunctionEvaluator();
  PDFFunctionEvaluator(PDFFunctionEvaluator&&) noexcept;
  void Evaluate(const float inputs[], float outputs[]) const;

 private:
  struct Node;
  std::unique_ptr<Node> root_;
};
