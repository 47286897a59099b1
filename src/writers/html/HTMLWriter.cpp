/*
 * Writes the HTML text of a page straight to a C stream, piece by piece, with lengths turned from
 * twips into points. Calls must come in document order: Open, the head, the body, and for each
 * text line BeginLine, its WriteRun calls and EndLine. BeginLine keeps the format it declared on
 * the p element, and WriteRun compares each run with it to decide whether a SPAN is needed. All
 * output passes through Put, which remembers a failed write until Close reports it.
 */
#include "HTMLWriter.h"

#include <cinttypes>
#include <cstring>

#include "ShownLetters.h"

namespace {

constexpr char kDefaultFace[] = "Times New Roman";
constexpr int32_t kDefaultSize = 20;  // half-points

// The comparison is bounded by the array, so a name that fills faceName without a terminator is
// still read within it.
bool SameFace(const MSWordCharFormat& a, const MSWordCharFormat& b) {
  return std::strncmp(a.faceName, b.faceName, sizeof a.faceName) == 0;
}

std::string Face(const MSWordCharFormat& f) { return std::string(f.faceName, strnlen(f.faceName, sizeof f.faceName)); }

// "#rrggbb" of a 0x00BBGGRR colour, or "transparent".
std::string ColorValue(bool present, int32_t color) {
  if (!present) return "transparent";
  char text[8];
  // The lowest byte is red and is printed first: 0x00FF8000 gives "#0080ff". The text takes seven
  // characters and the terminator, which is exactly the buffer.
  std::snprintf(text, sizeof text, "#%02x%02x%02x", unsigned(color & 0xFF), unsigned((color >> 8) & 0xFF),
                unsigned((color >> 16) & 0xFF));
  return text;
}

// -1 stands for no colour and is written as transparent, while 0 is black.
bool HasColor(int32_t color) { return color != -1; }

}  // namespace

HTMLWriter::~HTMLWriter() { Close(); }

std::string HTMLWriter::FormatPoints(int32_t twips) {
  // A point has 20 twips, so one twip is 5 hundredths. The 64-bit product cannot overflow for any
  // int32_t.
  const int64_t v = int64_t{twips} * 5;  // hundredths of a point
  const int64_t whole = v / 100;
  const int64_t part = (v < 0 ? -v : v) % 100;
  // Between -1 pt and 0 pt the whole part is 0 and would lose the sign.
  const char* sign = (v < 0 && whole == 0) ? "-" : "";
  char text[48];
  // Trailing zeros are dropped: 240 twips give "12pt" and 250 give "12.5pt". 241 twips leave a
  // part of 5, which needs the two-digit form "12.05pt" to keep its zero. -10 twips give "-0.5pt".
  if (part == 0)
    std::snprintf(text, sizeof text, "%s%" PRId64 "pt", sign, whole);
  else if (part % 10 == 0)
    std::snprintf(text, sizeof text, "%s%" PRId64 ".%01" PRId64 "pt", sign, whole, part / 10);
  else
    std::snprintf(text, sizeof text, "%s%" PRId64 ".%02" PRId64 "pt", sign, whole, part);
  return text;
}

std::string HTMLWriter::FormatColor(bool present, int32_t color) { return "color:" + ColorValue(present, color); }

// Without an open file the text is dropped and is not counted as a failure.
void HTMLWriter::Put(const char* text) {
  if (file_ != nullptr && std::fputs(text, file_) < 0) failed_ = true;
}

void HTMLWriter::Put(const std::string& text) {
  if (file_ != nullptr && std::fwrite(text.data(), 1, text.size(), file_) != text.size()) failed_ = true;
}

bool HTMLWriter::Open(const char* path) {
  // A file still open is finished first, even when the new path turns out to be null or cannot be
  // opened.
  Close();
  if (path == nullptr) return false;
  file_ = std::fopen(path, "w");
  if (file_ == nullptr) return false;
  failed_ = false;
  Put("<!DOCTYPE HTML PUBLIC \"-//-//W3C//DTD HTML 4.0//EN\">\n<HTML>\n");
  return true;
}

bool HTMLWriter::Close() {
  // The line state is cleared before the test for an open file, so that a line begun without a
  // file leaves nothing behind for the next one.
  lineFormat_ = spanFormat_ = lastRunFormat_ = MSWordCharFormat{};
  lineOpen_ = spanOpen_ = false;
  spacingKind_ = 0;
  if (file_ == nullptr) return false;
  Put("</HTML>\n");
  // The flush brings out errors that buffered writes have not shown yet.
  bool ok = !failed_ && std::fflush(file_) == 0 && !std::ferror(file_);
  // fclose stands left of the && so that the stream is released even when ok is already false.
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  return ok;
}

