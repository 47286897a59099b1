#include "RTFWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <sys/stat.h>

#include "FileStream.h"
#include "PaperSize.h"
#include "RTFEscape.h"
#include "TextEncoding.h"

namespace {

constexpr int32_t kMaxPageSize = 23820;

// Only a file of our own making goes: never a device or anything else that was there before.
void RemoveRegularFile(const std::u16string& path) {
  const std::string path8 = win::Utf16ToUtf8(path);
  struct stat info;
  if (lstat(path8.c_str(), &info) == 0 && S_ISREG(info.st_mode)) std::remove(path8.c_str());
}

std::optional<std::u16string> Copy(const char16_t* text) {
  return text ? std::optional<std::u16string>(text) : std::nullopt;
}

void AppendTime(std::string& out, const char* group, const std::tm& t) {
  out += group;
  AppendControl(out, "\\yr", t.tm_year + 1900);
  AppendControl(out, "\\mo", t.tm_mon + 1);
  AppendControl(out, "\\dy", t.tm_mday);
  AppendControl(out, "\\hr", t.tm_hour);
  AppendControl(out, "\\min", t.tm_min);
  AppendControl(out, "\\sec", t.tm_sec);
  out += '}';
}

}  // namespace

RTFWriter::RTFWriter() = default;

RTFWriter::~RTFWriter() { Close(); }

bool RTFWriter::Open(const char16_t* path, int32_t /*flags*/) {
  Close();
  if (path == nullptr || *path == 0) return false;
  auto file = std::make_unique<FileStream>();
  if (!file->Open(path, u"wb")) return false;
  file_ = std::move(file);
  outputPath_ = path;
  ResetDocument();
  failed_ = false;
  direct_ = true;
  Put("{\\rtf1\\ansi\\ansicpg1251\\uc1 ");
  // A target that takes no bytes at all (a full disk) is refused here, leaving nothing behind.
  if (failed_ || !file_->Flush()) {
    file_->Close();
    file_.reset();
    RemoveRegularFile(outputPath_);
    return false;
  }
  direct_ = false;
  return true;
}

bool RTFWriter::Close() {
  if (!file_) return true;
  PutOut(TakeHeldShapes());
  CloseLinkField();
  while (InTextBox()) EndTextBox();
  direct_ = true;
  std::string tables;
  AppendInfoGroup(tables);
  fonts_.AppendTo(tables);
  colors_.AppendTo(tables);
  Put(tables);
  if (!body_.WriteTo(*file_)) failed_ = true;
  Put("}");
  if (!file_->Close()) failed_ = true;
  file_.reset();
  const bool ok = !failed_;
  ResetDocument();
  return ok;
}

void RTFWriter::ResetDocument() {
  body_.Clear();
  fonts_.Clear();
  colors_.Clear();
  charState_ = RTFCharState{};
  fieldLink_.reset();
  firstPage_ = true;
  pageCount_ = 0;
  pageWidth_ = pageHeight_ = 0;
  line_ = LineStyle{};
  fill_ = FillStyle{};
  path_.Clear();
  inPath_ = false;
  currentX_ = currentY_ = 0;
  flowDepth_ = 0;
  paragraphOpen_ = false;
  shapeAwaitsParagraph_ = false;
  paragraphRunsOn_ = false;
  holdingShapes_ = false;
  heldShapes_.clear();
  heldPlaces_.clear();
  tops_.Reset();
  boxes_.clear();
  tables_.clear();
  title_ = subject_ = author_ = keywords_ = applicationName_ = std::nullopt;
}

// Line feeds go out as CR LF, the line end RTF files have always had.
void RTFWriter::Put(std::string_view text) {
  if (!file_ || text.empty()) return;
  std::string converted;
  if (std::memchr(text.data(), '\n', text.size()) != nullptr) {
    converted.reserve(text.size() + 16);
    for (char c : text) {
      if (c == '\n') converted += '\r';
      converted += c;
    }
    text = converted;
  }
  if (holdingShapes_)
    heldShapes_ += text;
  else
    PutOut(text);
}

void RTFWriter::PutOut(std::string_view text) {
  if (text.empty()) return;
  if (direct_) {
    if (file_->Write(text.data(), 1, text.size()) != text.size()) failed_ = true;
  } else if (!body_.Append(text)) {
    failed_ = true;
  }
}

std::string RTFWriter::TakeHeldShapes(std::optional<int32_t> paragraphTop) {
  holdingShapes_ = false;
  std::string held = std::move(heldShapes_);
  heldShapes_.clear();
  const std::vector<HeldPlace> places = std::move(heldPlaces_);
  heldPlaces_.clear();
  if (!paragraphTop) return held;
  // From the last, so that the places before keep their offsets.
  for (auto place = places.rbegin(); place != places.rend(); ++place) {
    auto replace = [&](const std::string& from, const std::string& to) {
      const size_t at = held.find(from, place->start);
      if (at != std::string::npos) held.replace(at, from.size(), to);
    };
    std::string from, to;
    AppendControl(from, "\\shpbottom", place->bottom);
    AppendControl(to, "\\shpbottom", place->bottom - *paragraphTop);
    replace(from, to);
    from.clear();
    to.clear();
    AppendControl(from, "\\shptop", place->top);
    AppendControl(to, "\\shptop", place->top - *paragraphTop);
    replace(from, to);
    replace("\\shpbypage", "\\shpbypara");
  }
  return held;
}

