#pragma once
// What the page operations' fuzz target does with one input: the bytes as a PDF file, opened with
// repair, cut into documents as the page tools do (each odd page alone, everything but the first
// page, all pages with bookmarks and threads, a merge of the pages twice over), each with what the
// source holds beside its pages, saved and opened again. Nothing may crash, hang or leak; a document that saves must open again
// with exactly the pages written.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "../FuzzMemoryFile.h"
#include "PDDoc.h"
#include "PDDocCopies.h"

namespace pageops_fuzz {

constexpr int32_t kMaxPages = 12;

inline PDDoc OpenWithRepair(const std::string& path) {
  PDDoc doc = nullptr;
  PDFLTry([&] {
    ASPathNameHolder name(std::u16string(path.begin(), path.end()).c_str());
    doc = PDDocOpenEx(name.get(), ASGetDefaultFileSys(), nullptr, nullptr, true);
  });
  return doc;
}

// The saved bytes of a new document of the given runs of source pages (first, count), or nothing
// when an operation refused.
inline bool BuildAndSave(PDDoc source, const std::vector<std::pair<int32_t, int32_t>>& runs, uint16_t flags,
                         bool documentLevel, std::string* saved, bool merge = false) {
  PDDoc part = nullptr;
  const ASErrorCode error = PDFLTry([&] {
    part = PDDocCreate();
    int32_t after = PDBeforeFirstPage;
    for (auto [first, count] : runs) {
      PDDocInsertPages(part, after, source, first, count, flags, nullptr, nullptr, nullptr, nullptr);
      after += count;
    }
    if (documentLevel) PDDocCopyDocumentLevel(part, source);
    if (merge) PDDocCopyDocumentLevelOfMerge(part, std::vector<PDDoc>(runs.size(), source));
    *saved = PDDocSaveToMemory(part);
  });
  if (part != nullptr) PDDocClose(part);
  return error == kASErrNone;
}

// A saved part must open again with the pages written.
inline void CheckReopens(const std::string& bytes, int32_t pages) {
  fuzzing::MemoryFile file(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  if (file.path().empty()) return;
  PDDoc doc = OpenWithRepair(file.path());
  int32_t found = -1;
  if (doc != nullptr) {
    PDFLTry([&] { found = PDDocGetNumPages(doc); });
    PDDocClose(doc);
  }
  if (found != pages) std::abort();
}

inline int FuzzPageOps(const uint8_t* data, size_t size) {
  if (size > (4u << 20)) return 0;
  fuzzing::MemoryFile file(data, size);
  if (file.path().empty()) return 0;
  PDDoc source = OpenWithRepair(file.path());
  if (source == nullptr) return 0;
  int32_t pages = 0;
  PDFLTry([&] { pages = std::min(PDDocGetNumPages(source), kMaxPages); });
  if (pages > 0 && PDFLTry([&] { PDDocBeginCopiesFrom(source); }) == kASErrNone) {
    std::string saved;
    for (int32_t p = 0; p < pages; p += 2)
      if (BuildAndSave(source, {{p, 1}}, 0, true, &saved)) CheckReopens(saved, 1);
    if (pages > 1 && BuildAndSave(source, {{1, pages - 1}}, 0, true, &saved)) CheckReopens(saved, pages - 1);
    if (BuildAndSave(source, {{0, pages}}, PDInsertBookmarks | PDInsertThreads, false, &saved))
      CheckReopens(saved, pages);
    if (BuildAndSave(source, {{0, pages}, {0, pages}}, PDInsertBookmarks | PDInsertThreads, false, &saved, true))
      CheckReopens(saved, 2 * pages);
    PDFLTry([&] { PDDocEndCopiesFrom(source); });
  }
  PDDocClose(source);
  return 0;
}

}  // namespace pageops_fuzz