void HTMLWriter::BeginHead() { Put("<HEAD>\n"); }
void HTMLWriter::EndHead() { Put("</HEAD>\n"); }

void HTMLWriter::WriteMeta(const char* name, const char* content) {
  // Null texts become empty attributes, since a null pointer must not be added to a std::string.
  Put(std::string("<META name=\"") + (name ? name : "") + "\" content=\"" + (content ? content : "") + "\">\n");
}

void HTMLWriter::WriteTitle(const char16_t* title) {
  Put("<TITLE>");
  WriteEscaped(title);
  Put("</TITLE>\n");
}

void HTMLWriter::WriteRaw(const char* text) {
  if (text != nullptr) Put(text);
}

void HTMLWriter::BeginBody() {
  Put("<BODY bgcolor=\"#ffffff\" text=\"#000000\" topmargin=0 leftmargin=0 marginheight=0 marginwidth=0>\n");
  // The font family and size here must agree with kDefaultFace and kDefaultSize (20 half-points
  // are 10pt), because BeginLine leaves out declarations equal to them. Text at z-index 3 stands
  // above pictures at 2.
  Put("<STYLE>p{margin:0pt;border:0pt;padding:0pt;vertical-align:baseline;background-color:transparent;"
      "position:absolute;font-family:Times New Roman;font-size:10pt;z-index:3}img{color:#000000;"
      "background-color:transparent;position:absolute;z-index:2}</STYLE>\n");
}

void HTMLWriter::EndBody() { Put("</BODY>\n"); }

void HTMLWriter::WriteImage(int32_t left, int32_t top, int32_t width, int32_t height, int32_t pixelWidth,
                            int32_t pixelHeight, const char* source) {
  Put("<IMG WIDTH=" + std::to_string(pixelWidth) + " HEIGHT=" + std::to_string(pixelHeight) + " style=\"left:" +
      FormatPoints(left) + ";top:" + FormatPoints(top) + ";width:" + FormatPoints(width) + ";height:" +
      FormatPoints(height) + ";\" SRC=\"" + (source ? source : "") + "\">\n");
}

void HTMLWriter::WriteBox(int32_t left, int32_t top, int32_t width, int32_t height, bool filled, int32_t fillColor,
                          bool stroked, int32_t strokeColor, int32_t lineWidth) {
  // Thin boxes are widened to at least 10 twips, which is 0.5pt, in both directions.
  if (width < 10) width = 10;
  if (height < 10) height = 10;
  Put("<SPAN STYLE=\"position:absolute;font-size:0;left:" + FormatPoints(left) + ";top:" + FormatPoints(top) +
      ";width:" + FormatPoints(width) + ";height:" + FormatPoints(height) + ";");
  Put("background-color:" + ColorValue(filled, fillColor) + ";border-style:" + (stroked ? "solid" : "none") +
      ";border-width:" + (stroked ? FormatPoints(lineWidth) : std::string("0pt")) +
      ";border-color:" + ColorValue(stroked, strokeColor) + ";\"></SPAN>\n");
}

// Declares on the p element only what differs from the page's defaults: black is left out because
// the body sets it. Sizes are half-points of 10 twips each, so a size of 24 becomes 240 twips and
// "12pt".
bool HTMLWriter::BeginLine(int32_t left, int32_t top, int32_t direction, const MSWordCharFormat& format) {
  const char* mode = direction == 1 ? "writing-mode: tb-rl;" : direction == 2 ? "writing-mode: bt-rl;" : "";
  const std::string color = format.color != 0 ? FormatColor(HasColor(format.color), format.color) : "";
  const std::string face = Face(format);
  const std::string font = face != kDefaultFace ? "font-family:" + face + ";" : "";
  const std::string size = format.size != kDefaultSize ? "font-size:" + FormatPoints(format.size * 10) + ";" : "";
  Put(std::string("<p style=\"") + mode + "left:" + FormatPoints(left) + ";top:" + FormatPoints(top) + ";" + font +
      size + color + "\">");
  lineFormat_ = format;
  // The p element declares no spacing, so a run with any spacing of its own has to count as
  // different from the line.
  lineFormat_.trailingSpacing = 0;
  lineOpen_ = true;
  spacingKind_ = 0;
  return true;
}

