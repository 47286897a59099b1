#pragma once
// The objects of a PDF file. A CosObj is a value: copying it copies the reference, never the object.
// References to indirect objects are followed transparently. The typed accessors raise PDFLException
// (kCosErrBadType) when the object is of another type, so a caller can tell "not a number" from 0.
#include "ASError.h"
#include "ASFixed.h"
#include "ASStm.h"
#include "ASText.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct CosDocRec;
using CosDoc = CosDocRec*;
using CosID = int32_t;

enum CosType : int32_t {
  CosNull = 0,
  CosInteger = 1,
  CosFixed = 2,  // every real number
  CosBoolean = 3,
  CosName = 4,
  CosString = 5,
  CosDict = 6,
  CosArray = 7,
  CosStream = 8,
};

class CosObj {
 public:
  CosObj();  // the null object
  ~CosObj();
  CosObj(const CosObj& other);
  CosObj(CosObj&& other) noexcept;
  CosObj& operator=(const CosObj& other);
  CosObj& operator=(CosObj&& other) noexcept;

 private:
  friend struct CosObjAccess;
  // The object handle of the library beneath, stored in place (no allocation per object).
  alignas(8) unsigned char handle_[16];
};

CosObj CosNewNull();
CosType CosObjGetType(CosObj obj);
bool CosObjIsIndirect(CosObj obj);
// The object number of an indirect object; 0 for a direct one.
CosID CosObjGetID(CosObj obj);
// The same object: one indirect object, or one direct object (not merely equal values).
bool CosObjEqual(CosObj a, CosObj b);

// Scalars. Integers are accepted where reals are asked; reals where integers are asked are not.
int32_t CosIntegerValue(CosObj obj);      // saturates outside the 32-bit range
ASFixed CosFixedValue(CosObj obj);        // saturates outside the 16.16 range
double CosFloatValue(CosObj obj);
bool CosBooleanValue(CosObj obj);
ASAtom CosNameValue(CosObj obj);
// |value| < 32768, so that it fits 16.16; false for objects that are not numbers.
bool CosNumberIsWithinASFixedRange(CosObj obj);
// The raw bytes of a string (escapes decoded, no character set conversion).
std::string CosStringValue(CosObj obj);
// At most bufferSize bytes into buffer (no terminator); *length receives the string's full length.
void CosStringValueSafe(CosObj obj, char* buffer, size_t bufferSize, size_t* length);

// Dictionaries (a stream is read through its dictionary). An absent key gives the null object.
CosObj CosDictGet(CosObj dict, ASAtom key);
CosObj CosDictGetKeyString(CosObj dict, const char* key);
void CosDictPutKeyString(CosObj dict, const char* key, CosObj value);

// Arrays. An index out of range gives the null object.
int32_t CosArrayLength(CosObj array);
CosObj CosArrayGet(CosObj array, int32_t index);

// Calls proc for every entry of a dictionary (key as a name object) or element of an array (key is
// the null object); proc returns false to stop. Returns false when stopped.
using CosObjEnumProc = bool (*)(CosObj key, CosObj value, void* clientData);
bool CosObjEnum(CosObj obj, CosObjEnumProc proc, void* clientData);

// Streams.
CosObj CosStreamDict(CosObj stream);
// The length of the stream's data as stored in the file (before decoding).
int32_t CosStreamLength(CosObj stream);
enum : int32_t { cosOpenRaw = 0, cosOpenFiltered = 2 };
// The stream's data, raw or with its general filters (Flate, LZW, ASCII85, ASCIIHex, RunLength)
// decoded. Raises for filters that cannot be decoded this way and for data beyond the layer's size
// limit (kASErrLimit).
ASStm CosStreamOpenStm(CosObj stream, int32_t mode);

// The document catalogue.
CosObj CosDocGetRoot(CosDoc doc);
