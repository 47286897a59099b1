#pragma once
// Helpers of the page-operation tests: paths as the core takes them, ranges from their text.
#include "PDFDocument.h"

#include "Messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pagetests {

inline std::u16string U(const std::string& s) { return utf8to16(s); }

inline std::vector<PageRange> Ranges(const char16_t* text) {
  PageRangeList list;
  EXPECT_TRUE(list.Parse(text));
  return list.GetRanges();
}

}  // namespace pagetests
