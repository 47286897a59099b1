// HYPERLINK fields around linked text, and the page bookmarks that links to pages jump to.
#include "DocWriter.h"
#include "WordSprm.h"

namespace {

constexpr char16_t kFieldBegin = 19;
constexpr char16_t kFieldSeparator = 20;
constexpr char16_t kFieldEnd = 21;
constexpr uint8_t kHyperlinkField = 88;
constexpr uint8_t kSeparatorFlags = 0xFF;
constexpr uint8_t kEndWithSeparator = 0x8C;
constexpr uint8_t kEndWithoutSeparator = 0x0C;
constexpr char16_t kBookmarkPrefix[] = u"bkm://";
constexpr size_t kMaxBookmarkName = 127;

bool EqualIgnoringCase(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// A field argument in quotes: quotation marks would end it and backslashes start escapes.
std::u16string QuotedArgument(const std::u16string& text) {
  std::u16string out = u"\"";
  for (char16_t c : text) {
    if (c == u'"') out += u"%22";
    else if (c == u'\\') out += u"\\\\";
    else if (c < 32) out += u' ';
    else out += c;
  }
  return out + u"\"";
}

}  // namespace

void DocWriter::AddFieldChar(char16_t ch, uint8_t flags) {
  fields_[current_ == kTextBoxStory ? 1 : 0].push_back({Current().GetCount(), uint8_t(ch), flags});
  std::vector<uint8_t> sprms;
  sprm::Add32(sprms, sprm::kCPicLocation, 0);
  sprm::Add8(sprms, sprm::kCFSpec, 1);
  AddRun(std::u16string(1, ch), std::move(sprms), false);
}

void DocWriter::KeepHyperlink(const char* link) {
  if (current_ != kMainStory && current_ != kTextBoxStory) return;
  std::u16string target = WidenString(link);
  if (target.empty()) {
    CloseHyperlink();
    return;
  }
  if (fieldOpen_ && EqualIgnoringCase(target, openLink_)) return;
  CloseHyperlink();
  BeginHyperlink(target);
}

void DocWriter::BeginHyperlink(const std::u16string& link) {
  AddFieldChar(kFieldBegin, kHyperlinkField);
  std::u16string code = u" HYPERLINK ";
  std::u16string prefix(kBookmarkPrefix);
  if (link.compare(0, prefix.size(), prefix) == 0)
    code += u"\\l " + QuotedArgument(link.substr(prefix.size()));
  else
    code += QuotedArgument(link);
  AddRun(code + u" ", {}, false);
  AddFieldChar(kFieldSeparator, kSeparatorFlags);
  fieldOpen_ = true;
  fieldHasSeparator_ = true;
  openLink_ = link;
}

void DocWriter::CloseHyperlink() {
  if (!fieldOpen_) return;
  AddFieldChar(kFieldEnd, fieldHasSeparator_ ? kEndWithSeparator : kEndWithoutSeparator);
  fieldOpen_ = fieldHasSeparator_ = false;
  openLink_.clear();
}

void DocWriter::OpenBookmark(const std::u16string& name) {
  Bookmark b;
  b.startCp = Current().GetCount();
  b.name = name.substr(0, kMaxBookmarkName);
  bookmarks_.push_back(std::move(b));
}

void DocWriter::CloseBookmark(const std::u16string& name) {
  for (Bookmark& b : bookmarks_) {
    if (b.endIndex < 0 && b.name == name) {
      b.endIndex = int32_t(bookmarkEnds_.size());
      bookmarkEnds_.push_back(Current().GetCount());
      return;
    }
  }
}
