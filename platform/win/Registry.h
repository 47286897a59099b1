#pragma once
// The registry of the current user, kept in one text file, "$XDG_CONFIG_HOME/vozivo/registry"
// (default ~/.config). Keys and value names compare without regard to ASCII letter case, as on
// Windows. Reading never creates the file; every change rewrites it atomically (temporary file in
// the same folder, then rename), so a crash never leaves half a file. A damaged file reads as far
// as its lines make sense; what cannot be read is treated as absent.
#include <cstdint>
#include <string>

namespace win {

struct RegistryKey;
using HKEY = RegistryKey*;

// The predefined root; it is never closed.
extern const HKEY HKEY_CURRENT_USER;

inline constexpr uint32_t REG_SZ = 1;
inline constexpr uint32_t REG_BINARY = 3;
inline constexpr uint32_t REG_DWORD = 4;

inline constexpr long ERROR_SUCCESS = 0;
inline constexpr long ERROR_FILE_NOT_FOUND = 2;
inline constexpr long ERROR_ACCESS_DENIED = 5;
inline constexpr long ERROR_INVALID_HANDLE = 6;
inline constexpr long ERROR_WRITE_FAULT = 29;
inline constexpr long ERROR_MORE_DATA = 234;

// Opens subKey under parent for writing, creating it (and the file) when missing.
long RegCreateKeyEx(HKEY parent, const char16_t* subKey, HKEY* result);
// Opens an existing subKey for reading; ERROR_FILE_NOT_FOUND when it does not exist.
long RegOpenKeyEx(HKEY parent, const char16_t* subKey, HKEY* result);
long RegCloseKey(HKEY key);
// Only on a key opened with RegCreateKeyEx.
long RegSetValueEx(HKEY key, const char16_t* name, uint32_t type, const void* data, uint32_t size);
// data may be null to ask for the size; a buffer too small gives ERROR_MORE_DATA and the size.
long RegQueryValueEx(HKEY key, const char16_t* name, uint32_t* type, void* data, uint32_t* size);

// The file that holds the keys.
std::string RegistryFilePath();

}  // namespace win
