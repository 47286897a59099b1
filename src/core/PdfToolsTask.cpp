/*
 * Runs one page tool on a worker thread. BeginPdfToolsTask starts a thread with its own copy of
 * the task; Run sets up the library and a document, and DoToolWork picks the tool by the run-time
 * type of the job record. The tool functions translate the record's values into calls on the
 * document. The outcome is kept in succeeded_, and the receiver is told before the task is
 * deleted.
 */
#include "PdfToolsTask.h"

#include <climits>
#include <filesystem>
#include <exception>
#include <memory>
#include <thread>
#include <vector>

#include "CrashReporter.h"
#include "Log.h"
#include "Messages.h"
#include "PDFDocument.h"
#include "PageRange.h"
#include "PasswordCallbackClass.h"
#include "PdfLibraryScope.h"

namespace {

// Malformed text and empty text both come back as an empty list, so a caller that must tell "no
// pages" apart tests for it, as SplitByRanges does.
std::vector<PageRange> ParseRanges(const std::u16string& text) {
  PageRangeList list;
  list.Parse(text.c_str());
  return list.GetRanges();
}

int Count(const std::vector<PageRange>& ranges) { return static_cast<int>(ranges.size()); }

bool DeletePages(PDFDocument& doc, const PdfToolsDeleteJob& job) {
  const std::vector<PageRange> ranges = ParseRanges(job.m_pageRanges);
  return doc.Open(job.m_inputFile.c_str(), nullptr) &&
         doc.DeletePages(job.m_outputFile.c_str(), Count(ranges), ranges.data());
}

bool ExtractPages(PDFDocument& doc, const PdfToolsExtractJob& job) {
  std::vector<PageRange> ranges;
  // Any mode other than 0 reads the range text, the initial -1 included.
  if (job.m_rangeMode != 0) ranges = ParseRanges(job.m_pageRanges);
  else ranges.push_back({static_cast<int32_t>(job.m_fromPage), static_cast<int32_t>(job.m_toPage)});
  return doc.Open(job.m_inputFile.c_str(), nullptr) &&
         doc.ExtractPages(job.m_outputFile.c_str(), Count(ranges), ranges.data());
}

bool InsertPages(PDFDocument& doc, const PdfToolsInsertJob& job) {
  // The target is opened first because inserting at the end needs its page count.
  if (!doc.Open(job.m_targetFile.c_str(), nullptr)) return false;
  // "All pages": a range that ends beyond any document ends at the source's last page.
  const PageRange range = job.m_pageMode == 0
                              ? PageRange{1, INT32_MAX}
                              : PageRange{static_cast<int32_t>(job.m_fromPage), static_cast<int32_t>(job.m_toPage)};
  // 0 stands for the beginning; position 0 and values other than 1 and 2 keep it.
  int afterPage = 0;
  if (job.m_position == 1) afterPage = doc.GetPageCount();
  else if (job.m_position == 2) afterPage = static_cast<int>(job.m_afterPage);
  return doc.InsertPages(job.m_outputFile.c_str(), job.m_sourceFile.c_str(), 1, &range, afterPage);
}

bool SplitByRanges(PDFDocument& doc, PdfToolsSplitJob& job, const std::u16string& folder) {
  const std::vector<PageRange> ranges = ParseRanges(job.m_pageRanges);
  if (ranges.empty()) {
    LogLine("Split: the page ranges \"%s\" select no page", utf16to8(job.m_pageRanges).c_str());
    return false;
  }
  std::u16string base;
  if (!doc.MakeSplitBaseName(folder.c_str(), &base)) return false;
  // All names are built and checked before the first extraction, so a taken name further down the
  // list leaves nothing half done. Ranges 1-3 and 5 give names ending in " 1-3.pdf" and "
  // 5-5.pdf". Parsed ranges are merged and do not overlap, so no two share a name.
  std::vector<std::u16string> names;
  for (const PageRange& range : ranges)
    names.push_back(FormatMessageString(u"%1 %2!d!-%3!d!.pdf", base, range.first, range.last));
  // Like every other split, this one never replaces a file: a taken name stops it before it writes.
  for (const std::u16string& name : names) {
    if (std::filesystem::exists(std::filesystem::path(utf16to8(name)))) {
      LogLine("Split: %s already exists", utf16to8(name).c_str());
      job.m_fileInTheWay = name;
      return false;
    }
  }
  for (size_t i = 0; i < ranges.size(); ++i) {
    // Files written before a failure stay on disk, and m_splitFiles already names them.
    if (!doc.ExtractPages(names[i].c_str(), 1, &ranges[i])) return false;
    job.m_splitFiles += names[i] + u"|";
  }
  return true;
}

bool SplitInMode(PDFDocument& doc, PdfToolsSplitJob& job, const std::u16string& folder) {
  switch (job.m_splitMode) {
    case 0: return SplitByRanges(doc, job, folder);
    case 1: return doc.SplitEveryNPages(folder.c_str(), job.m_pagesPerFile, &job.m_splitFiles);
    case 2: return doc.SplitOddPages(folder.c_str(), &job.m_splitFiles);
    case 3: return doc.SplitEvenPages(folder.c_str(), &job.m_splitFiles);
    default: LogLine("Split: unknown mode %d", job.m_splitMode); return false;
  }
}

bool SplitPages(PDFDocument& doc, PdfToolsSplitJob& job) {
  // Cleared first, so that a name left by an earlier run is not taken for this one's.
  job.m_fileInTheWay.clear();
  if (!doc.Open(job.m_inputFile.c_str(), nullptr)) return false;
  const bool split = SplitInMode(doc, job, SplitOutputFolder(job));
  // SplitByRanges records the taken name in the job itself; for the other modes it is fetched from
  // the document. The empty test keeps the first from being overwritten.
  if (!split && job.m_fileInTheWay.empty()) job.m_fileInTheWay = doc.GetFileInTheWay();
  return split;
}

bool MergeFiles(PDFDocument& doc, const PdfToolsMergeJob& job) {
  std::vector<std::vector<PageRange>> ranges;
  // A file without a range text of its own gets an empty list, passed on as count 0.
  for (size_t i = 0; i < job.m_mergeFiles.size(); ++i)
    ranges.push_back(ParseRanges(i < job.m_mergeRanges.size() ? job.m_mergeRanges[i] : std::u16string()));
  // The items are built from bare pointers into job and ranges, so ranges has to stay alive and
  // unchanged until MergeFiles returns.
  std::vector<MergeItem> items;
  for (size_t i = 0; i < job.m_mergeFiles.size(); ++i)
    items.push_back(MergeItem{job.m_mergeFiles[i].c_str(), Count(ranges[i]), ranges[i].data()});
  return doc.MergeFiles(job.m_outputFile.c_str(), items.data(), static_cast<int>(items.size()));
}

// The three security tools differ only in which passwords and restrictions they pass on.
bool SaveWithSecurity(PDFDocument& doc, const PdfToolsSecurityJob& job, bool userPassword, bool ownerPassword,
                      bool restrictions, Receiver* receiver) {
  // This replaces the callback set in Run, and must come before Open, which is when the password
  // is asked for.
  doc.SetPasswordCallback(RequestOldPasswordFromWorker, receiver);
  if (!doc.Open(job.m_inputFile.c_str(), nullptr)) return false;
  // A password is passed on only when the tool uses it and the record requires it; otherwise the
  // text is empty.
  const std::string user = userPassword && job.m_requireOpenPassword ? utf16to8(job.m_openPassword) : "";
  const std::string owner =
      ownerPassword && job.m_requirePermissionsPassword ? utf16to8(job.m_permissionsPassword) : "";
  // Turns "forbidden" fields into "allowed" flags. Without restrictions everything is allowed
  // whatever the record holds; with them, m_noPrinting = 1 gives false for printing.
  auto allow = [restrictions](int forbidden) { return !restrictions || !forbidden; };
  return doc.SaveWithSecurity(job.m_outputFile.c_str(), user.c_str(), owner.c_str(),
                              static_cast<PdfEncryptionLevel>(job.m_encryptionLevel), allow(job.m_noPrinting),
                              allow(job.m_noModify), allow(job.m_noCopying), allow(job.m_noCommenting),
                              allow(job.m_noFormFill), allow(job.m_noAssembly));
}

}  // namespace

