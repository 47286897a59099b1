/*
 * Moves single values between variables and one registry key, in the direction fixed when the key
 * is opened. A key that could not be opened leaves the handle null, and the transfers then return
 * false with the variable untouched. The dword and string transfers do the registry work for the
 * others, except binary data: int and bool pass through the first and UTF-8 text through the
 * second, each in a local copy that is stored back only after a successful read. The destructor
 * closes the handle.
 */
#include "RegistryHelper.h"

#include <cwctype>
#include <vector>

#include "TextEncoding.h"

using namespace win;

CRegistryHelper::CRegistryHelper(const char16_t* subKey, HKEY parent, bool writing) {
  Open(subKey, parent, writing);
}

void CRegistryHelper::Open(const char16_t* subKey, HKEY parent, bool writing) {
  writing_ = writing;
  HKEY key = nullptr;
  const long result = writing ? RegCreateKeyEx(parent, subKey, &key) : RegOpenKeyEx(parent, subKey, &key);
  key_ = result == ERROR_SUCCESS ? key : nullptr;
}

CRegistryHelper::~CRegistryHelper() {
  if (key_) RegCloseKey(key_);
}

// A key that result already holds is closed first, so its handle does not leak. When this key is
// not open, result ends up closed too, which the caller can see from IsOpen.
void CRegistryHelper::OpenSubKey(CRegistryHelper* result, const char16_t* subKey) const {
  if (!result) return;
  if (result->key_) RegCloseKey(result->key_);
  result->key_ = nullptr;
  result->writing_ = writing_;
  if (key_) result->Open(subKey, key_, writing_);
}

bool CRegistryHelper::TransferDword(const char16_t* name, uint32_t* value) {
  if (!key_ || !value) return false;
  if (writing_) return RegSetValueEx(key_, name, REG_DWORD, value, sizeof *value) == ERROR_SUCCESS;
  uint32_t type = 0, size = 0;
  // Asking without a buffer yields only type and size, which decide how the value is read.
  if (RegQueryValueEx(key_, name, &type, nullptr, &size) != ERROR_SUCCESS) return false;
  if (type == REG_DWORD) {
    uint32_t read = 0;
    size = sizeof read;
    if (RegQueryValueEx(key_, name, &type, &read, &size) != ERROR_SUCCESS || size != sizeof read) return false;
    *value = read;
    return true;
  }
  // A number stored as text is accepted too, but only when reading; writing stores a dword.
  if (type != REG_SZ) return false;
  std::u16string text;
  if (!TransferString(name, &text)) return false;
  // As "%u" reads it: blanks, an optional sign, then at least one digit.
  size_t i = 0;
  while (i < text.size() && text[i] < 128 && std::iswspace(text[i])) ++i;
  const bool negative = i < text.size() && text[i] == u'-';
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) ++i;
  if (i >= text.size() || text[i] < u'0' || text[i] > u'9') return false;
  // Unsigned arithmetic wraps modulo 2^32: "-1" gives 4294967295, which TransferInt turns back
  // into -1. Reading stops at the first non-digit, so "12px" gives 12.
  uint32_t number = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) number = number * 10 + (text[i] - u'0');
  *value = negative ? 0u - number : number;
  return true;
}

bool CRegistryHelper::TransferString(const char16_t* name, std::u16string* text) {
  if (!key_ || !text) return false;
  if (writing_) {
    // Little-endian UTF-16 with its terminator, as the value is stored on Windows.
    std::string bytes;
    // Low byte first whatever the machine's own order: 0x20AC is stored as AC 20.
    for (char16_t c : *text) {
      bytes.push_back(static_cast<char>(c & 0xFF));
      bytes.push_back(static_cast<char>(c >> 8));
    }
    bytes.append(2, '\0');
    return RegSetValueEx(key_, name, REG_SZ, bytes.data(), static_cast<uint32_t>(bytes.size())) == ERROR_SUCCESS;
  }
  uint32_t type = 0, size = 0;
  if (RegQueryValueEx(key_, name, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ) return false;
  // Too short for even one character, so it counts as an empty string, not a failure.
  if (size < 2) {
    text->clear();
    return true;
  }
  std::vector<unsigned char> bytes(size);
  if (RegQueryValueEx(key_, name, &type, bytes.data(), &size) != ERROR_SUCCESS) return false;
  std::u16string read;
  // Ends at the first null or at the last whole pair, so a missing terminator or an odd last byte
  // does no harm: 41 00 42 00 00 00 gives "AB".
  for (uint32_t i = 0; i + 1 < size; i += 2) {
    const char16_t c = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    if (c == 0) break;
    read.push_back(c);
  }
  *text = std::move(read);
  return true;
}

bool CRegistryHelper::TransferCString(const char16_t* name, std::string* text) {
  if (!text) return false;
  std::u16string copy = Utf8ToUtf16(*text);
  const bool ok = TransferString(name, &copy);
  if (ok && !writing_) *text = Utf16ToUtf8(copy);
  return ok;
}

bool CRegistryHelper::TransferInt(const char16_t* name, int* value) {
  if (!value) return false;
  uint32_t number = static_cast<uint32_t>(*value);
  const bool ok = TransferDword(name, &number);
  if (ok && !writing_) *value = static_cast<int>(number);
  return ok;
}

bool CRegistryHelper::TransferBool(const char16_t* name, bool* value) {
  if (!value) return false;
  uint32_t number = *value ? 1 : 0;
  const bool ok = TransferDword(name, &number);
  if (ok && !writing_) *value = number != 0;
  return ok;
}

bool CRegistryHelper::TransferBinary(const char16_t* name, void* data, uint32_t size) {
  if (!key_ || !data) return false;
  if (writing_) return RegSetValueEx(key_, name, REG_BINARY, data, size) == ERROR_SUCCESS;
  uint32_t type = 0, stored = 0;
  // The stored size must match exactly, so a shorter or longer value is refused before anything is
  // written to data.
  if (RegQueryValueEx(key_, name, &type, nullptr, &stored) != ERROR_SUCCESS || type != REG_BINARY || stored != size)
    return false;
  return RegQueryValueEx(key_, name, &type, data, &stored) == ERROR_SUCCESS;
}

bool LoadSaveInputFolder(std::u16string* inputFolder, bool save) {
  CRegistryHelper settings(kSettingsKey, HKEY_CURRENT_USER, save);
  if (!settings.IsOpen()) return false;
  // The result is ignored: when loading, a missing value leaves the folder as it was and the
  // function still returns true.
  settings.TransferString(kInputFolderValue, inputFolder);
  return true;
}
