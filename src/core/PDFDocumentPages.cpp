// The page operations of the page tools: copy, extract, delete, split, insert, merge, security.
#include "PDFDocument.h"

#include "Log.h"
#include "Messages.h"

#include "PDDocCopies.h"
#include "PageCopy.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

// Used for cleaning up, often after a failure: a null document is accepted and an error while
// closing is dropped, so the text of the first failure stays.
void CloseQuietly(PDDoc doc) {
  if (doc != nullptr) PDFLTry([&] { PDDocClose(doc); });
}

// Many copies from one source (the parts of a split, the page runs of a merge) find its bookmarks,
// structure and destinations by page in one index instead of walking them whole for each copy.
class IndexedCopiesFrom {
 public:
  // When the index cannot be started, source_ becomes null and the destructor does not end what
  // never began. The caller is not told and goes on copying.
  explicit IndexedCopiesFrom(PDDoc source) : source_(source) {
    if (PDFLTry([&] { PDDocBeginCopiesFrom(source); }) != kASErrNone) source_ = nullptr;
  }
  ~IndexedCopiesFrom() {
    if (source_ != nullptr) PDFLTry([&] { PDDocEndCopiesFrom(source_); });
  }
  // A copy of this object would end the same index twice.
  IndexedCopiesFrom(const IndexedCopiesFrom&) = delete;
  IndexedCopiesFrom& operator=(const IndexedCopiesFrom&) = delete;

 private:
  PDDoc source_;
};

// The error code form of exists does not throw for a file system error; a path that cannot be
// examined counts as not there.
bool FileExists(const std::u16string& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::path(utf16to8(path)), ec);
}

}  // namespace

// Gives null after a failure, with the error text already set, so callers just clean up and
// return. The caller owns the new document and must close it or hand it to SaveAndClose.
PDDoc PDFDocument::NewDocument() {
  PDDoc doc = nullptr;
  std::string detail;
  ASErrorCode error = PDFLTry([&] { doc = PDDocCreate(); }, &detail);
  if (error != kASErrNone) FailWithLibraryError("cannot create a document", error, detail);
  return doc;
}

// Both indices are zero-based. The new page goes behind afterIndex, and callers pass -1 while the
// target is still empty. The page number in the error text counts from 1.
bool PDFDocument::CopyPage(PDDoc target, int afterIndex, PDDoc source, int pageIndex, bool keepPaths,
                           bool keepImages, bool keepText, bool extra) {
  std::string detail;
  ASErrorCode error = PDFLTry(
      [&] { CopyPageByKind(target, afterIndex, source, pageIndex, keepPaths, keepImages, keepText, extra); },
      &detail);
  if (error != kASErrNone) {
    FailWithLibraryError(("cannot copy page " + std::to_string(pageIndex + 1)).c_str(), error, detail);
    return false;
  }
  return true;
}

void PDFDocument::CopyPageContentByKind(PDPage from, PDPage to, bool keepPaths, bool keepImages, bool keepText,
                                        bool extra) {
  ::CopyPageContentByKind(from, to, keepPaths, keepImages, keepText, extra);
}

// With 5 pages, the ranges 2-3 and 5-0 give 0, 1, 1, 0, 1. Overlapping ranges mark a page once,
// and the order of the ranges is lost. Null ranges give a mask of the full size with nothing
// selected, which differs from the empty mask of a document without pages.
std::vector<uint8_t> PDFDocument::BuildPageMask(int pageCount, int rangeCount, const PageRange* ranges) {
  if (pageCount <= 0) return {};
  std::vector<uint8_t> mask(pageCount, 0);
  for (int i = 0; ranges != nullptr && i < rangeCount; ++i) {
    // A start below 1 is moved to page 1, which also keeps p - 1 from going below the start of the
    // mask.
    const int first = std::max(ranges[i].first, 1);
    // An end of 0 means the last page, and an end past the document is cut to it. A start behind
    // the end selects nothing.
    const int last = (ranges[i].last == 0 || ranges[i].last > pageCount) ? pageCount : ranges[i].last;
    for (int p = first; p <= last; ++p) mask[p - 1] = 1;
  }
  return mask;
}

