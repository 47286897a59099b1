#include "internal/FileText.h"

#include "internal/PDDocInternal.h"

#include <cctype>
#include <climits>
#include <filesystem>
#include <fstream>

namespace {

constexpr size_t kChunk = 1 << 20;

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The number whose digits stand in text[start, end), as its writer writes it (no leading zero);
// -1 when it is no such number or too large for an object number or generation.
long long NumberAt(std::string_view text, size_t start, size_t end) {
  if (start == end || end - start > 10 || (text[start] == '0' && end - start > 1)) return -1;
  long long value = 0;
  for (size_t i = start; i < end; ++i) value = value * 10 + (text[i] - '0');
  return value <= INT_MAX ? value : -1;
}

// Appends up to count bytes of the file from offset on to into, as many as it holds; no byte is
// set before it is read.
void ReadInto(std::ifstream& in, size_t count, std::string* into) {
  char buffer[1 << 16];
  while (count > 0 && in) {
    in.read(buffer, static_cast<std::streamsize>(std::min(count, sizeof buffer)));
    const size_t got = static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0));
    if (got == 0) break;
    into->append(buffer, got);
    count -= got;
  }
}

}  // namespace

FileText::FileText(std::string path, std::shared_ptr<const std::string> patched)
    : path_(std::move(path)), patched_(std::move(patched)) {
  if (patched_) {
    size_ = patched_->size();
    text_ = *patched_;
    loaded_ = true;
    return;
  }
  if (!IsRegularFile(path_)) return;  // a pipe read once already
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(path_, error);
  if (!error) size_ = static_cast<size_t>(size);
}

void FileText::Load() {
  if (loaded_) return;
  loaded_ = true;
  if (size_ == 0 || size_ > kMaxScannedFileBytes) return;  // nothing to read, or too much to hold
  std::ifstream in(path_, std::ios::binary);
  whole_.reserve(size_);
  ReadInto(in, size_, &whole_);
  size_ = whole_.size();
  text_ = whole_;
}

std::string_view FileText::Read(size_t offset, size_t count) {
  if (offset >= size_) return {};
  count = std::min(count, size_ - offset);
  if (!text_.empty()) return text_.substr(offset, count);
  piece_.clear();
  piece_.reserve(count);
  std::ifstream in(path_, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(offset));
  ReadInto(in, count, &piece_);
  return piece_;
}

void FileText::IndexKeywords() {
  if (keywordsIndexed_) return;
  keywordsIndexed_ = true;
  Load();
  if (size_ <= kMaxScannedFileBytes) {
    endstreams_ = KeywordIndex(text_, "endstream");
    endobjs_ = KeywordIndex(text_, "endobj");
    return;
  }
  // A file too large to hold: read piece by piece, each piece after the last bytes of the one
  // before, so that a keyword across two pieces is found once.
  constexpr std::string_view kEndstream = "endstream", kEndobj = "endobj";
  endstreams_ = KeywordIndex(kEndstream.size());
  endobjs_ = KeywordIndex(kEndobj.size());
  std::ifstream in(path_, std::ios::binary);
  std::string window;
  size_t windowStart = 0, carried = 0;
  for (;;) {
    ReadInto(in, kChunk, &window);
    if (window.size() == carried) break;
    for (auto [word, index] : {std::pair{kEndstream, &endstreams_}, std::pair{kEndobj, &endobjs_}})
      for (size_t at = window.find(word); at != std::string::npos; at = window.find(word, at + 1))
        if (at + word.size() > carried) index->Add(windowStart + at);
    carried = std::min(window.size(), kEndstream.size() - 1);
    windowStart += window.size() - carried;
    window.erase(0, window.size() - carried);
  }
}

size_t FileText::FindEndstream(size_t from, size_t limit) {
  IndexKeywords();
  return endstreams_.First(from, std::min(limit, size_));
}

size_t FileText::FindEndobj(size_t from, size_t limit) {
  IndexKeywords();
  return endobjs_.First(from, std::min(limit, size_));
}

void FileText::IndexHeaders() {
  if (headersIndexed_) return;
  headersIndexed_ = true;
  Load();
  if (size_ > kMaxScannedFileBytes) return;
  const std::string_view text = text_;
  for (size_t at = text.find("obj"); at != std::string_view::npos; at = text.find("obj", at + 3)) {
    if (at + 3 < text.size() && std::isalnum(static_cast<unsigned char>(text[at + 3]))) continue;
    // "n g obj": each number alone, one space after each.
    if (at < 4 || text[at - 1] != ' ') continue;
    size_t generation = at - 1;
    while (generation > 0 && IsDigit(text[generation - 1])) --generation;
    if (generation < 2 || text[generation - 1] != ' ') continue;
    size_t number = generation - 1;
    while (number > 0 && IsDigit(text[number - 1])) --number;
    const long long n = NumberAt(text, number, generation - 1), g = NumberAt(text, generation, at - 1);
    if (n < 0 || g < 0) continue;
    headers_[QPDFObjGen(static_cast<int>(n), static_cast<int>(g))] = static_cast<qpdf_offset_t>(number);
  }
}

qpdf_offset_t FileText::LastHeader(QPDFObjGen og) {
  IndexHeaders();
  auto it = headers_.find(og);
  return it == headers_.end() ? -1 : it->second;
}

std::vector<QPDFObjGen> FileText::ObjectsWithHeaders() {
  IndexHeaders();
  std::vector<QPDFObjGen> objects;
  objects.reserve(headers_.size());
  for (const auto& entry : headers_) objects.push_back(entry.first);
  return objects;
}
