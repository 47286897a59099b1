#pragma once
// Helpers of the Word writer tests: documents written by a few calls, read back with DocFile.
#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "../../ole/OleTestUtil.h"
#include "../../support/ShellCommand.h"
#include "DocFile.h"
#include "DocWriter.h"

namespace wordtest {

constexpr int32_t kPageWidth = 12240;
constexpr int32_t kPageHeight = 15840;

inline MSWordCharFormat Format(int32_t halfPoints = 24, const char* face = "Arial") {
  MSWordCharFormat f;
  f.size = halfPoints;
  std::strncpy(f.faceName, face, sizeof f.faceName - 1);
  return f;
}

inline MSWordParaFormat Frame(int32_t left, int32_t top, int32_t right = 8000, int32_t bottom = -1) {
  MSWordParaFormat p;
  p.left = left;
  p.top = top;
  p.right = right;
  p.bottom = bottom < 0 ? top + 300 : bottom;
  return p;
}

inline void BeginLetterPage(DocWriter& w) { w.BeginPage(kPageWidth, kPageHeight, 1440, 1440, 1440, 1440); }

// A positioned paragraph of one text in the format.
inline void Paragraph(DocWriter& w, const std::u16string& text, int32_t top, MSWordCharFormat f = Format()) {
  w.SetCharFormat(&f);
  MSWordParaFormat p = Frame(1440, top);
  if (w.BeginParagraph(&p)) {
    w.WriteText(text.c_str());
    w.EndParagraph(false);
  }
}

// antiword takes the document (it refuses some that other readers take, such as a text stream
// kept in the compound file's mini stream); its output otherwise.
inline testing::AssertionResult AntiwordOpens(const std::string& path) {
  std::string out;
  if (testsupport::Run("antiword -w 0 " + testsupport::Quote(path), &out) == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "antiword refuses " << path << ": " << out;
}

// Writes a one-page document whose content the body adds, and reads it back.
class WrittenDoc {
 public:
  explicit WrittenDoc(const std::function<void(DocWriter&)>& body, bool page = true) {
    path_ = (folder_ / "test.doc").string();
    ok_ = writer_.Open(std::u16string(path_.begin(), path_.end()).c_str(), 0);
    if (!ok_) return;
    if (page) BeginLetterPage(writer_);
    body(writer_);
    if (page) writer_.EndPage(true);
    ok_ = writer_.Close() && doc_.Open(path_);
    // Every document the tests write, however small, is one antiword reads.
    if (ok_) {
      EXPECT_TRUE(AntiwordOpens(path_));
    }
  }
  bool ok() const { return ok_; }
  const doctest::DocFile& doc() const { return doc_; }
  const std::string& path() const { return path_; }

 private:
  oletest::TempFolder folder_;
  std::string path_;
  DocWriter writer_;
  doctest::DocFile doc_;
  bool ok_ = false;
};

inline std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

}  // namespace wordtest