std::vector<int32_t> PDFDocument::GetSelectedPageIndices(int pageCount, int rangeCount, const PageRange* ranges) {
  std::vector<int32_t> indices;
  const std::vector<uint8_t> mask = BuildPageMask(pageCount, rangeCount, ranges);
  for (size_t i = 0; i < mask.size(); ++i)
    if (mask[i]) indices.push_back(static_cast<int32_t>(i));
  return indices;
}

// Callers run this after the pages are in out and before it is saved. It does not close out when
// it fails; that stays with the caller.
bool PDFDocument::KeepDocumentLevel(PDDoc out) {
  std::string detail;
  ASErrorCode error = PDFLTry(
      [&] {
        PDDocCopyDocumentLevel(out, doc_);
      },
      &detail);
  if (error != kASErrNone) {
    FailWithLibraryError("cannot carry the document's bookmarks, labels and settings over", error, detail);
    return false;
  }
  return KeepProtectionOf(out, doc_);
}

// Copies the selected pages, or with invert the others, into a new document that the caller must
// close. Null means failure, with out already closed here. Nothing is written to disk.
PDDoc PDFDocument::BuildDocumentFromPages(int rangeCount, const PageRange* ranges, bool invert) {
  if (!HasPagesToWorkOn()) return nullptr;
  std::vector<uint8_t> mask = BuildPageMask(pageCount_, rangeCount, ranges);
  if (mask.empty()) return nullptr;
  // Deleting pages is keeping the rest: with 4 pages and range 2-3 the mask 0, 1, 1, 0 becomes 1,
  // 0, 0, 1. With no range at all, inverting selects the whole document.
  if (invert)
    for (uint8_t& m : mask) m = !m;
  PDDoc out = NewDocument();
  if (out == nullptr) {
    return nullptr;
  }
  int copied = 0;
  for (int i = 1; i <= pageCount_; ++i) {
    if (mask[i - 1]) {
      // copied - 1 is the index of the last page in out, so pages are appended in order. For pages
      // 2 and 5 the calls use -1 and then 0 as the place to insert after.
      if (!CopyPage(out, copied - 1, doc_, i - 1, true, true, true, false)) {
        CloseQuietly(out);
        return nullptr;
      }
      ++copied;
    }
    // Progress counts the pages passed over as well, so it reaches pageCount_ however few are
    // selected.
    if (!ReportProgress(i, pageCount_)) {
      CloseQuietly(out);
      Fail("stopped");
      return nullptr;
    }
  }
  // This also stops a deletion that would leave no page, since all pages are then masked out.
  if (copied == 0) {
    CloseQuietly(out);
    Fail("no page is selected");
    return nullptr;
  }
  if (!KeepDocumentLevel(out)) {
    CloseQuietly(out);
    return nullptr;
  }
  return out;
}

bool PDFDocument::SaveSelectedPages(const char16_t* outputPath, int rangeCount, const PageRange* ranges, bool keep) {
  PDDoc out = BuildDocumentFromPages(rangeCount, ranges, !keep);
  if (out == nullptr) return false;
  // SaveAndClose takes over out, so it must not be closed again here.
  return SaveAndClose(out, outputPath, kPageToolSaveFlags, kPageToolSaveFlags2);
}

bool PDFDocument::ExtractPages(const char16_t* outputPath, int rangeCount, const PageRange* ranges) {
  return SaveSelectedPages(outputPath, rangeCount, ranges, true);
}

bool PDFDocument::DeletePages(const char16_t* outputPath, int rangeCount, const PageRange* ranges) {
  return SaveSelectedPages(outputPath, rangeCount, ranges, false);
}

