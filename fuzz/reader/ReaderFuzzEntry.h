#pragma once
// What the page reader's fuzz target does with one input: the bytes as a PDF file, opened with
// repair, and its first pages read and laid out for Word output, then the first one read again
// without layout. Nothing may crash, hang or leak; pages that cannot be read fail alone.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "../FuzzMemoryFile.h"
#include "DocumentContext.h"
#include "PDDoc.h"
#include "PageReader.h"

namespace reader_fuzz {

constexpr int kMaxPages = 8;

inline int FuzzReader(const uint8_t* data, size_t size) {
  if (size > (4u << 20)) return 0;
  fuzzing::MemoryFile file(data, size);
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
