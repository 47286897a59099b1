#pragma once
// A CMap: how the bytes of a string split into character codes (codespace ranges) and what each
// code maps to: a CID (encoding CMaps of Type 0 fonts) or Unicode text (ToUnicode maps). Parsed from
// an embedded stream or one of the predefined CMaps; immutable once built, so it can be shared.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CodeIntervalMap.h"

class CMap;
using CMapPtr = std::shared_ptr<const CMap>;

// Finds a CMap named by usecmap (a predefined one); null when there is none.
using CMapResolver = std::function<CMapPtr(std::string_view name)>;

struct CodespaceRange {
  uint8_t bytes = 0;                 // 1..4
  std::array<uint8_t, 4> low{};
  std::array<uint8_t, 4> high{};
};

class CMap {
 public:
  struct SplitCode {
    uint32_t code = 0;
    uint8_t bytes = 1;       // bytes taken from the string
    bool inCodespace = true;  // false: no codespace range matched; the code maps to CID 0
  };

  // Parses CMap text. The resolver serves usecmap (nesting is bounded); null means usecmap is
  // ignored. Raises PDFLException when the text holds nothing a CMap has.
  static CMapPtr Parse(std::string_view text, const CMapResolver& resolver = nullptr);
  // Identity-H (vertical false) or Identity-V: two-byte codes, CID = code.
  static CMapPtr Identity(bool vertical);

  const std::string& Name() const { return name_; }
  bool IsVertical() const { return vertical_; }
  bool IsIdentity() const { return identity_; }
  const std::vector<CodespaceRange>& Codespaces() const { return codespaces_; }

  // The next code of a string (n > 0): the shortest codespace range that matches; without a match,
  // as many bytes as the shortest range whose first byte matches, else the shortest range.
  SplitCode NextCode(const uint8_t* bytes, size_t n) const;
  // CID of a code of the given byte length: cidrange/cidchar, else notdefrange, else 0.
  uint32_t LookupCID(uint32_t code, uint8_t bytes) const;
  // Unicode text of a code from bfchar/bfrange (UTF-16); empty when the map has none. A code whose
  // length has no mapping is looked up at the other lengths too (writers often mix them).
  std::u16string LookupUnicode(uint32_t code, uint8_t bytes) const;
  bool HasUnicode() const;
  bool HasCIDs() const;

  // CID ranges as parsed, for the callers that enumerate a map: (bytes, low, high, first CID).
  struct CIDRange {
    uint8_t bytes;
    uint32_t low, high, cid;
  };
  std::vector<CIDRange> CIDRanges() const;

  struct CID {
    uint32_t value;
    CID Advance(uint32_t n) const { return {value + n}; }
  };
  // Every code of a notdef range maps to the same CID.
  struct NotdefCID {
    uint32_t value;
    NotdefCID Advance(uint32_t) const { return *this; }
  };
  // One bfrange destination: a string whose last unit counts up, or a list with one string per code.
  struct UnicodeTarget {
    std::shared_ptr<const std::vector<std::u16string>> strings;
    uint32_t offset = 0;
    bool list = false;
    UnicodeTarget Advance(uint32_t n) const { return {strings, offset + n, list}; }
    std::u16string Resolve() const;
  };

 private:
  friend class CMapParser;
  void UseCMap(const CMap& other);
  void FinishCodespaces();

  std::string name_;
  bool vertical_ = false;
  bool identity_ = false;
  std::vector<CodespaceRange> codespaces_;
  std::array<CodeIntervalMap<CID>, 4> cids_;      // by code length - 1
  std::array<CodeIntervalMap<NotdefCID>, 4> notdefs_;
  std::array<CodeIntervalMap<UnicodeTarget>, 4> unicode_;
};