// For folder "/out" and document "/in/report.v2.pdf" the result is "/out/report.v2": only the last
// extension goes. Nothing is stored in out when a check fails.
bool PDFDocument::MakeSplitBaseName(const char16_t* folder, std::u16string* out) {
  if (out == nullptr) {
    Fail("no place for the name of the parts");
    return false;
  }
  if (folder == nullptr || *folder == 0) {
    Fail("no folder is given for the parts");
    return false;
  }
  if (path_.empty()) {
    Fail("no document is open");
    return false;
  }
  // A name without a folder is a file of the current folder: the whole name is the file's.
  const size_t slash = path_.find_last_of(u'/');
  std::u16string name = slash == std::u16string::npos ? path_ : path_.substr(slash + 1);
  const size_t dot = name.find_last_of(u'.');
  if (dot != std::u16string::npos) name.resize(dot);
  std::u16string base = folder;
  // The check above made sure that the folder is not empty, which back() needs.
  if (base.back() != u'/') base += u'/';
  *out = base + name;
  return true;
}

// Writes one file per entry of files (zero-based page indices) under the matching name. Nothing is
// written when no page is selected or when one of the names is taken: a split never replaces a file.
bool PDFDocument::WriteSplitFiles(const std::vector<std::vector<int>>& files, const std::vector<std::u16string>& names,
                                  std::u16string* list) {
  if (files.empty()) {
    Fail("no page is selected");
    return false;
  }
  fileInTheWay_.clear();
  // All names are checked before the first file is written, so a name already taken leaves no
  // partial set of files behind.
  for (const std::u16string& name : names) {
    if (FileExists(name)) {
      fileInTheWay_ = name;
      Fail(utf16to8(name) + " already exists");
      return false;
    }
  }
  // The index stays for all parts, as they copy from the same document, and is ended on whichever
  // return is taken.
  IndexedCopiesFrom indexed(doc_);
  for (size_t f = 0; f < files.size(); ++f) {
    PDDoc out = NewDocument();
    if (out == nullptr) {
      return false;
    }
    int copied = 0;
    for (int page : files[f]) {
      if (!CopyPage(out, copied - 1, doc_, page, true, true, true, false)) {
        CloseQuietly(out);
        return false;
      }
      ++copied;
    }
    if (!KeepDocumentLevel(out)) {
      CloseQuietly(out);
      return false;
    }
    // The last argument makes the save itself refuse an existing file, which covers one that
    // appeared after the check above. Parts saved before a failure stay on disk.
    if (!SaveAndClose(out, names[f].c_str(), kPageToolSaveFlags, kPageToolSaveFlags2, true)) return false;
    // A name is added once its file is saved, so after a failure the list holds just the finished
    // parts. Each name is followed by a bar, as in "a.pdf|b.pdf|".
    if (list != nullptr) *list += names[f] + u"|";
    // The last page of the part, counted from 1, stands for the progress made. This needs parts
    // with at least one page, which the callers ensure.
    if (!ReportProgress(files[f].back() + 1, pageCount_)) {
      Fail("stopped");
      return false;
    }
  }
  return true;
}

bool PDFDocument::SplitToSinglePages(const char16_t* folder, int rangeCount, const PageRange* ranges,
                                     std::u16string* names) {
  // WriteSplitFiles appends to the list, so it has to be emptied before.
  if (names != nullptr) names->clear();
  std::u16string base;
  if (!HasPagesToWorkOn() || !MakeSplitBaseName(folder, &base)) return false;
  const std::vector<uint8_t> mask = BuildPageMask(pageCount_, rangeCount, ranges);
  if (mask.empty()) return false;
  std::vector<std::vector<int>> files;
  std::vector<std::u16string> fileNames;
  for (int i = 0; i < pageCount_; ++i) {
    if (!mask[i]) continue;
    files.push_back({i});
    // The number is the page's place in the document and not a running count: with pages 3 and 7
    // selected, report.pdf gives report_page[3].pdf and report_page[7].pdf.
    fileNames.push_back(FormatMessageString(u"%1_page[%2!d!].pdf", base, i + 1));
  }
  return WriteSplitFiles(files, fileNames, names);
}

