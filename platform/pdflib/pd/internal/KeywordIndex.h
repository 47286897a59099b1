#pragma once
// Where a word stands in a text, found in one pass over it, so that the searches of a repair that
// asks for it object after object cost a look-up each instead of a pass each.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

class KeywordIndex {
 public:
  KeywordIndex() = default;
  KeywordIndex(std::string_view text, std::string_view word) : length_(word.size()) {
    for (size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) places_.push_back(at);
  }
  // For a text read piece by piece: each place after the last one added.
  explicit KeywordIndex(size_t wordLength) : length_(wordLength) {}
  void Add(size_t at) { places_.push_back(at); }

  // The first place at or after from where the word starts and that it ends by limit; npos when
  // there is none (text.find(word, from) within the first limit bytes).
  size_t First(size_t from, size_t limit = std::string::npos) const {
    auto it = std::lower_bound(places_.begin(), places_.end(), from);
    return it != places_.end() && limit >= length_ && *it <= limit - length_ ? *it : std::string::npos;
  }

 private:
  std::vector<size_t> places_;
  size_t length_ = 0;
};
