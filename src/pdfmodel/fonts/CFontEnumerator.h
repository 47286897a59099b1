#pragma once
// The catalogue of installed fonts: one record per scalable face of every font file fontconfig
// lists, plus faces under the Windows family names that documents and writers use (Arial, Times
// New Roman, ...) backed by metric-compatible files. One instance serves the process; it is filled
// before documents are read and only read afterwards.
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "WINDOWS_FONT.h"

struct FT_LibraryRec_;

class CFontEnumerator {
 public:
  CFontEnumerator() = default;
  CFontEnumerator(const CFontEnumerator&) = delete;
  CFontEnumerator& operator=(const CFontEnumerator&) = delete;
  virtual ~CFontEnumerator();

  // The process-wide catalogue.
  static CFontEnumerator& Instance();

  // Builds the catalogue once (nothing happens while it holds records), taking the records of
  // unchanged font files from the user's cache folder. The window of the original platform played
  // a part in enumerating system fonts; here it is unused.
  void ScanInstalledFonts(void* window = nullptr);
  // Scans only these folders, with the system's font configuration off (for a catalogue that is
  // the same on every machine); replaces what was there.
  void ScanFolders(const std::vector<std::string>& folders);

  // The best face for a name; null when none. The record is copied to *out.
  const char* FindFont(const char* name, int32_t weight, int32_t widthClass, bool italic, bool anyStyle,
                       bool stopEarly, bool exact, bool* found, WINDOWS_FONT* out) const;
  // The family of the first face of the catalogue that has the character (fontconfig tells which
  // files do); empty when none has it. Answers are kept for the process.
  std::string FindFamilyWithCharacter(char32_t c) const;
  // The file of the first face with exactly this PostScript name; null when none.
  const char* FindFileByPostScriptName(const char* name, int32_t* faceIndex) const;
  void Clear();
  // Appends one record per scalable face of a file; false when none was added.
  bool AddFontFile(FT_LibraryRec_* library, const char* path);

  size_t GetCount() const { return fonts_.size(); }
  const WINDOWS_FONT& GetFont(size_t i) const { return fonts_[i]; }

 private:
  // The store keeps the records of the files between runs; empty for none.
  void ScanWith(void* fontconfig, const std::filesystem::path& store);
  void KeepListedFamilies(const std::vector<std::string>& families);
  void AddWindowsFamilyAliases();
  void ForgetCharacters();

  std::vector<WINDOWS_FONT> fonts_;
  std::mutex lock_;
  mutable std::mutex characterLock_;
  mutable std::map<char32_t, std::string> familyOfCharacter_;
};

// Style words of a PostScript name ("Arial-BoldItalicMT") applied to a face's weight, width class
// and slant.
void ApplyNameStyle(const std::string& postScriptName, WINDOWS_FONT& font);
// The character set a code-page bit of a face stands for; 1 (default) when the bit names none.
int32_t CharsetOfCodePageBit(int bit);
