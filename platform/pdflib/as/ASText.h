#pragma once
// Texts, atoms and path names of the library. Paths reach the operating system as UTF-8.
#include <cstddef>
#include <cstdint>
#include <string>

struct ASTextRec;
using ASText = ASTextRec*;
struct ASFileSysRec;
using ASFileSys = ASFileSysRec*;
struct ASPathNameRec;
using ASPathName = ASPathNameRec*;
using ASAtom = uint32_t;

constexpr ASAtom ASAtomNull = 0;

// text: NUL-terminated UTF-16 in host byte order. Never null for a non-null text; raises when memory
// runs out.
ASText ASTextFromUnicode(const char16_t* text);
// Text as PDF strings hold it: UTF-16BE after its byte-order mark, else PDFDocEncoding.
ASText ASTextFromSizedPDText(const char* bytes, size_t length);
void ASTextDestroy(ASText text);
const std::string& ASTextGetUTF8(ASText text);

// Atoms are interned names, valid for the life of the process on every thread.
ASAtom ASAtomFromString(const char* name);
const char* ASAtomGetString(ASAtom atom);

// The operating system's file system; the only one there is.
ASFileSys ASGetDefaultFileSys();

// pathType must be the atom "DIPathWithASText" and pathSpec an ASText; anything else raises.
ASPathName ASFileSysCreatePathName(ASFileSys fileSys, ASAtom pathType, const void* pathSpec, const void* mustBeZero);
void ASFileSysReleasePathName(ASFileSys fileSys, ASPathName path);
const std::string& ASPathNameGetUTF8(ASPathName path);

// The three steps every caller makes: text from UTF-16, path object, text destroyed. The holder
// releases the path object when it goes out of scope, on the error path as well.
class ASPathNameHolder {
 public:
  explicit ASPathNameHolder(const char16_t* path);
  ~ASPathNameHolder();
  ASPathNameHolder(const ASPathNameHolder&) = delete;
  ASPathNameHolder& operator=(const ASPathNameHolder&) = delete;
  ASPathName get() const { return path_; }

 private:
  ASPathName path_ = nullptr;
};