bool PDFDocument::SplitOddPages(const char16_t* folder, std::u16string* names) {
  if (!HasPagesToWorkOn()) {
    if (names != nullptr) names->clear();
    return false;
  }
  std::vector<PageRange> ranges;
  // Each odd page becomes a range of its own: 5 pages give 1-1, 3-3 and 5-5. Names and files then
  // come from SplitToSinglePages.
  for (int p = 1; p <= pageCount_; p += 2) ranges.push_back({p, p});
  if (ranges.empty() && names != nullptr) names->clear();
  return !ranges.empty() && SplitToSinglePages(folder, static_cast<int>(ranges.size()), ranges.data(), names);
}

bool PDFDocument::SplitEvenPages(const char16_t* folder, std::u16string* names) {
  if (!HasPagesToWorkOn()) {
    if (names != nullptr) names->clear();
    return false;
  }
  std::vector<PageRange> ranges;
  for (int p = 2; p <= pageCount_; p += 2) ranges.push_back({p, p});
  // A document of one page ends here, with a text of its own in place of the general one about the
  // selection.
  if (ranges.empty()) {
    if (names != nullptr) names->clear();
    Fail("the document has no even page");
    return false;
  }
  return SplitToSinglePages(folder, static_cast<int>(ranges.size()), ranges.data(), names);
}

bool PDFDocument::SplitEveryNPages(const char16_t* folder, int pagesPerFile, std::u16string* names) {
  if (names != nullptr) names->clear();
  std::u16string base;
  if (!HasPagesToWorkOn()) return false;
  if (pagesPerFile < 1) {
    Fail("a part must have at least one page");
    return false;
  }
  if (!MakeSplitBaseName(folder, &base)) return false;
  std::vector<std::vector<int>> files;
  std::vector<std::u16string> fileNames;
  // Stepping by the smaller of the part size and the pages left keeps start from running past the
  // largest int when pagesPerFile is huge. With 10 pages and 4 per file the parts start at 0, 4
  // and 8.
  for (int start = 0; start < pageCount_; start += std::min(pagesPerFile, pageCount_ - start)) {
    const int end = start + std::min(pagesPerFile, pageCount_ - start);  // exclusive
    std::vector<int> pages;
    for (int p = start; p < end; ++p) pages.push_back(p);
    files.push_back(std::move(pages));
    // The exclusive zero-based end equals the 1-based number of the part's last page: start 8 and
    // end 10 are named 9-10.
    fileNames.push_back(FormatMessageString(u"%1_page[%2!d!-%3!d!].pdf", base, start + 1, end));
  }
  return WriteSplitFiles(files, fileNames, names);
}

bool PDFDocument::InsertPages(const char16_t* outputPath, const char16_t* sourcePath, int rangeCount,
                              const PageRange* ranges, int afterPage) {
  // The first report comes before the other file is opened, so a stop here spares the user a
  // password question.
  if (!ReportProgress(0, pageCount_)) {
    Fail("stopped");
    return false;
  }
  if (!HasPagesToWorkOn()) return false;
  if (afterPage < 0) {
    Fail("no page " + std::to_string(afterPage) + " to insert after");
    return false;
  }
  // A position behind the last page means appending, while 0 puts the new pages before the first.
  afterPage = std::min(afterPage, pageCount_);

  PDFDocument source;
  // The other file asks for its password through the same callback as this document.
  source.SetPasswordCallback(passwordCallback_, passwordUserData_);
  if (!source.Open(sourcePath, owner_)) {
    Fail(source.GetLastError());
    return false;
  }
  // The chosen pages are first gathered in a document of their own, which must be closed on every
  // way out. Its error text lies in source and has to be brought over.
  PDDoc selected = source.BuildDocumentFromPages(rangeCount, ranges, false);
  if (selected == nullptr) {
    Fail(source.GetLastError());
    return false;
  }
  int selectedCount = 0;
  PDFLTry([&] { selectedCount = PDDocGetNumPages(selected); });
  const int total = selectedCount + pageCount_;

  PDDoc out = NewDocument();
  if (out == nullptr) {
    CloseQuietly(selected);
    return false;
  }
  int copied = 0;
  // The three runs share copied, so the insert position and the progress continue from one to the
  // next.
  auto copyRun = [&](PDDoc from, int first, int endExclusive) {
    for (int p = first; p < endExclusive; ++p) {
      if (!CopyPage(out, copied - 1, from, p, true, true, true, false)) return false;
      ++copied;
      if (!ReportProgress(copied, total)) {
        Fail("stopped");
        return false;
      }
    }
    return true;
  };
  // With 10 pages, 3 chosen ones and afterPage 4, the runs take 4, 3 and 6 pages, 13 in all. The
  // first failure skips the rest and has already set its text. The document level and protection
  // come from this document, not from the inserted file.
  const bool built = copyRun(doc_, 0, afterPage) && copyRun(selected, 0, selectedCount) &&
                     copyRun(doc_, afterPage, pageCount_) && KeepDocumentLevel(out);
  // The gathered pages are no longer needed whether building worked or not, so they are closed
  // before the result is tested.
  CloseQuietly(selected);
  if (!built) {
    CloseQuietly(out);
    return false;
  }
  return SaveAndClose(out, outputPath, kPageToolSaveFlags, kPageToolSaveFlags2);
}

