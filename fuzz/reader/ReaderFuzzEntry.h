#pragma once
// What the page reader's fuzz target does with one input: the bytes as a PDF file, opened with
// repair, and its first pages read and laid out for Word output, then the first one read again
// without layout. Nothing may crash, hang or leak; pages that cannot be read fail alone.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "DocumentContext.h"
#include "PDDoc.h"
#include "PageReader.h"

namespace reader_fuzz {

constexpr int kMaxPages = 8;

// A file in memory holding the input, named by its descriptor.
class MemoryFile {
 public:
  MemoryFile(const uint8_t* data, size_t size) {
    fd_ = memfd_create("reader-fuzz", 0);
    if (fd_ < 0) return;
    size_t written = 0;
    while (written < size) {
      const ssize_t n = ::write(fd_, data + written, size - written);
      if (n <= 0) return;
      written += static_cast<size_t>(n);
    }
    path_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  ~MemoryFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  int fd_ = -1;
  std::string path_;
};

inline int FuzzReader(const uint8_t* data, size_t size) {
  if (size > (4u << 20)) return 0;
  MemoryFile file(data, size);
  if (file.path().empty()) return 0;
  PDDoc doc = nullptr;
  PDFLTry([&] {
    ASPathNameHolder name(std::u16string(file.path().begin(), file.path().end()).c_str());
    doc = PDDocOpenEx(name.get(), ASGetDefaultFileSys(), nullptr, nullptr, true);
  });
  if (doc == nullptr) return 0;
  {
    DocumentContext context;
    context.Options().outputType = PDFOUT_DOC;
    PageReader reader(&context);
    reader.SetDocument(doc);
    int32_t pages = 0;
    PDFLTry([&] { pages = PDDocGetNumPages(doc); });
    const PageMargins given{1440, 1440, 1440, 1440};
    for (int p = 0; p < std::min<int32_t>(pages, kMaxPages); ++p) {
      PageMargins found;
      int width = 0, height = 0;
      reader.ReadPage(p, &width, &height, &given, &found);
    }
    reader.ReadPageObjects(0, nullptr, nullptr);
    reader.SetDocument(nullptr);
  }
  PDDocClose(doc);
  return 0;
}

}  // namespace reader_fuzz
