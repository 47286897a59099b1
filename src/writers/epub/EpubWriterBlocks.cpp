// Markup that depends on more than one call: leader lines as two-cell tables, drop capitals,
// pictures and tables.
#include <algorithm>
#include <cstring>

#include "EpubEscape.h"
#include "EpubWriter.h"
#include "UnicodeSpace.h"

namespace {

// Builds markup by appending to pageStrings_ and by rewriting strings already in it, which stays
// possible because the page body is kept as a list of pieces. ProcessLeaders counts dots and
// hyphens across calls in leaderCount_; when other text follows more than four of them,
// ConvertLeaderParagraph turns the open paragraph into a table row. EndTextBox moves a lone letter
// into a paragraph found through paragraphMarks_, and InsertImage splits an open paragraph around
// a picture.
bool IsLeader(char16_t c) { return c == u'.' || c == u'-'; }

// True for a page string that holds block markup or a paragraph's tags.
bool HoldsBlockMarkup(const std::string& s) {
  // The prefixes leave out the closing bracket, so tags with attributes match too, and a single t
  // covers table, tr and td.
  return s.find("<p") != std::string::npos || s.find("</p") != std::string::npos ||
         s.find("<t") != std::string::npos || s.find("</t") != std::string::npos ||
         s.find("<div") != std::string::npos;
}

}  // namespace

// Returns the text still to be written. With "....." in one call and " 12" in the next, the first
// leaves leaderCount_ at 5; the second skips its space, finds 5 + 0 above 4, cuts its text to "12"
// and has the paragraph converted.
std::u16string EpubWriter::ProcessLeaders(std::u16string text) {
  if (leaderCount_ > 0) {
    size_t i = 0;
    int counted = 0;
    while (i < text.size() && (IsLeader(text[i]) || is_unicode_space(text[i]))) {
      if (IsLeader(text[i])) ++counted;
      ++i;
    }
    if (i < text.size() && leaderCount_ + counted > 4) {
      text.erase(0, i);
      ConvertLeaderParagraph();
    }
  }

  // Runs of more than four leaders inside the text go, with the white space among and after them.
  std::u16string out;
  out.reserve(text.size());
  int run = 0;
  size_t runStart = 0;
  // In "a . . . . . 5" the run starts at index 2 and reaches five, as spaces do not end it; the 5
  // then cuts the text back to "a ".
  for (char16_t c : text) {
    if (IsLeader(c)) {
      if (run == 0) runStart = out.size();
      ++run;
    } else if (!is_unicode_space(c)) {
      if (run > 4) out.erase(runStart);
      run = 0;
    }
    out += c;
  }

  int trailing = 0;
  for (size_t k = out.size(); k > 0; --k) {
    const char16_t c = out[k - 1];
    if (IsLeader(c)) ++trailing;
    else if (!is_unicode_space(c)) break;
  }
  // WriteText appends the returned text as the very next page string, so the present size is the
  // index that string will get.
  if (leaderCount_ == 0 && trailing >= 1) leaderStart_ = pageStrings_.size();
  if (!out.empty() && (is_unicode_space(out.back()) || trailing > 0)) leaderCount_ += trailing;
  else leaderCount_ = trailing;
  return out;
}

void EpubWriter::ConvertLeaderParagraph() {
  const bool removesRuns = pageStrings_.size() > leaderStart_ + 1;
  while (pageStrings_.size() > leaderStart_ + 1) RemoveLastPageString();
  // Runs written after the leaders began are gone, and with them their format blocks: the block
  // open at the end is again the one of the run that began the leaders.
  if (removesRuns && !plainText_) {
    pendingClosingTags_ = leaderClosingTags_;
    lastOpeningTags_ = leaderOpeningTags_;
  }
  if (!pageStrings_.empty()) {
    std::string& last = pageStrings_.back();
    // The open block's closing tags are still pending and not part of this string, so the leaders
    // can be taken straight off its end.
    while (!last.empty() && (last.back() == '.' || last.back() == '-')) {
      last.pop_back();
      --fileCharacters_;
    }
    if (last.empty()) pageStrings_.pop_back();
  }
  for (size_t k = pageStrings_.size(); k > 0; --k) {
    std::string& s = pageStrings_[k - 1];
    if (s.find("<p") == std::string::npos) continue;
    fileCharacters_ -= static_cast<long>(s.size());
    s = "<table border=\"0\" width=\"100%\" cellpadding=\"0\" cellspacing=\"0\">\n<tr><td>";
    fileCharacters_ += 66;
    // Inline tags may not cross a cell boundary, so the format block is closed in the first cell
    // and opened again in the second. pendingClosingTags_ stays set and later closes the second
    // copy.
    AppendPageString(pendingClosingTags_);
    AppendPageString("</td>\n<td  align=\"right\">");
    AppendPageString(lastOpeningTags_);
    // EndParagraph writes this in place of the paragraph's end tag.
    paragraphCloser_ = "</td></tr></table>";
    break;
  }
  leaderCount_ = 0;
}

int32_t EpubWriter::BeginTextBox(const MSWordTextBox* /*box*/) {
  textBoxCharacters_ = 0;
  textBoxOpen_ = true;
  return 1;
}