// The inputs of one merge, opened once for both attempts so that no password is asked twice.
struct PDFDocument::MergeSources {
  // Entry k belongs to item k and is null until OpenMergeSource opens it.
  std::vector<std::unique_ptr<PDFDocument>> documents;
};

bool PDFDocument::OpenMergeSource(const MergeItem& item, std::unique_ptr<PDFDocument>* out) {
  // On the second attempt the inputs opened by the first are taken as they are, and just the
  // remaining ones are opened.
  if (*out) return true;
  auto document = std::make_unique<PDFDocument>();
  document->SetPasswordCallback(passwordCallback_, passwordUserData_);
  if (!document->Open(item.path, nullptr)) {
    Fail(document->GetLastError());
    return false;
  }
  *out = std::move(document);
  return true;
}

// Both attempts of a merge pass through here, so progress starts again at 0 when the merge falls
// back to single pages.
bool PDFDocument::MayStartMerge(const char16_t* outputPath, const MergeItem* items, int count) {
  if (count <= 0 || items == nullptr || outputPath == nullptr) {
    Fail("nothing to merge");
    return false;
  }
  if (!ReportProgress(0, count)) {
    Fail("stopped");
    return false;
  }
  return true;
}

// Inserts whole runs of neighbouring pages at once. InsertFailed is returned only when the library
// refuses a run, which lets MergeFiles try the other way; a stop, an input that does not open or a
// failed save gives Failed and ends the merge.
PDFDocument::MergeOutcome PDFDocument::MergeRuns(const char16_t* outputPath, const MergeItem* items, int count,
                                                 MergeSources* sources) {
  if (!MayStartMerge(outputPath, items, count)) return MergeOutcome::Failed;
  sources->documents.resize(count);
  PDDoc out = NewDocument();
  if (out == nullptr) {
    return MergeOutcome::Failed;
  }
  int inserted = 0;
  for (int k = 0; k < count; ++k) {
    if (!OpenMergeSource(items[k], &sources->documents[k])) {
      CloseQuietly(out);
      return MergeOutcome::Failed;
    }
    PDFDocument& item = *sources->documents[k];
    // The index lasts for one turn of the loop and is ended before the next input gets its own.
    IndexedCopiesFrom indexed(item.GetPDDoc());
    // The merged file takes its protection from the first input alone.
    if (k == 0 && !KeepProtectionOf(out, item.GetPDDoc())) {
      CloseQuietly(out);
      return MergeOutcome::Failed;
    }
    const std::vector<uint8_t> mask = BuildPageMask(item.GetPageCount(), items[k].rangeCount, items[k].ranges);
    if (mask.empty()) {
      CloseQuietly(out);
      Fail(NoPagesText(item.GetPDDoc(), items[k].path));
      return MergeOutcome::Failed;
    }
    const int n = static_cast<int>(mask.size());
    // Each turn either skips an unselected page or finds the whole run starting at p. The mask 1,
    // 1, 0, 1 gives two inserts, of 2 pages from 0 and of 1 page from 3.
    for (int p = 0; p < n;) {
      if (!mask[p]) {
        ++p;
        continue;
      }
      int end = p;
      while (end < n && mask[end]) ++end;
      std::string detail;
      ASErrorCode error = PDFLTry(
          [&] {
            // inserted - 1 is the last page placed so far, or -1 for the first run, so runs follow
            // one another in the order of the inputs.
            PDDocInsertPages(out, inserted - 1, item.GetPDDoc(), p, end - p, PDInsertBookmarks | PDInsertThreads,
                             nullptr, nullptr, nullptr, nullptr);
          },
          &detail);
      if (error != kASErrNone) {
        CloseQuietly(out);
        FailWithLibraryError(("cannot insert the pages of " + utf16to8(items[k].path)).c_str(), error, detail);
        return MergeOutcome::InsertFailed;
      }
      inserted += end - p;
      p = end;
    }
    if (!ReportProgress(k + 1, count)) {
      CloseQuietly(out);
      Fail("stopped");
      return MergeOutcome::Failed;
    }
  }
  // This can be judged only after the last input, because a single input may add no page without
  // stopping the merge.
  if (inserted == 0) {
    CloseQuietly(out);
    Fail("no page is selected");
    return MergeOutcome::Failed;
  }
  std::vector<PDDoc> inputs;
  // The inputs are listed in merge order, including those that gave no page. They are still open
  // because sources owns them.
  for (const auto& document : sources->documents) inputs.push_back(document->GetPDDoc());
  std::string detail;
  const ASErrorCode error = PDFLTry([&] { PDDocCopyDocumentLevelOfMerge(out, inputs); }, &detail);
  if (error != kASErrNone) {
    CloseQuietly(out);
    FailWithLibraryError("cannot carry the documents' labels, attachments and settings over", error, detail);
    return MergeOutcome::Failed;
  }
  return SaveAndClose(out, outputPath, kPageToolSaveFlags, kPageToolSaveFlags2) ? MergeOutcome::Done
                                                                                : MergeOutcome::Failed;
}

