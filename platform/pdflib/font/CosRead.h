#pragma once
// Reading font dictionaries: values of the expected type or a default, never an exception for a
// value of the wrong type (a damaged dictionary loses that entry only).
#include <cstddef>
#include <string>
#include <vector>

#include "CosObj.h"

namespace fontcos {

inline bool Is(CosObj o, CosType type) { return CosObjGetType(o) == type; }
inline bool IsDictLike(CosObj o) { return Is(o, CosDict) || Is(o, CosStream); }
inline CosObj Get(CosObj dict, const char* key) { return IsDictLike(dict) ? CosDictGetKeyString(dict, key) : CosNewNull(); }

// The name's text; empty when the object is not a name.
std::string NameOf(CosObj o);
bool NumberOf(CosObj o, double* value);
double NumberOr(CosObj o, double fallback);
// The numbers of an array, at most max; false when it is not an array of exactly `count` numbers
// (count 0: any length).
bool NumbersOf(CosObj array, std::vector<double>* values, size_t count = 0, size_t max = 1u << 20);
std::string StringOf(CosObj o);
// A stream's decoded bytes (the layer's size limit applies).
std::string StreamBytes(CosObj stream);
// The same for a stream of text read as far as it goes, around damage (*damaged tells there was some).
std::string TextStreamBytes(CosObj stream, bool* damaged);

}  // namespace fontcos