void RTFWriter::NoteHeldPlace(int64_t top, int64_t bottom) {
  if (holdingShapes_ && !InTextBox()) heldPlaces_.push_back({heldShapes_.size(), top, bottom});
}

void RTFWriter::PutHex(const uint8_t* bytes, size_t count) {
  constexpr size_t kPiece = 4096;
  // A picture held for the next paragraph grows the held text once rather than piece by piece.
  if (holdingShapes_ && heldShapes_.capacity() - heldShapes_.size() < 2 * count)
    heldShapes_.reserve(std::max(heldShapes_.size() + 2 * count, 2 * heldShapes_.capacity()));
  std::string hex;
  for (size_t done = 0; done < count; done += kPiece) {
    hex.clear();
    AppendHex(hex, bytes + done, std::min(kPiece, count - done));
    Put(hex);
  }
}

void RTFWriter::SetApplicationName(const char16_t* text) { applicationName_ = Copy(text); }
void RTFWriter::SetKeywords(const char16_t* text) { keywords_ = Copy(text); }
void RTFWriter::SetAuthor(const char16_t* text) { author_ = Copy(text); }
void RTFWriter::SetSubject(const char16_t* text) { subject_ = Copy(text); }
void RTFWriter::SetTitle(const char16_t* text) { title_ = Copy(text); }

bool RTFWriter::Succeeded() { return !failed_; }

void RTFWriter::AppendInfoGroup(std::string& out) const {
  out += "{\\info{\\version1}";
  const std::pair<const char*, const std::optional<std::u16string>*> items[] = {
      {"title", &title_}, {"author", &author_}, {"subject", &subject_}, {"keywords", &keywords_}};
  for (const auto& [name, text] : items) {
    if (!*text) continue;
    out += "{\\";
    out += name;
    out += ' ';
    AppendEscapedText(out, **text);
    out += '}';
  }
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  AppendTime(out, "{\\creatim", local);
  AppendTime(out, "{\\revtim", local);
  out += '}';
}

void RTFWriter::ResetCharState() {
  Put(InTable() ? "\\plain" : "\\plain\n");
  charState_ = RTFCharState{};
}

void RTFWriter::BeginPage(int32_t width, int32_t height, int32_t marginLeft, int32_t marginTop, int32_t marginRight,
                          int32_t marginBottom) {
  CloseLinkField();
  pageWidth_ = std::min(width, kMaxPageSize);
  pageHeight_ = std::min(height, kMaxPageSize);
  std::string out;
  const bool first = firstPage_;
  AppendControl(out, first ? "\\sectd\\paperw" : "\\sectd\\pgwsxn", pageWidth_);
  AppendControl(out, first ? "\\paperh" : "\\pghsxn", pageHeight_);
  AppendControl(out, first ? "\\margl" : "\\marglsxn", marginLeft);
  AppendControl(out, first ? "\\margr" : "\\margrsxn", marginRight);
  AppendControl(out, first ? "\\margt" : "\\margtsxn", marginTop);
  AppendControl(out, first ? "\\margb" : "\\margbsxn", marginBottom);
  int32_t landscape = 0;
  const int32_t paper = find_paper_size(width, height, &landscape);
  if (paper >= 0) {
    AppendControl(out, "\\psz", paper);
    if (landscape) out += "\\lndscpsxn";
  }
  out += '\n';
  Put(out);
  firstPage_ = false;
  ResetCharState();
  out.clear();
  AppendControl(out, "{\\*\\bkmstart bkmpage", pageCount_);
  Put(out + "}");
}

// The last page ends without a section break: readers would begin one more, empty page.
void RTFWriter::EndPage(bool isLastPage) {
  CloseLinkField();
  // The paragraph that \sect ends is read into the next section, and a shape anchored in it
  // with it: one written after the page's last paragraph gets a paragraph of its own, a line of
  // one point that fits under a full page (on the last page too, where the document's closing
  // paragraph takes the same line). A paragraph left open for text to come is ended first, with its
  // own properties.
  std::string out;
  if (holdingShapes_) {
    const std::string held = TakeHeldShapes();
    Put("\\pard\\plain\\fs2\\sl-20\\slmult0 ");
    PutOut(held);
    out = "\\par\n";
  } else if (shapeAwaitsParagraph_) {
    if (paragraphRunsOn_) out = "\\par\n";
    out += "\\pard\\plain\\fs2\\sl-20\\slmult0\\par\n";
  }
  shapeAwaitsParagraph_ = false;
  paragraphRunsOn_ = false;
  if (!isLastPage) out += "\\pard ";
  AppendControl(out, "{\\*\\bkmend bkmpage", pageCount_);
  out += isLastPage ? "}\n" : "}\\sect\n";
  Put(out);
  ResetCharState();
  ++pageCount_;
}

bool RTFWriter::IsOnPage(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t rotation) const {
  if (rotation != 0 && rotation != (90 << 16) && rotation != (270 << 16)) return true;
  if ((left < 0 && right < 0) || (top < 0 && bottom < 0)) return false;
  return (left < pageWidth_ || right < pageWidth_) && (top < pageHeight_ || bottom < pageHeight_);
}
