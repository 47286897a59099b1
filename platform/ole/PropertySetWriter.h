#pragma once
// Builds the stream of a property set with one section (the summary information of Office
// documents). Texts are stored in code page 1252 when every character has a place there,
// otherwise in UTF-8; the code-page property says which.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Guid.h"

namespace ole {

// Property types written here.
inline constexpr uint16_t kVtI2 = 2;
inline constexpr uint16_t kVtI4 = 3;
inline constexpr uint16_t kVtLpstr = 0x1E;
inline constexpr uint16_t kVtFiletime = 0x40;
inline constexpr uint32_t kPidCodePage = 1;
inline constexpr uint16_t kCodePage1252 = 1252;
inline constexpr uint16_t kCodePageUtf8 = 65001;
// Text values are cut to this many bytes, terminating zero excluded.
inline constexpr size_t kMaxPropertyTextBytes = 1023;

// Names of the two summary streams.
inline constexpr char16_t kSummaryInformationName[] = u"\x0005SummaryInformation";
inline constexpr char16_t kDocSummaryInformationName[] = u"\x0005"
                                                         u"DocumentSummaryInformation";

class PropertySetWriter {
 public:
  explicit PropertySetWriter(const Guid& formatId) : formatId_(formatId) {}

  void AddText(uint32_t pid, std::u16string_view text);
  void AddInt32(uint32_t pid, int32_t value);
  void AddFileTime(uint32_t pid, uint64_t fileTime);

  // The stream bytes: header, one section with the code page first, then the properties in
  // the order they were added.
  std::vector<uint8_t> Serialize() const;

 private:
  struct Property {
    uint32_t pid;
    uint16_t type;
    int32_t intValue;
    uint64_t timeValue;
    std::u16string text;
  };
  Guid formatId_;
  std::vector<Property> properties_;
};

}  // namespace ole
