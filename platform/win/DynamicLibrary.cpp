#include "DynamicLibrary.h"

#include <dlfcn.h>

namespace win {
namespace {
thread_local std::string t_lastError;

void KeepError() {
  const char* text = dlerror();
  t_lastError = text ? text : "";
}
}  // namespace

HMODULE LoadLibrary(const std::string& utf8Path) {
  // RTLD_LOCAL: two libraries with the same symbols (an old and a new tool library) never mix.
  void* module = dlopen(utf8Path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) KeepError();
  return module;
}

void* GetProcAddress(HMODULE module, const char* name) {
  if (!module || !name) return nullptr;
  dlerror();
  void* symbol = dlsym(module, name);
  if (!symbol) KeepError();
  return symbol;
}

bool FreeLibrary(HMODULE module) {
  if (!module) return false;
  if (dlclose(module) == 0) return true;
  KeepError();
  return false;
}

std::string GetLastLoadError() { return t_lastError; }

}  // namespace win
