#pragma once
// A PDF function object read into the PDF library's function evaluators: sampled (type 0),
// exponential (2), stitching (3) and calculator (4) functions, built once per document and evaluated
// many times.
#include "CosObj.h"
#include "PdfFunction.h"

// Raises PDFLException for a function that cannot be read, and for stitching nested too deep or
// containing itself. The same function object gives the same evaluator.
PdfFunctionPtr LoadPdfFunction(CosObj function);

// Evaluates a loaded function; false (outputs untouched) without one, for an input count it does not
// take, or when it fails as it runs. Outputs beyond those it gives stay as they are.
bool EvaluateLibraryFunction(const PdfFunctionPtr& function, const float inputs[], int inputCount, float outputs[],
                             int outputCount);
