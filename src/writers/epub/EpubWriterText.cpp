// Pages, paragraphs and text runs as the XHTML body of the content files.
#include <cstring>

#include "EpubEscape.h"
#include "EpubWriter.h"
#include "ShownLetters.h"

namespace {

// Turns paragraphs and formatted runs into page strings and decides where a content file ends.
// SetCharFormat comes before the WriteText it applies to; WriteText opens a block of inline tags
// and leaves its closing tags in pendingClosingTags_, so later runs of the same format can extend
// the block until a format change or EndParagraph closes it. The first text of a page may be
// joined to the paragraph before it. AppendPageString counts the characters and flags a full file,
// but EndPage does the writing, so a file ends with a whole page.
constexpr long kContentFileLimit = 60000;
// Blank line put before a page's first paragraph when its format differs from the text before it.
const char* const kSpacer = "<p style=\"line-height: 1em; margin-top: 0em; margin-bottom: 0em;\">&nbsp;</p>";

// Links are compared by content, as the pointers differ from call to call. trailingSpacing and
// spaceWidth are left out, so a change in them alone does not open a new block.
bool Differs(const MSWordCharFormat& a, const MSWordCharFormat& b) {
  if (a.size != b.size || std::strncmp(a.faceName, b.faceName, sizeof a.faceName) != 0 || a.family != b.family ||
      a.bold != b.bold || a.italic != b.italic || a.underline != b.underline || a.strikeout != b.strikeout ||
      a.smallCaps != b.smallCaps || a.allCaps != b.allCaps || a.subscript != b.subscript ||
      a.superscript != b.superscript || a.color != b.color)
    return true;
  if ((a.link == nullptr) != (b.link == nullptr)) return true;
  return a.link != nullptr && std::strcmp(a.link, b.link) != 0;
}

// The length is bounded because a name may fill the whole array without a terminating zero.
std::string FaceName(const MSWordCharFormat& f) { return std::string(f.faceName, strnlen(f.faceName, sizeof f.faceName)); }

// A font name inside a double-quoted CSS string.
std::string CssString(const std::string& text) {
  std::string out;
  for (char c : text) {
    // A quote or backslash in the name would otherwise end the CSS string early or change the
    // character after it.
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n' || c == '\r') continue;
    out += c;
  }
  return out;
}

}  // namespace

void EpubWriter::AppendPageString(std::string s) {
  fileCharacters_ += static_cast<long>(s.size());
  pageStrings_.push_back(std::move(s));
  // Passing the limit only sets the flag. Text goes on being added until EndPage, and removing
  // strings does not clear it.
  if (fileCharacters_ > kContentFileLimit) fileFull_ = true;
}

void EpubWriter::RemoveLastPageString() {
  if (pageStrings_.empty()) return;
  fileCharacters_ -= static_cast<long>(pageStrings_.back().size());
  pageStrings_.pop_back();
}

void EpubWriter::BeginPage(int32_t width, int32_t height, int32_t /*marginLeft*/, int32_t marginTop,
                           int32_t /*marginRight*/, int32_t marginBottom) {
  pageWidth_ = width;
  pageHeight_ = height;
  // The marks hold positions measured on one page, so they must not be matched against the next
  // page's text boxes.
  paragraphMarks_.clear();
  newPage_ = true;
  // The page's usable height in reference heights: 7,171 twips for portrait pages, 4,779 otherwise.
  const double usable = static_cast<double>(height) - marginTop - marginBottom;
  // Both factors give 1 at the reference height. A portrait page 15840 high with margins of 1440
  // has 12960 usable, a scale of about 1.81, by which InsertImage divides its sizes.
  pageScale_ = height > width ? usable * 0.00013945056477478735 : usable * 0.0002092487968194183;
}

void EpubWriter::EndPage(bool /*isLastPage*/) {
  if (!opened_ || !fileFull_) return;
  // The paragraph is ended first so that the file does not close with an open tag.
  if (!paragraphClosed_) EndParagraph(false);
  WritePageFile();  // on failure the strings stay for the next attempt
}

void EpubWriter::SetCharFormat(const MSWordCharFormat* format) {
  if (plainText_ || format == nullptr) return;
  // Must come before the copy below, which overwrites the format of the previous text.
  formatChanged_ = Differs(charFormat_, *format);
  charFormat_ = *format;
  // The record's link lives only for the call: keep a copy.
  hasCharLink_ = format->link != nullptr;
  charLink_ = hasCharLink_ ? format->link : "";
  // Taken only after charLink_ has its new value, since the assignment may move the string's
  // buffer.
  charFormat_.link = hasCharLink_ ? charLink_.c_str() : nullptr;
}

