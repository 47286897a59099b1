#include "MobiWriter.h"

#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <ctime>

#include "TextEncoding.h"

namespace {

constexpr int32_t kFlagNoPictures = 0x2;
constexpr int32_t kFlagNoLinks = 0x4;
constexpr int32_t kFlagPlainText = 0x8;

constexpr uint32_t kExthAuthor = 100;
constexpr uint32_t kExthPublisher = 101;
constexpr uint32_t kExthSubject = 105;

// Only a file of our own making goes: never a device or anything else that was there before.
void RemoveRegularFile(const std::u16string& path) {
  const std::string path8 = win::Utf16ToUtf8(path);
  struct stat info;
  if (lstat(path8.c_str(), &info) == 0 && S_ISREG(info.st_mode)) std::remove(path8.c_str());
}

// Metadata is stored as plain UTF-8 text (the book declares that encoding), cut at a character
// boundary; deliberately not escaped as the markup is: the EXTH records and the full name are text,
// not markup, and readers show an "&amp;" or "&#233;" in them as it stands.
std::string MetadataText(const char16_t* text, size_t maxBytes) {
  std::string bytes = text ? win::Utf16ToUtf8(text) : std::string();
  if (bytes.size() > maxBytes) {
    size_t cut = maxBytes;
    while (cut > 0 && (static_cast<uint8_t>(bytes[cut]) & 0xC0) == 0x80) --cut;
    bytes.resize(cut);
  }
  return bytes;
}

// An EXTH record is far smaller than the 32-bit lengths allow; a megabyte is plenty for a name.
constexpr size_t kMaxExthData = 1 << 20;

}  // namespace

MobiWriter::MobiWriter()
    : random_(static_cast<std::mt19937::result_type>(
          std::random_device{}() ^ std::chrono::steady_clock::now().time_since_epoch().count())) {}

MobiWriter::~MobiWriter() { Close(); }

bool MobiWriter::Open(const char16_t* path, int32_t flags) {
  Close();
  if (path == nullptr || *path == 0) return false;
  // The file is made now, so that an output that cannot be created is refused before any page.
  std::FILE* file = std::fopen(win::Utf16ToUtf8(path).c_str(), "wb");
  if (file == nullptr) return false;
  file_ = file;
  outputPath_ = path;
  opened_ = true;
  title_ = "Unknown";
  text_.clear();
  pictures_.clear();
  links_.clear();
  pageStarts_.clear();
  pendingClosingTags_.clear();
  paragraphClosed_ = true;
  paragraphEmpty_ = true;
  charFormat_ = MSWordCharFormat{};
  charFormat_.link = nullptr;
  hasCharLink_ = false;
  charLink_.clear();
  formatChanged_ = false;
  pageWidth_ = pageHeight_ = 0;
  pageScale_ = 2.0;
  noPictures_ = (flags & kFlagNoPictures) != 0;
  noLinks_ = (flags & kFlagNoLinks) != 0;
  plainText_ = (flags & kFlagPlainText) != 0;
  InitHeaders();
  return true;
}

void MobiWriter::InitHeaders() {
  header_.created = static_cast<uint32_t>(std::time(nullptr));
  uint32_t id = 0;
  for (int i = 0; i < 4; ++i) id = id * 255 + random_() % 255;
  header_.uniqueId = id;
  exth_.clear();
  for (const char* tag : {"<html>", "<head>", "<guide>", "</guide>", "</head>", "<body>"}) AppendText(tag);
}

void MobiWriter::NameNextBookAfter(const char16_t* finalPath) { nextBookPath_ = finalPath ? finalPath : u""; }

bool MobiWriter::Close() {
  if (!opened_) return true;
  const bool ok = WriteBookFile();
  opened_ = false;
  std::fclose(file_);  // the file was written and checked by WriteBookFile
  file_ = nullptr;
  if (!ok) RemoveRegularFile(outputPath_);
  FreePictureData();
  text_.clear();
  text_.shrink_to_fit();
  links_.clear();
  pageStarts_.clear();
  nextBookPath_.clear();
  return ok;
}

void MobiWriter::FreePictureData() {
  pictures_.clear();
  pictures_.shrink_to_fit();
}

