#pragma once
// Page-range text for the dialogs ("1-3, 5"): parse, format, add and remove one page.
// Temporary: the core's page-range list takes its place once it is in the build.
#include <string>
#include <vector>

struct UiPageRange {
  int first;
  int last;
};

class UiPageRanges {
 public:
  bool Parse(const std::u16string& text);
  std::u16string Format() const;
  void AddPage(int page);
  void RemovePage(int page);
  bool Contains(int page) const;
  void SetRange(int first, int last) { m_ranges = {{first, last}}; }
  const std::vector<UiPageRange>& Ranges() const { return m_ranges; }

 private:
  std::vector<UiPageRange> m_ranges;
};
