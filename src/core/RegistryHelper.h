#pragma once
// Two-way access to one registry key: opened for reading or for writing, each Transfer call
// then reads a value into a variable or writes the variable out, so that one list of transfers
// serves both loading and saving.
#include <cstdint>
#include <string>

#include "Registry.h"

class CRegistryHelper {
 public:
  // Writing creates the key when missing; reading only opens an existing key.
  CRegistryHelper(const char16_t* subKey, win::HKEY parent, bool writing);
  virtual ~CRegistryHelper();
  CRegistryHelper(const CRegistryHelper&) = delete;
  CRegistryHelper& operator=(const CRegistryHelper&) = delete;

  bool IsOpen() const { return key_ != nullptr; }
  bool IsWriting() const { return writing_; }
  // Opens result (which must not be open yet) on a subkey of this key, in the same mode.
  void OpenSubKey(CRegistryHelper* result, const char16_t* subKey) const;

  // Each returns false when the key is not open or the value cannot be read or written.
  bool TransferDword(const char16_t* name, uint32_t* value);
  bool TransferString(const char16_t* name, std::u16string* text);
  // The same as TransferString for text held as UTF-8.
  bool TransferCString(const char16_t* name, std::string* text);
  bool TransferInt(const char16_t* name, int* value);
  bool TransferBool(const char16_t* name, bool* value);
  bool TransferBinary(const char16_t* name, void* data, uint32_t size);

 private:
  CRegistryHelper() = default;
  void Open(const char16_t* subKey, win::HKEY parent, bool writing);

  bool writing_ = false;
  win::HKEY key_ = nullptr;
};

// The settings key of the program and its one value.
inline constexpr const char16_t* kSettingsKey = u"Software\\Orvane Soft\\Vozivo ZAR Odizu";
inline constexpr const char16_t* kInputFolderValue = u"PdfToolsInputFolder";

// Loads (save false) or saves the remembered input folder; false, with the folder unchanged,
// when the key cannot be opened. A failed save is silent.
bool LoadSaveInputFolder(std::u16string* inputFolder, bool save);