std::u16string SplitOutputFolder(const PdfToolsSplitJob& job) {
  if (!job.m_sameFolder) return job.m_outputFolder;
  const size_t slash = job.m_inputFile.find_last_of(u'/');
  // "/d/a.pdf" gives "/d", "/a.pdf" keeps the root "/", and a bare "a.pdf" gives "." for the
  // current folder.
  return slash == std::u16string::npos ? u"." : job.m_inputFile.substr(0, slash == 0 ? 1 : slash);
}

bool PdfToolsTask::DoToolWork(PDFDocument& doc) {
  // The tools in the order they are tried; the first record type that matches does the work.
  PdfToolsJob* job = dialog_;
  if (auto* d = dynamic_cast<PdfToolsDeleteJob*>(job)) return DeletePages(doc, *d);
  if (auto* e = dynamic_cast<PdfToolsExtractJob*>(job)) return ExtractPages(doc, *e);
  if (auto* i = dynamic_cast<PdfToolsInsertJob*>(job)) return InsertPages(doc, *i);
  if (auto* s = dynamic_cast<PdfToolsSplitJob*>(job)) return SplitPages(doc, *s);
  if (auto* m = dynamic_cast<PdfToolsMergeJob*>(job)) return MergeFiles(doc, *m);
  // The three security records are siblings under PdfToolsSecurityJob, so each is tested by its
  // own type; a cast to the base would match them all. The flags select open password, permissions
  // password and restrictions.
  if (auto* p = dynamic_cast<PdfToolsPasswordsJob*>(job)) return SaveWithSecurity(doc, *p, true, true, true, receiver_);
  if (auto* p = dynamic_cast<PdfToolsPermissionsJob*>(job))
    return SaveWithSecurity(doc, *p, false, true, true, receiver_);
  if (auto* e = dynamic_cast<PdfToolsEncryptJob*>(job)) return SaveWithSecurity(doc, *e, true, false, false, receiver_);
  // A null job also ends here, since dynamic_cast of a null pointer gives null.
  LogLine("[tools] no page tool for this dialog");
  return false;
}

