// How the page, paragraph, text, picture and table calls become the book's HTML: simple paragraph
// elements, runs in B, I, U, STRIKE, SUB, SUP and font-size spans, links inside the book as
// "filepos" anchors resolved when the file is written, web links, pictures by record index and
// plain tables.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "MobiWriter.h"
#include "ShownLetters.h"

namespace {

// Reference heights of the usable page, in twips, for portrait and for other pages.
constexpr double kPortraitScale = 0.00013945056477478735;  // 1 / 7171
constexpr double kLandscapeScale = 0.0002092487968194183;  // 1 / 4779
constexpr char kPlaceholder[] = "<a filepos=0000000000>";
constexpr size_t kPlaceholderDigits = 11;  // where the ten digits start within it

// Fixed-point decimal text that a locale with a decimal comma does not change.
std::string Decimal(double value, int precision) {
  if (!std::isfinite(value)) value = 0;
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
  return std::string(buffer, result.ec == std::errc() ? result.ptr : buffer);
}

bool SameLink(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return std::strcmp(a, b) == 0;
}

bool CharFormatDiffers(const MSWordCharFormat& a, const MSWordCharFormat& b) {
  return a.size != b.size || a.bold != b.bold || a.italic != b.italic || a.underline != b.underline ||
         a.strikeout != b.strikeout || a.smallCaps != b.smallCaps || a.allCaps != b.allCaps ||
         a.subscript != b.subscript || a.superscript != b.superscript || !SameLink(a.link, b.link);
}

// The page number of a "bkm://bkmpage<n>" link: the decimal number after its first 13 characters
// (white space and a sign allowed before it, 0 without digits).
int64_t LinkedPage(const char* link) {
  const char* p = link + std::min<size_t>(13, std::strlen(link));
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    if (value > INT32_MAX) return -1;  // no such page
  }
  return negative ? -value : value;
}

}  // namespace

void MobiWriter::BeginPage(int32_t width, int32_t height, int32_t /*marginLeft*/, int32_t marginTop,
                           int32_t /*marginRight*/, int32_t marginBottom) {
  if (!opened_) return;
  pageStarts_.push_back(static_cast<int32_t>(text_.size()));
  pageWidth_ = width;
  pageHeight_ = height;
  const double usable = static_cast<double>(height) - marginTop - marginBottom;
  const double scale = usable * (width < height ? kPortraitScale : kLandscapeScale);
  // A page without usable height would give pictures of no or infinite size.
  pageScale_ = scale > 0 ? scale : 2.0;
}

void MobiWriter::SetCharFormat(const MSWordCharFormat* format) {
  if (!opened_ || plainText_ || format == nullptr) return;
  formatChanged_ = CharFormatDiffers(charFormat_, *format);
  charFormat_ = *format;
  hasCharLink_ = format->link != nullptr;
  charLink_ = hasCharLink_ ? format->link : "";
  charFormat_.link = hasCharLink_ ? charLink_.c_str() : nullptr;  // the caller's text lives only for the call
}

bool MobiWriter::BeginParagraph(const MSWordParaFormat* /*format*/) {
  if (!opened_) return false;
  if (!paragraphClosed_) EndParagraph(false);
  paragraphEmpty_ = true;
  AppendText("<p>");
  paragraphClosed_ = false;
  paragraphElementEnded_ = false;
  return true;
}

void MobiWriter::EndParagraph(bool /*noBreak*/) {
  if (!opened_) return;
  AppendText(pendingClosingTags_);
  pendingClosingTags_.clear();
  if (paragraphClosed_) return;
  // A paragraph whose element ended at a picture and that got no words after it is complete.
  if (!paragraphElementEnded_) AppendText(paragraphEmpty_ ? "&nbsp;</p>" : "</p>");
  paragraphClosed_ = true;
  paragraphElementEnded_ = false;
}

// A block inside a paragraph or a run's inline elements is not HTML: readers move it out and drop or
// move the words around it. The words before the picture end their elements; a paragraph that has no
// words yet takes back its opening tag and begins after the picture.
void MobiWriter::EndInlineMarkupBeforeBlock() {
  AppendText(pendingClosingTags_);
  pendingClosingTags_.clear();
  if (paragraphClosed_ || paragraphElementEnded_) return;
  constexpr std::string_view kOpening = "<p>";
  const size_t start = text_.size() - std::min(text_.size(), kOpening.size());
  const bool bare = paragraphEmpty_ && text_.compare(start, std::string::npos, kOpening) == 0 &&
                    (pageStarts_.empty() || size_t(pageStarts_.back()) <= start);
  if (bare) {
    text_.resize(start);
  } else {
    AppendText(paragraphEmpty_ ? "&nbsp;</p>" : "</p>");
    paragraphEmpty_ = true;
  }
  paragraphElementEnded_ = true;
}

