#pragma once
// Loading a shared library at run time and finding its functions by name.
#include <string>

namespace win {

using HMODULE = void*;

// Null when the library cannot be loaded; GetLastLoadError then says why.
HMODULE LoadLibrary(const std::string& utf8Path);
// Null when the module has no such symbol.
void* GetProcAddress(HMODULE module, const char* name);
// False when the module could not be released.
bool FreeLibrary(HMODULE module);
// The loader's text for the last failure on this thread ("" when none).
std::string GetLastLoadError();

}  // namespace win