// The fallback: the chosen pages of each input are gathered in a document of their own and then
// copied singly into out. It starts with a new output, so nothing from the failed attempt is used
// except the open inputs.
bool PDFDocument::MergePageByPage(const char16_t* outputPath, const MergeItem* items, int count,
                                  MergeSources* sources) {
  if (!MayStartMerge(outputPath, items, count)) return false;
  sources->documents.resize(count);
  PDDoc out = NewDocument();
  if (out == nullptr) {
    return false;
  }
  int copied = 0;
  for (int k = 0; k < count; ++k) {
    if (!OpenMergeSource(items[k], &sources->documents[k])) {
      CloseQuietly(out);
      return false;
    }
    PDFDocument& item = *sources->documents[k];
    if (k == 0 && !KeepProtectionOf(out, item.GetPDDoc())) {
      CloseQuietly(out);
      return false;
    }
    PDDoc selected = item.BuildDocumentFromPages(items[k].rangeCount, items[k].ranges, false);
    if (selected == nullptr) {
      // The failure happened in the input's own object, so its text is copied to the document the
      // caller will ask.
      Fail(item.GetLastError());
      CloseQuietly(out);
      return false;
    }
    int n = 0;
    PDFLTry([&] { n = PDDocGetNumPages(selected); });
    for (int j = 0; j < n; ++j) {
      if (!CopyPage(out, copied - 1, selected, j, true, true, true, false)) {
        CloseQuietly(selected);
        CloseQuietly(out);
        return false;
      }
      ++copied;
    }
    CloseQuietly(selected);
    if (!ReportProgress(k + 1, count)) {
      CloseQuietly(out);
      Fail("stopped");
      return false;
    }
  }
  return SaveAndClose(out, outputPath, kPageToolSaveFlags, kPageToolSaveFlags2);
}

// Makes the first attempt only, with no fallback to single pages.
bool PDFDocument::MergeFilesByInsertPages(const char16_t* outputPath, const MergeItem* items, int count) {
  MergeSources sources;
  return MergeRuns(outputPath, items, count, &sources) == MergeOutcome::Done;
}