bool EpubWriter::BeginParagraph(const MSWordParaFormat* format) {
  static const MSWordParaFormat kDefault;
  if (format == nullptr) format = &kDefault;
  paraFormat_ = *format;
  // EndTextBox compares these with the page's paragraphs to place a one-letter box as a drop
  // capital.
  if (textBoxOpen_) {
    textBoxParagraphTop_ = format->top;
    textBoxLineSpacing_ = format->lineSpacing;
  }
  // Must run before paragraphEmpty_ is set, because EndParagraph reads the flag for the paragraph
  // being closed.
  if (!paragraphClosed_) EndParagraph(false);
  paragraphEmpty_ = true;
  std::string tag = "\n<p ";
  switch (format->alignment) {
    case 0: tag += "style=\"text-align: left; "; break;
    case 1: tag += "style=\"text-align: center; "; break;
    case 2: tag += "style=\"text-align: right; "; break;
    case 3: tag += "style=\"text-align: justify; "; break;
    default: tag += "style=\""; break;
  }
  // Negative distances are written as 0.
  auto em = [](int32_t twips) { return EmText(twips < 0 ? 0 : twips); };
  tag += "margin-top: " + em(format->spaceBefore) + "em; ";
  tag += "margin-bottom: " + em(format->spaceAfter) + "em; ";
  tag += "line-height: " + em(format->lineSpacing) + "em; ";
  // Any positive indent gives the same 6%, whatever its size.
  if (format->firstLineIndent > 0) tag += "text-indent:6%;";
  tag += "\">";
  AppendPageString(std::move(tag));
  paragraphClosed_ = false;
  if (newPage_) {
    firstParagraphOfPage_ = true;
    newPage_ = false;
  }
  // Taken after the opening tag was appended, so the index is that of the paragraph's first
  // content string, the place where a drop capital is inserted.
  paragraphMarks_.push_back({pageStrings_.size(), format->top, format->lineSpacing});
  leaderCount_ = 0;
  paragraphCloser_.clear();
  return true;
}

// Ends the open paragraph and does nothing when none is open, so callers may repeat it. An empty
// one gets a non-breaking space to keep its line.
void EpubWriter::EndParagraph(bool /*noBreak*/) {
  if (paragraphClosed_) return;
  if (paragraphEmpty_ && reopenedAfterPicture_) {
    // The paragraph re-opened after a picture got no text: it goes.
    RemoveLastPageString();
    pendingClosingTags_.clear();
  } else {
    if (!pendingClosingTags_.empty()) {
      AppendPageString(pendingClosingTags_);
      pendingClosingTags_.clear();
    }
    std::string closing = paragraphEmpty_ ? "&nbsp;" : "";
    if (!paragraphCloser_.empty()) {
      closing += paragraphCloser_;
    } else {
      // Only real paragraph ends are counted; WriteText needs one to join to, and takes the count
      // back when it removes the end tag.
      ++closedParagraphs_;
      closing += "</p>";
    }
    AppendPageString(std::move(closing));
  }
  paragraphClosed_ = true;
  reopenedAfterPicture_ = false;
}

// A join continues the previous paragraph only when it is what directly precedes the new
// paragraph's opening tag: markup written after it (a table, a picture) stays where it is.
bool EpubWriter::StartsJoin() const {
  // The last string is the new paragraph's opening tag, so the one before it is what the paragraph
  // follows.
  if (pageStrings_.size() < 2) return false;
  const std::string& before = pageStrings_[pageStrings_.size() - 2];
  return before.size() >= 4 && before.compare(before.size() - 4, 4, "</p>") == 0;
}

