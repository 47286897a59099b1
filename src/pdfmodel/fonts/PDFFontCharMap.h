#pragma once
// One character map of a font program: (code, glyph id) pairs in the order the program lists them.
#include <cstdint>
#include <unordered_map>
#include <vector>

class PDFFontCharMap {
 public:
  PDFFontCharMap(int32_t encodingTag, int32_t platformId, int32_t encodingId, bool active);
  virtual ~PDFFontCharMap() = default;

  void Add(int32_t code, int32_t gid);
  // Glyph id of a code, -1 when absent; the first pair listed for the code wins.
  int32_t GetGid(int32_t code) const;
  // First code listed for a glyph id, -2 when absent.
  int32_t GetCode(int32_t gid) const;
  int32_t GetMaxCode() const;  // -1 when empty
  int32_t GetMaxGid() const;   // -1 when empty
  bool IsAdobeCustom() const;
  bool IsUnicode() const;
  bool IsSymbol() const;
  // A symbol map whose digits and letters sit at the glyph ids of the standard Macintosh order.
  bool IsMacOrderSymbol() const;
  // For each glyph id the first code beyond U+FFFF the map lists for it (kept where out has one).
  void CollectCodesBeyondBmp(std::unordered_map<int32_t, int32_t>& out) const;
  // table[code] (or table[code & 0xFF]) = glyph id for every pair inside the table; the pair count.
  int FillTable(std::vector<int32_t>& table, bool lowByte) const;

  int32_t EncodingTag() const { return encodingTag_; }
  int32_t PlatformId() const { return platformId_; }
  int32_t EncodingId() const { return encodingId_; }
  bool IsActive() const { return active_; }
  int32_t PairCount() const { return static_cast<int32_t>(pairs_.size()); }

 private:
  struct Pair {
    int32_t code;
    int32_t gid;
  };
  int32_t encodingTag_;
  int32_t platformId_;
  int32_t encodingId_;
  bool active_;
  std::vector<Pair> pairs_;
  std::unordered_map<int32_t, int32_t> gidOfCode_;  // first pair of each code, for fast look-ups
};