bool PDFDocument::MergeFiles(const char16_t* outputPath, const MergeItem* items, int count) {
  // The inputs outlive both attempts here and are released when this method returns.
  MergeSources sources;
  switch (MergeRuns(outputPath, items, count, &sources)) {
    case MergeOutcome::Done: return true;
    case MergeOutcome::Failed: return false;
    case MergeOutcome::InsertFailed: break;
  }
  LogLine("[merge] inserting pages failed; merging page by page");
  return MergePageByPage(outputPath, items, count, &sources);
}

bool PDFDocument::MayChangeSecurity() {
  // Starting as denied means that only an answer from the library can grant the right.
  PDPermReqStatus status = PDPermReqDenied;
  std::string detail;
  ASErrorCode error =
      PDFLTry([&] { status = PDDocPermRequest(doc_, PDPermReqObjDoc, PDPermReqOprSecure, nullptr); }, &detail);
  if (error != kASErrNone) {
    FailWithLibraryError("cannot check the owner password", error, detail);
    return false;
  }
  // A protected document opened without its owner password: the owner password first.
  if (status == PDPermReqGranted || AskForPassword(doc_, PDPermReqOprSecure)) return true;
  Fail("the security of " + utf16to8(path_) + " can only be changed with its owner password");
  return false;
}

bool PDFDocument::SaveWithSecurity(const char16_t* outputPath, const char* userPassword, const char* ownerPassword,
                                   PdfEncryptionLevel level, bool allowPrint, bool allowModify, bool allowCopy,
                                   bool allowAnnotate, bool allowFillForms, bool allowAssemble) {
  // The right to change the security is settled before anything in the document is touched.
  if (!HasPagesToWorkOn() || !MayChangeSecurity()) return false;
  const std::string user = userPassword ? userPassword : "";
  const std::string owner = ownerPassword ? ownerPassword : "";
  if (level == PdfEncryptionNone) {
    // The document itself is written again, without security; everything it holds stays.
    std::string detail;
    ASErrorCode error = PDFLTry([&] { PDDocSetNewCryptHandler(doc_, ASAtomNull); }, &detail);
    if (error != kASErrNone) {
      FailWithLibraryError("cannot remove the security", error, detail);
      return false;
    }
    // doc_ is this document itself, so it is saved without being closed, unlike the outputs of the
    // other page tools.
    return SaveDocument(doc_, outputPath, kPageToolSaveFlags, kPageToolSaveFlags2, false);
  }
  // The copies below take the closing zero as well, up to 256 bytes, so the length must be checked
  // before them.
  if (user.size() > 255 || owner.size() > 255) {
    Fail("a password is longer than 255 bytes");
    return false;
  }
  // After this check the default case of the switch below can only mean AES_128.
  if (level < PdfEncryptionRC4_40 || level > PdfEncryptionAES_128) {
    Fail("unknown encryption level " + std::to_string(level));
    return false;
  }
  std::string detail;
  ASErrorCode error = PDFLTry(
      [&] {
        // The new handler has to be set first, because the security data made next are those of
        // the new handler.
        PDDocSetNewCryptHandler(doc_, ASAtomFromString("Standard"));
        // The holder releases the record on the way out unless release() has given it up first.
        std::unique_ptr<StdSecurityDataRec, void (*)(StdSecurityData)> data(PDDocNewSecurityData(doc_),
                                                                           PDDocReleaseSecurityData);
        if (!data) ASRaise(kASErrNoMemory);
        int32_t perms = 0;
        if (allowPrint) perms |= pdPermPrint | pdPermHighPrint;
        if (allowModify) perms |= pdPermEdit;
        if (allowCopy) perms |= pdPermCopy;
        if (allowAnnotate) perms |= pdPermEditNotes;
        if (allowFillForms) perms |= pdPermFillAndSign;
        if (allowAssemble) perms |= pdPermDocAssembly;
        if (!owner.empty()) {
          std::memcpy(data->ownerPW, owner.c_str(), owner.size() + 1);
          data->newOwnerPW = data->hasOwnerPW = true;
          // Plain assignment drops whatever permissions the new record came with, so the flag for
          // opening has to be added after it, further down.
          data->perms = perms;
        } else {
          data->ownerPW[0] = 0;
          data->newOwnerPW = data->hasOwnerPW = false;
          // Without an owner password the allow flags mean nothing: anyone may change everything.
          data->perms |= pdPermSecure;
        }
        if (!user.empty()) {
          std::memcpy(data->userPW, user.c_str(), user.size() + 1);
          data->newUserPW = data->hasUserPW = true;
        } else {
          data->userPW[0] = 0;
          data->newUserPW = data->hasUserPW = false;
          // Without a user password anyone may open the file, so the right to open is added to the
          // permissions chosen above.
          data->perms |= pdPermOpen;
        }
        data->encryptMetadata = true;
        data->encryptAttachmentsOnly = 0;
        switch (level) {
          case PdfEncryptionRC4_40:
            // The length is in bytes: 5 are 40 bits, and the 16 of the other levels are 128.
            data->keyLength = 5;
            data->revision = 2;
            data->encryptMethod = cryptMethodRC4;
            data->version = 1;
            break;
          case PdfEncryptionRC4_128:
            data->keyLength = 16;
            data->revision = 3;
            data->encryptMethod = cryptMethodRC4;
            break;
          default:
            data->keyLength = 16;
            data->revision = 4;
            data->encryptMethod = cryptMethodAESV2;
            data->version = 4;
            break;
        }
        // From here the document owns the record, and the holder must no longer release it.
        PDDocSetNewSecurityData(doc_, data.release());
      },
      &detail);
  if (error != kASErrNone) {
    FailWithLibraryError("cannot set the security", error, detail);
    return false;
  }
  return SaveDocument(doc_, outputPath, kPageToolSaveFlags, kPageToolSaveFlags2, false);
}