bool MobiWriter::AppendLinkAnchor(const char* link) {
  if (link == nullptr || noLinks_) return false;
  if (std::strstr(link, "bkm://") != nullptr) {
    if (std::strstr(link, "bkmpage") == nullptr) return false;
    links_.push_back({text_.size() + kPlaceholderDigits, LinkedPage(link)});
    AppendText(kPlaceholder);
    return true;
  }
  AppendText("<a href=\"");
  AppendText(EscapeAmpersands(link));
  AppendText("\">");
  return true;
}

void MobiWriter::WriteText(const char16_t* text) {
  if (!opened_ || text == nullptr) return;
  if (paragraphElementEnded_) {
    AppendText("<p>");
    paragraphElementEnded_ = false;
  }
  paragraphEmpty_ = false;
  if (plainText_) {
    AppendText(EscapeText(text));
    return;
  }
  const MSWordCharFormat& f = charFormat_;
  const std::string escaped = EscapeText(ShownLetters(f, text));
  if (!pendingClosingTags_.empty() && !formatChanged_) {
    AppendText(escaped);
    return;
  }
  // A new format block: close the last one, open this one's tags.
  AppendText(pendingClosingTags_);
  pendingClosingTags_.clear();
  const std::pair<int32_t, const char*> styles[] = {{f.bold, "b"},      {f.italic, "i"},    {f.underline, "u"},
                                                    {f.strikeout, "strike"}, {f.subscript, "sub"}, {f.superscript, "sup"}};
  for (const auto& [flag, tag] : styles)
    if (flag == 1) AppendText("<" + std::string(tag) + ">");
  const bool anchor = AppendLinkAnchor(f.link);
  if (f.size > 0) AppendText("<span style=\"font-size: " + Decimal(f.size / 2.0 / 12.0 * 100.0, 1) + "%;\">");
  AppendText(escaped);
  std::string closing;
  if (f.size > 0) closing += "</span>";
  if (anchor) closing += "</a>";
  for (int i = 5; i >= 0; --i)
    if (styles[i].first == 1) closing += "</" + std::string(styles[i].second) + ">";
  pendingClosingTags_ = closing;
}

int32_t MobiWriter::InsertImage(MSWordImage* image, const char* link) {
  if (!opened_ || noPictures_ || image == nullptr) return 0;
  if (image->dataSize < 1 || image->data == nullptr) return 0;
  char name[16];
  std::snprintf(name, sizeof name, "%05d", static_cast<int>(pictures_.size() + 1));
  pictures_.push_back({name, std::vector<uint8_t>(image->data, image->data + image->dataSize)});

  EndInlineMarkupBeforeBlock();
  std::string div = "<div";
  if (pageWidth_ < 1) {
    div += ">";
  } else {
    const double centre = image->left + (static_cast<double>(image->right) - image->left) * 0.5;
    const double third = pageWidth_ * 0.3333333333333333;
    div += centre < third ? ">" : centre <= 2 * third ? " align=\"center\">" : " align=\"right\">";
  }
  AppendText(div);
  const bool anchor = AppendLinkAnchor(link);
  const double em = 0.05 / (pageScale_ * 12);
  AppendText("<img recindex=\"" + std::string(name) + "\" alt=\"\"  height=\"" +
             Decimal((static_cast<double>(image->bottom) - image->top) * em, 3) + "em\" width=\"" +
             Decimal((static_cast<double>(image->right) - image->left) * em, 3) + "em\"  />");
  if (anchor) AppendText("</a>");
  AppendText("</div>");
  return 0;
}

void MobiWriter::BeginTable(int32_t /*x*/, int32_t /*y*/) { AppendText("<table border=\"1\" cellspacing=\"0\">"); }
void MobiWriter::EndTable() { AppendText("</table>"); }
void MobiWriter::BeginRow() { AppendText("<tr>"); }
void MobiWriter::EndRow(int32_t /*rowHeight*/, bool /*isLastRow*/) { AppendText("</tr>"); }
void MobiWriter::BeginCell() { AppendText("<td>"); }
void MobiWriter::EndCell(const MSWordTableCell* /*cell*/) { AppendText("</td>"); }
