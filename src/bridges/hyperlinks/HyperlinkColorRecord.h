#pragma once
// One recoloured link text as the printer side reads it, and the hyperlink file that holds them:
// a 32-bit little-endian count, then the records of 6108 bytes each.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct HyperlinkColorRecord {
  std::u16string displayText;
  std::string address;  // UTF-8
  std::u16string name;
  int32_t textColor = 0;
  int32_t markerColor = 0;
  int32_t isBookmarkLink = 0;
  int32_t carriesTarget = 0;
  int32_t targetColor = 0;
  int32_t targetMarkerColor = 0;
};

inline constexpr size_t HYPERLINK_RECORD_SIZE = 6108;

// The record's bytes: displayText as UTF-16LE in 1000 units, address as UTF-8 in 2084 bytes, name
// as UTF-16LE in 1000 units (each cut at a whole character and always ending in NUL, the rest
// zero), then the six integers little-endian.
std::string SerializeHyperlinkRecord(const HyperlinkColorRecord& record);

// The record those bytes (HYPERLINK_RECORD_SIZE of them) hold: each text up to its first NUL.
HyperlinkColorRecord ParseHyperlinkRecord(std::string_view bytes);

// The most records a hyperlink file is read with (some 240 MB).
inline constexpr int32_t MAX_HYPERLINK_RECORDS = 40000;

// Reads the file the printer side is left: only a regular file of this user, not through a link,
// whose size is exactly its count's records. False with the reason in error otherwise.
bool ReadHyperlinkFile(const std::string& path, std::vector<HyperlinkColorRecord>& records, std::string& error);

// Writes the file as a new file of this user only (never through a link, never over another
// file's contents): to a private name first, renamed into place when complete.
bool WriteHyperlinkFile(const std::string& path, const std::vector<HyperlinkColorRecord>& records, std::string& error);

// "<folder>/Microsoft Word - <copy's name with .tmp for its extension>".
std::string HyperlinkFilePath(const std::string& folder, const std::string& copyPath);