bool PDFDocument::KeepProtectionOf(PDDoc out, PDDoc source) {
  std::string detail;
  ASErrorCode error = PDFLTry([&] { PDDocCopySecurity(out, source); }, &detail);
  if (error != kASErrNone) FailWithLibraryError("cannot keep the protection", error, detail);
  return error == kASErrNone;
}

// Saves without closing and turns a library error into a text naming the file. SaveAndClose and
// SaveWithSecurity both write through here.
bool PDFDocument::SaveDocument(PDDoc doc, const char16_t* path, int saveFlags, int saveFlags2, bool keepExisting) {
  if (doc == nullptr || path == nullptr) {
    Fail(doc == nullptr ? "no document to save" : "no file to save to");
    return false;
  }
  std::string detail;
  ASErrorCode error = PDFLTry(
      [&] {
        // params keeps just the pointer to this path, so the holder must live until the save is
        // done.
        ASPathNameHolder libraryPath(path);
        PDDocSaveParamsRec params;
        params.saveFlags = static_cast<uint16_t>(saveFlags);
        params.newPath = libraryPath.get();
        params.fileSys = ASGetDefaultFileSys();
        params.saveFlags2 = static_cast<uint16_t>(saveFlags2);
        params.keepExisting = keepExisting;
        PDDocSaveWithParams(doc, &params);
      },
      &detail);
  if (error != kASErrNone) {
    FailWithLibraryError(("cannot save " + utf16to8(path)).c_str(), error, detail);
    return false;
  }
  return true;
}

bool PDFDocument::SaveAndClose(PDDoc doc, const char16_t* path, int saveFlags, int saveFlags2, bool keepExisting) {
  if (doc == nullptr) {
    Fail("no document to save");
    return false;
  }
  const bool saved = SaveDocument(doc, path, saveFlags, saveFlags2, keepExisting);
  // The warnings are read from the document, so they must be logged before it is closed.
  LogLibraryWarnings(doc);
  CloseQuietly(doc);
  // The result is that of the save alone; an error while closing does not change it.
  return saved;
}