void EpubWriter::EndTextBox() {
  const size_t n = pageStrings_.size();
  // A one-letter box: its letter (with its opening and closing tags, the two strings before the
  // box paragraph's end) moves into the paragraph whose first lines it spans.
  if (textBoxOpen_ && textBoxCharacters_ == 1 && n >= 3 && !HoldsBlockMarkup(pageStrings_[n - 3]) &&
      !HoldsBlockMarkup(pageStrings_[n - 2])) {
    const std::string dropCap = "<span class=\"dropcap\">" + pageStrings_[n - 3] + pageStrings_[n - 2] + "</span>";
    const double g = textBoxParagraphTop_, f = textBoxLineSpacing_;
    for (const ParagraphMark& mark : paragraphMarks_) {
      const double h = mark.top, l = mark.lineSpacing;
      const double x = f * 0.8 + g;
      // The spanned paragraph starts less than one of its lines below the letter's top, and the
      // letter reaches 1.6 to 4 lines into it. With g 1000, f 800, h 1100 and l 240, x is 1640,
      // between 1484 and 2060, and h - g is 100, so it matches.
      if (x > h + 1.6 * l && x < h + 4 * l && g < h && h - g < l && mark.index <= n - 3) {
        pageStrings_.insert(pageStrings_.begin() + static_cast<long>(mark.index), dropCap);
        const size_t count = pageStrings_.size();
        // The insertion moved the two original strings up by one, so they now stand third and
        // second from the end.
        pageStrings_.erase(pageStrings_.begin() + static_cast<long>(count - 3),
                           pageStrings_.begin() + static_cast<long>(count - 1));
        break;
      }
    }
  }
  textBoxOpen_ = false;
  textBoxCharacters_ = 0;
}

int32_t EpubWriter::InsertImage(MSWordImage* image, const char* link) {
  if (noPictures_ || image == nullptr || image->dataSize <= 0) return 0;
  // Only JPEG and PNG belong in a book.
  if (!IsWriterPicture(image->format, image->data, image->dataSize)) return 0;
  const std::string type = image->format == kPictureJpeg ? "jpeg" : "png";
  Picture picture;
  // The number is the picture's index in pictures_, so the name must be formed before the push
  // below.
  picture.name = "image" + std::to_string(pictures_.size()) + "." + type;
  picture.type = type;
  picture.data.assign(image->data, image->data + image->dataSize);

  std::string markup = "\n<div";
  if (pageWidth_ < 1) {
    markup += ">";
  } else {
    // The picture's centre picks the class: on a page 12000 wide a third is 4000, so a centre at
    // 6000 gets sgc-1 and one at 9000 gets sgc-2.
    const double centre = image->left + (image->right - image->left) * 0.5;
    const double third = pageWidth_ * 0.3333333333333333;
    if (centre < third) markup += ">";
    else if (centre <= 2 * third) markup += " class=\"sgc-1\">";
    else markup += " class=\"sgc-2\">";
  }
  bool anchor = false;
  if (link != nullptr && !noLinks_ && std::strstr(link, "bkm://") == nullptr) {
    markup += "<a href=\"" + EscapeEpubLink(link) + "\">";
    anchor = true;
  }
  // Twips times 0.05 are points, and 12 points make one em at page scale 1: 2400 twips become 120
  // points, or 10em.
  const double unit = pageScale_ * 12;
  const double height = std::max(0.0, (image->bottom - image->top) * 0.05 / unit);
  const double width = std::max(0.0, (image->right - image->left) * 0.05 / unit);
  markup += "<img alt=\"\" src=\"../Images/" + picture.name + "\" ";
  markup += " height=\"" + FixedText(height, 3) + "em\" width=\"" + FixedText(width, 3) + "em\" ";
  markup += " />";
  if (anchor) markup += "</a>";
  markup += "</div>";
  pictures_.push_back(std::move(picture));

  if (paragraphClosed_) {
    AppendPageString(std::move(markup));
  } else {
    // A div may not stand inside a paragraph, so the paragraph is ended first and begun again with
    // the same format after the picture.
    EndParagraph(false);
    AppendPageString(std::move(markup));
    const MSWordParaFormat format = paraFormat_;
    BeginParagraph(&format);
    // Set last because EndParagraph clears it; a paragraph that gets no text is then removed again
    // instead of leaving a blank line.
    reopenedAfterPicture_ = true;
  }
  return 0;
}

// Each table tag is a page string of its own, so StartsJoin finds it in front of a new paragraph
// and does not join across it.
void EpubWriter::BeginTable(int32_t, int32_t) { AppendPageString("<table border=\"1\" cellspacing=\"0\">"); }
void EpubWriter::EndTable() { AppendPageString("</table>"); }
void EpubWriter::BeginRow() { AppendPageString("<tr>"); }
void EpubWriter::EndRow(int32_t, bool) { AppendPageString("</tr>"); }
void EpubWriter::BeginCell() { AppendPageString("<td>"); }
void EpubWriter::EndCell(const MSWordTableCell*) { AppendPageString("</td>"); }