// Appends one page string for each call, besides the joins and spacers at the start of a page.
// ProcessLeaders has to run before the tags are put together, as it may rewrite earlier strings
// and the pending closing tags.
void EpubWriter::WriteText(const char16_t* rawText) {
  if (rawText == nullptr) return;
  paragraphEmpty_ = false;
  if (firstParagraphOfPage_) {
    if (!endedWithPeriod_ && !formatChanged_ && closedParagraphs_ > 0 && !paragraphClosed_ && StartsJoin()) {
      RemoveLastPageString();  // the new paragraph's opening tag
      RemoveLastPageString();  // the previous paragraph's "</p>"
      AppendPageString(" ");
      --closedParagraphs_;
      // The marks of this page point at the paragraph that continues.
      if (!paragraphMarks_.empty()) paragraphMarks_.back().index = pageStrings_.size();
    } else if (formatChanged_ && pageStrings_.size() >= 3) {
      // The spacer goes in front of the opening tag and moves it up by one, so the paragraph's
      // mark is set again.
      pageStrings_.insert(pageStrings_.end() - 1, kSpacer);
      fileCharacters_ += 42;
      if (!paragraphMarks_.empty()) paragraphMarks_.back().index = pageStrings_.size();
    }
  }
  firstParagraphOfPage_ = false;
  endedWithPeriod_ = false;
  newPage_ = false;

  const std::u16string text = ProcessLeaders(rawText);
  std::string escaped = EscapeEpubText(plainText_ ? text : ShownLetters(charFormat_, text));
  if (!escaped.empty() && escaped.back() == '.') endedWithPeriod_ = true;
  if (textBoxOpen_) textBoxCharacters_ += static_cast<long>(escaped.size());
  if (plainText_) {
    AppendPageString(std::move(escaped));
    return;
  }

  const MSWordCharFormat& f = charFormat_;
  std::string out;
  // With closing tags pending and the format unchanged, the text simply continues the open block.
  const bool newBlock = pendingClosingTags_.empty() || formatChanged_;
  bool anchor = false;
  bool styled = false;
  if (newBlock) {
    if (formatChanged_) {
      // The old block must end before the new one opens, or the new tags would nest inside it.
      out += pendingClosingTags_;
      pendingClosingTags_.clear();
    }
    std::string opening;
    if (f.bold == 1) opening += "<span class=\"bold\">";
    if (f.italic == 1) opening += "<span class=\"italic\">";
    if (f.underline == 1) opening += "<span class=\"uline\">";
    if (f.strikeout == 1) opening += "<span class=\"strike\">";
    if (f.subscript == 1) opening += "<sub>";
    if (f.superscript == 1) opening += "<sup>";
    if (f.link != nullptr && !noLinks_ && std::strstr(f.link, "bkm://") == nullptr) {
      opening += "<a href=\"" + EscapeEpubLink(f.link) + "\">";
      anchor = true;
    }
    const std::string face = FaceName(f);
    styled = !face.empty() || f.size > 0 || f.color != 0;
    if (styled) {
      const double points = f.size / 2.0;
      // The index of an equal style is reused as the class number. A new style adds one entry to
      // both styles_ and cssRules_, so number and rule stay in step.
      size_t i = 0;
      while (i < styles_.size() &&
             !(styles_[i].color == f.color && styles_[i].points == points && styles_[i].faceName == face))
        ++i;
      opening += "<span class=\"style" + std::to_string(i) + "\">";
      if (i == styles_.size()) {
        // No colour (-1) is written as black: text the reader can see.
        const uint32_t color = f.color == -1 ? 0 : static_cast<uint32_t>(f.color);
        char hex[8];
        // Red is in the lowest byte: 0x0000FF gives "ff0000".
        std::snprintf(hex, sizeof hex, "%02x%02x%02x", color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
        // Sizes are half points relative to 12 points: a size of 21 is 10.5 points, written as
        // 87.5%.
        cssRules_.push_back(".style" + std::to_string(i) + "\n{\n\tcolor: #" + hex + ";\n\tfont-size: " +
                            FixedText(points / 12 * 100, 1) + "%;\n\tfont-family: \"" + CssString(face) + "\";\n}");
        styles_.push_back({points, f.color, face});
      }
    }
    lastOpeningTags_ = opening;
    out += opening;
  }
  if (!noSpaceFill_ && f.trailingSpacing > 0 && f.spaceWidth > 0 && escaped == " ") {
    const int32_t s = f.trailingSpacing, w = f.spaceWidth;
    // Rounds the gap to whole spaces, counting the space in the text itself. For s 130 and w 50
    // the remainder 30 is at least 25, so n is 2, three spaces in all; for s 110 n is 1.
    const int32_t n = (s % w >= w / 2) ? s / w : s / w - 1;
    for (int32_t i = 0; i < n; ++i) out += "&nbsp;";
  }
  out += escaped;
  if (newBlock) {
    // Closes in the reverse order of the opening tags above; the two lists must be changed
    // together.
    std::string closing;
    if (styled) closing += "</span>";
    if (anchor) closing += "</a>";
    if (f.superscript == 1) closing += "</sup>";
    if (f.subscript == 1) closing += "</sub>";
    if (f.strikeout == 1) closing += "</span>";
    if (f.underline == 1) closing += "</span>";
    if (f.italic == 1) closing += "</span>";
    if (f.bold == 1) closing += "</span>";
    pendingClosingTags_ += closing;
  }
  AppendPageString(std::move(out));
  // Keeps the tags of the string where the leaders began, so ConvertLeaderParagraph can restore
  // them after removing later runs.
  if (leaderCount_ > 0 && leaderStart_ == pageStrings_.size() - 1) {
    leaderClosingTags_ = pendingClosingTags_;
    leaderOpeningTags_ = lastOpeningTags_;
  }
}
