/*
 * Keeps a page selection as a list of inclusive ranges and converts it from and to text such as
 * "1-3, 5". Parsing and adding a page both pass through one sort-and-merge step, which leaves the
 * ranges ordered and free of overlaps. Removing a page cuts the existing ranges and so keeps that
 * order.
 */
#include "PageRange.h"

#include <algorithm>
#include <limits>

bool ComparePageRangeFirst(const PageRange& a, const PageRange& b) { return a.first < b.first; }

namespace {

// Sorted by first page; ranges that overlap are merged, ranges that only touch stay apart.
std::vector<PageRange> SortAndMerge(std::vector<PageRange> items) {
  std::stable_sort(items.begin(), items.end(), ComparePageRangeFirst);
  std::vector<PageRange> merged;
  for (const PageRange& r : items) {
    // With 1-5 and 3-8, 3 <= 5 joins them to 1-8; with 1-3 and 4-6, 4 <= 3 fails and both stay.
    // The larger end is taken because the later range may lie inside the earlier, as 2-4 does in
    // 1-9.
    if (!merged.empty() && r.first <= merged.back().last) {
      merged.back().last = std::max(merged.back().last, r.last);
    } else {
      merged.push_back(r);
    }
  }
  return merged;
}

}  // namespace

// The old ranges go first, so a failed parse leaves the list empty. Empty text, "1,", "-3" and
// "1-2-3" all fail.
bool PageRangeList::Parse(const char16_t* text) {
  ranges_.clear();
  if (text == nullptr) return false;
  enum class State { Start, Digit, Dash, Comma } state = State::Start;
  int64_t numbers[2] = {0, 0};
  int current = 0;
  std::vector<PageRange> items;
  for (const char16_t* p = text;; ++p) {
    const char16_t c = *p;
    if (c >= u'0' && c <= u'9') {
      numbers[current] = numbers[current] * 10 + (c - u'0');
      // Tested after each digit, so the 64-bit number can't overflow however long the input.
      if (numbers[current] > std::numeric_limits<int32_t>::max()) return false;
      state = State::Digit;
    } else if (c == u'-') {
      if (state != State::Digit || current != 0) return false;
      current = 1;
      state = State::Dash;
    } else if (c == u',' || c == u'\0') {
      // The terminating zero closes the last item just as a comma does, so it too must follow a
      // digit.
      if (state != State::Digit) return false;
      PageRange r{static_cast<int32_t>(numbers[0]), static_cast<int32_t>(current == 0 ? numbers[0] : numbers[1])};
      // Pages count from 1: a page 0 would select pages the user never meant.
      if (r.first < 1 || r.last < 1 || r.first > r.last) return false;
      items.push_back(r);
      numbers[0] = numbers[1] = 0;
      current = 0;
      state = State::Comma;
      if (c == u'\0') break;
    } else if (c != u' ') {
      return false;
    }
  }
  ranges_ = SortAndMerge(std::move(items));
  return true;
}

std::u16string PageRangeList::Format() const {
  std::string out;
  for (const PageRange& r : ranges_) {
    if (!out.empty()) out += ", ";
    out += std::to_string(r.first);
    if (r.last != r.first) out += "-" + std::to_string(r.last);
  }
  // The text holds only ASCII digits, commas, dashes and spaces, so widening each char gives valid
  // UTF-16.
  return std::u16string(out.begin(), out.end());
}

void PageRangeList::RemovePage(int page) {
  std::vector<PageRange> result;
  for (const PageRange& r : ranges_) {
    if (page < r.first || page > r.last) {
      result.push_back(r);
    } else if (r.first == r.last) {
      // the single page goes away
    } else if (page == r.first) {
      result.push_back({r.first + 1, r.last});
    } else if (page == r.last) {
      result.push_back({r.first, r.last - 1});
    } else {
      // A page inside a range splits it: taking 4 from 2-6 leaves 2-3 and 5-6.
      result.push_back({r.first, page - 1});
      result.push_back({page + 1, r.last});
    }
  }
  ranges_ = std::move(result);
}

void PageRangeList::AddPage(int page) {
  // Pages below 1 and pages already selected change nothing.
  if (page < 1 || Contains(page)) return;
  std::vector<PageRange> items = ranges_;
  items.push_back({page, page});
  ranges_ = SortAndMerge(std::move(items));
}

bool PageRangeList::Contains(int page) const {
  return std::any_of(ranges_.begin(), ranges_.end(), [&](const PageRange& r) { return r.first <= page && page <= r.last; });
}

// Replaces the whole selection and takes the bounds unchecked, so the caller must pass 1 <= first
// <= last.
void PageRangeList::SetRange(int first, int last) { ranges_.assign(1, PageRange{first, last}); }
