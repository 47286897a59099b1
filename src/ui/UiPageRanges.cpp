/*
 * Keeps a page selection as a list of ranges and converts it to and from text. Parse reads the
 * text with a small state machine, sorts the ranges and merges those that overlap; AddPage reuses
 * it by formatting the list, appending the page and parsing again. RemovePage cuts the list
 * directly.
 */
#include "UiPageRanges.h"

#include <algorithm>
#include <string>

bool UiPageRanges::Parse(const std::u16string& text) {
  // Cleared before the text is checked, so a failed parse leaves the list empty and not as it was.
  m_ranges.clear();
  std::vector<UiPageRange> items;
  long long numbers[2] = {0, 0};
  int current = 0;
  enum { kStart, kDigit, kDash, kComma } state = kStart;
  for (size_t i = 0; i <= text.size(); ++i) {
    // A comma is supplied past the end to close the last item. Empty text and a trailing comma
    // therefore fail, as that comma finds no digit before it.
    char16_t c = i < text.size() ? text[i] : u',';
    if (c >= u'0' && c <= u'9') {
      numbers[current] = numbers[current] * 10 + (c - u'0');
      // Tested after each digit, so the long long cannot overflow and the casts to int below lose
      // nothing.
      if (numbers[current] > 0x7FFFFFFF) return false;
      state = kDigit;
    } else if (c == u'-') {
      if (state != kDigit || current != 0) return false;
      current = 1;
      state = kDash;
    } else if (c == u',') {
      if (state != kDigit) return false;
      UiPageRange r{int(numbers[0]), current ? int(numbers[1]) : int(numbers[0])};
      if (r.first > r.last) return false;
      items.push_back(r);
      numbers[0] = numbers[1] = 0;
      current = 0;
      state = kComma;
    } else if (c != u' ') {
      return false;
    }
  }
  std::stable_sort(items.begin(), items.end(),
                   [](const UiPageRange& a, const UiPageRange& b) { return a.first < b.first; });
  for (const UiPageRange& r : items) {
    // Ranges that share a page merge, those that merely touch do not: "4-6, 1-3, 5-9" becomes 1-3
    // and 4-9. The max keeps a range that swallows a shorter one, as in "1-9, 2-3".
    if (!m_ranges.empty() && r.first <= m_ranges.back().last) {
      m_ranges.back().last = std::max(m_ranges.back().last, r.last);
    } else {
      m_ranges.push_back(r);
    }
  }
  return true;
}

std::u16string UiPageRanges::Format() const {
  std::string out;
  for (const UiPageRange& r : m_ranges) {
    if (!out.empty()) out += ", ";
    out += std::to_string(r.first);
    if (r.last != r.first) out += "-" + std::to_string(r.last);
  }
  return std::u16string(out.begin(), out.end());
}

void UiPageRanges::AddPage(int page) {
  // With an empty list the text would begin with a comma, which Parse rejects.
  if (m_ranges.empty()) {
    m_ranges = {{page, page}};
    return;
  }
  std::string number = std::to_string(page);
  Parse(Format() + u"," + std::u16string(number.begin(), number.end()));
}

void UiPageRanges::RemovePage(int page) {
  std::vector<UiPageRange> kept;
  for (const UiPageRange& r : m_ranges) {
    if (page < r.first || page > r.last) {
      kept.push_back(r);
    } else {
      // What lies on either side of the page survives: removing 5 from 3-8 leaves 3-4 and 6-8, and
      // a range of that single page vanishes.
      if (page > r.first) kept.push_back({r.first, page - 1});
      if (page < r.last) kept.push_back({page + 1, r.last});
    }
  }
  m_ranges = kept;
}

bool UiPageRanges::Contains(int page) const {
  for (const UiPageRange& r : m_ranges) {
    if (r.first <= page && page <= r.last) return true;
  }
  return false;
}