// Compares the run with the line's format. A run equal to it stands directly in the p element, a
// run equal to the open span goes on inside that span, and any other run closes the span and opens
// a new one. Spans therefore never nest, and each opener lists differences from the line, not from
// the span before.
void HTMLWriter::WriteRun(const MSWordCharFormat& f, const char16_t* text) {
  if (text == nullptr) text = u"";
  const bool startsWithSpace = text[0] == u' ';
  const bool differsFace = !SameFace(f, lineFormat_);
  const int kind = spacingKind_ == 0 ? 0 : (startsWithSpace ? 2 : 1);
  const bool sizeDiffers = f.size != lineFormat_.size;
  const bool spacingDiffers = f.trailingSpacing != lineFormat_.trailingSpacing;
  const bool colorDiffers = f.color != lineFormat_.color;
  const bool formatDiffers = differsFace || sizeDiffers || spacingDiffers || colorDiffers;

  if (formatDiffers || kind != spacingKind_) {
    const bool fits = spanOpen_ && SameFace(f, spanFormat_) && f.size == spanFormat_.size &&
                      f.color == spanFormat_.color && f.trailingSpacing == spanFormat_.trailingSpacing;
    if (!fits) {
      if (spanOpen_) Put("</SPAN>");
      spanOpen_ = false;
      const bool spacingChanges = spacingDiffers || kind != spacingKind_;
      spacingKind_ = 0;
      if (formatDiffers) {
        std::string opener = "<SPAN style=\"";
        if (differsFace) opener += "font-family:" + Face(f) + ";";
        if (sizeDiffers) opener += "font-size:" + FormatPoints(f.size * 10) + ";";
        if (spacingChanges) {
          // Spacing goes to the gaps between words when the run starts with a space, otherwise
          // between letters: a trailingSpacing of 10 gives "letter-spacing:0.5pt".
          opener += (startsWithSpace ? "word-spacing:" : "letter-spacing:") + FormatPoints(f.trailingSpacing) + ";";
          spacingKind_ = startsWithSpace ? 2 : 1;
        }
        if (colorDiffers && f.color != 0) opener += FormatColor(HasColor(f.color), f.color);
        opener += "\">";
        Put(opener);
        spanFormat_ = f;
        spanOpen_ = true;
      }
    }
  } else if (spanOpen_) {
    Put("</SPAN>");
    spanOpen_ = false;
    spacingKind_ = 0;
  }

  // These tags are written only where the state changes from the last run, so neighbouring bold
  // runs share one pair. Nonzero values count as equal.
  if ((f.bold != 0) != (lastRunFormat_.bold != 0)) Put(f.bold ? "<b>" : "</b>");
  if ((f.italic != 0) != (lastRunFormat_.italic != 0)) Put(f.italic ? "<i>" : "</i>");
  if ((f.underline != 0) != (lastRunFormat_.underline != 0)) Put(f.underline ? "<u>" : "</u>");

  const std::u16string shown = ShownLetters(f, text);
  WriteEscaped(shown.data(), shown.size());
  lastRunFormat_ = f;
}

void HTMLWriter::EndLine() {
  if (lastRunFormat_.bold) Put("</b>");
  if (lastRunFormat_.italic) Put("</i>");
  if (lastRunFormat_.underline) Put("</u>");
  // Without this reset, a bold first run of the next line would look already bold and get no tag.
  lastRunFormat_ = MSWordCharFormat{};
  if (spanOpen_) Put("</SPAN>");
  spanFormat_ = MSWordCharFormat{};
  spanOpen_ = false;
  spacingKind_ = 0;
  lineFormat_ = MSWordCharFormat{};
  lineOpen_ = false;
  Put("</p>\n");
}

void HTMLWriter::WriteEscaped(const char16_t* text) {
  if (text == nullptr) return;
  size_t n = 0;
  while (text[n] != 0) ++n;
  WriteEscaped(text, n);
}

// Takes exactly length units and does not stop at a zero. The result is gathered first and written
// with one Put.
void HTMLWriter::WriteEscaped(const char16_t* text, size_t length) {
  std::string out;
  out.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    const char16_t c = text[i];
    switch (c) {
      case u'"': out += "&quot;"; continue;
      case u'&': out += "&amp;"; continue;
      case u'/': out += "&frasl;"; continue;
      case u'<': out += "&lt;"; continue;
      case u'>': out += "&gt;"; continue;
      default: break;
    }
    if (c >= 0x20 && c < 0x80) {
      out += char(c);
      continue;
    }
    uint32_t code = c;
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // Joins a surrogate pair into one code point: D83D DE00 gives 0x1F600, written as
      // "&#128512;". The second half is then skipped so that it is not written again.
      code = 0x10000 + ((uint32_t(c) - 0xD800) << 10) + (uint32_t(text[i + 1]) - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      code = 0xFFFD;  // half a pair names no character
    }
    out += "&#" + std::to_string(code) + ";";
  }
  Put(out);
}
