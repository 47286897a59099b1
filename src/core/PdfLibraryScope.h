#pragma once
// While a scope lives, the PDF library is initialised on its thread. Scopes nest. When the library
// cannot be initialised the user is told (string 12) and the process ends with exit code -1.
#include <string>

class PdfLibraryScope {
 public:
  PdfLibraryScope();
  ~PdfLibraryScope();
  PdfLibraryScope(const PdfLibraryScope&) = delete;
  PdfLibraryScope& operator=(const PdfLibraryScope&) = delete;

  // "PdfLib/Font" and "PdfLib/CMap" beside the executable.
  const std::string& GetFontFolder() const { return m_fontFolder; }
  const std::string& GetCMapFolder() const { return m_cmapFolder; }

 private:
  std::string m_fontFolder;
  std::string m_cmapFolder;
};
