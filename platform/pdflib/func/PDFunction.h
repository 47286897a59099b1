#pragma once
// PDF functions as objects of the document: read once into an evaluator (sampled, exponential,
// stitching, calculator, or an array of one-output functions side by side) and applied to inputs.
#include <cstdint>
#include <memory>

#include "ASError.h"
#include "CosObj.h"

class PdfFunction;
using PDFunction = std::shared_ptr<const PdfFunction>;

// The evaluator of a function object (dictionary, stream, or array of functions). Raises for a
// malformed function; stitching functions nested deeper than 8 or containing themselves are malformed.
// A function object of a document is read once (a shading's colour or a tint transform is asked for
// at thousands of points): reading it again gives the same evaluator, or raises the same again.
PDFunction PDFunctionFromCosObj(CosObj function);
int32_t PDFunctionGetInputCount(const PDFunction& function);
int32_t PDFunctionGetOutputCount(const PDFunction& function);

// Applies a function object to inputCount inputs (missing inputs count as 0, extra ones are not
// read) and writes at most outputCapacity outputs; returns the number of outputs the function has.
// Raises when the function is malformed or its calculator program fails.
int32_t PDApplyFunction(CosObj function, const float* inputs, int32_t inputCount, float* outputs,
                        int32_t outputCapacity);
