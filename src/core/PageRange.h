#pragma once
// Page selections typed by the user ("1-3, 5"): 1-based inclusive ranges, sorted, overlaps merged.
#include <cstdint>
#include <string>
#include <vector>

struct PageRange {
  int32_t first = 0;
  int32_t last = 0;
  bool operator==(const PageRange&) const = default;
};

bool ComparePageRangeFirst(const PageRange& a, const PageRange& b);

class PageRangeList {
 public:
  // Replaces the list by the ranges of text. Page 0 and numbers beyond the int32 range are errors,
  // like any malformed text: the list is then empty and the result false.
  bool Parse(const char16_t* text);
  // "1-3, 5, 7-9"; "" for an empty list.
  std::u16string Format() const;
  void RemovePage(int page);
  // Pages below 1 are ignored.
  void AddPage(int page);
  bool Contains(int page) const;
  // The list becomes exactly this range, values stored as given.
  void SetRange(int first, int last);

  int GetCount() const { return static_cast<int>(ranges_.size()); }
  const PageRange* GetData() const { return ranges_.data(); }
  const std::vector<PageRange>& GetRanges() const { return ranges_; }

 private:
  std::vector<PageRange> ranges_;
};