void PdfToolsTask::Run() {
  succeeded_ = false;
  // An exception that left the thread's function would end the process, and the receiver would not
  // hear of the failure, so everything is caught here.
  try {
    PdfLibraryScope scope;  // nested inside the thread's own, for the length of the run
    // Declared after scope, the document is destroyed before the scope ends its use of the
    // library.
    PDFDocument document;
    document.SetPasswordCallback(RequestPasswordFromWorker, receiver_);
    succeeded_ = DoToolWork(document);
    if (!succeeded_ && !document.GetLastError().empty())
      LogLine("[tools] failed: %s", document.GetLastError().c_str());
  } catch (const std::exception& e) {
    LogLine("[tools] failed with an exception: %s", e.what());
    succeeded_ = false;
  } catch (...) {
    LogLine("[tools] failed with an exception");
    succeeded_ = false;
  }
  // Reached after success and failure alike, with the document already destroyed. The task is
  // deleted soon after this returns, so the receiver must not keep the pointer.
  if (receiver_) receiver_->OnTaskFinished(this);
}

void PdfToolsTaskThreadMain(PdfToolsTask* task) {
  InstallCrashStackForThread();
  PdfLibraryScope scope;
  task->Run();
  // The thread owns the copy made in BeginPdfToolsTask and frees it here.
  delete task;
}

unsigned PdfToolsTaskThreadProc(void* task) {
  PdfToolsTaskThreadMain(static_cast<PdfToolsTask*>(task));
  return 0;
}

void BeginPdfToolsTask(const PdfToolsTask& task) {
  // The heap copy lets the caller's task go at once. The record behind dialog_ and the receiver
  // are still used by the thread, so both must outlive the run; being detached, it cannot be
  // joined, and OnTaskFinished is the signal that the work is over.
  auto* copy = new PdfToolsTask(task);
  std::thread(PdfToolsTaskThreadProc, copy).detach();
}