void MobiWriter::SetApplicationName(const char16_t* text) {
  if (!opened_ || text == nullptr) return;
  const std::u16string_view name(text);
  const size_t space = name.find_last_of(u' ');
  if (space == std::u16string_view::npos) return;
  SetExthRecord(kExthPublisher, MetadataText(std::u16string(name.substr(space + 1)).c_str(), kMaxExthData));
}

void MobiWriter::SetKeywords(const char16_t* /*text*/) {}

void MobiWriter::SetAuthor(const char16_t* text) {
  if (opened_ && text != nullptr) SetExthRecord(kExthAuthor, MetadataText(text, kMaxExthData));
}

void MobiWriter::SetSubject(const char16_t* text) {
  if (opened_ && text != nullptr) SetExthRecord(kExthSubject, MetadataText(text, kMaxExthData));
}

void MobiWriter::SetTitle(const char16_t* text) {
  if (opened_ && text != nullptr) title_ = MetadataText(text, kMaxFullNameBytes);
}

// Nothing can go wrong before the file is written at Close, which answers for it.
bool MobiWriter::Succeeded() { return true; }

void MobiWriter::SetExthRecord(uint32_t type, std::string data) {
  for (MobiExthRecord& record : exth_) {
    if (record.type == type) {
      record.data = std::move(data);
      return;
    }
  }
  exth_.push_back({type, std::move(data)});
}

void MobiWriter::AppendText(std::string_view s) {
  if (opened_) text_.append(s);
}

// Each placeholder's ten zeros become the text offset of the page it points to; a page that was
// never begun leaves them as they are. The offsets were noted as the links were written, so text
// that happens to read like a placeholder is never taken for one.
void MobiWriter::ResolveLinkPlaceholders() {
  for (const LinkPlaceholder& link : links_) {
    if (link.page < 0 || link.page >= static_cast<int64_t>(pageStarts_.size())) continue;
    char digits[16];
    std::snprintf(digits, sizeof digits, "%.10d", pageStarts_[link.page]);
    std::memcpy(&text_[link.digitsOffset], digits, 10);
  }
}

bool MobiWriter::WriteBookFile() {
  AppendText(pendingClosingTags_);
  pendingClosingTags_.clear();
  for (const char* tag : {"<mbp:pagebreak/>", "</body>", "</html>"}) AppendText(tag);
  ResolveLinkPlaceholders();
  std::string error;
  const std::string book = BuildBookFile(&error);
  if (book.empty()) return false;
  bool ok = std::fwrite(book.data(), 1, book.size(), file_) == book.size();
  ok = std::fflush(file_) == 0 && !std::ferror(file_) && ok;
  return ok;
}

// Drawing, text boxes and flow regions have no form in the book's text.
void MobiWriter::EndPage(bool /*isLastPage*/) {}
void MobiWriter::BeginPath() {}
int32_t MobiWriter::PaintPath(bool /*behindText*/, const char* /*link*/) { return 0; }
void MobiWriter::MoveTo(int32_t /*x*/, int32_t /*y*/) {}
void MobiWriter::LineTo(int32_t /*x*/, int32_t /*y*/) {}
void MobiWriter::CurveTo(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
void MobiWriter::ClosePath() {}
int32_t MobiWriter::BeginTextBox(const MSWordTextBox* /*box*/) { return 1; }
void MobiWriter::EndTextBox() {}
void MobiWriter::WriteTextShape(int32_t, int32_t, int32_t, int32_t, const MSWordCharFormat*, int32_t, int32_t,
                                const char16_t*, const char*) {}
void MobiWriter::SetLineStyle(int32_t, int32_t, int32_t, int32_t, int32_t, bool, int32_t, int32_t) {}
void MobiWriter::SetFillStyle(bool, int32_t, int32_t, int32_t, int32_t, int32_t, const uint8_t*, int32_t) {}
void MobiWriter::SetCellPadding(int32_t, int32_t, int32_t, int32_t) {}
void MobiWriter::BeginFlowRegion(int32_t, int32_t, int32_t, int32_t) {}
void MobiWriter::EndFlowRegion() {}
