#pragma once
// Values of form fields, which a field may inherit from its parents.
#include "CosObj.h"

class DocumentContext;

// The value of key in dict, else in its "Parent", and so on; the null object when no dictionary of
// the chain has it. A chain that loops or runs deeper than a form would ends there (counted).
CosObj GetInheritedValue(CosObj dict, const char* key, DocumentContext* context);
