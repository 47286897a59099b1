/*
 * Judges from page counters whether a document is a scan, and runs a text recognition module
 * loaded from a shared library on it. FindRecognitionModule loads the library once per path and
 * keeps it; RunRecognition fills one parameter block from the job and calls the module through it.
 * During that call the module comes back through ReportProgress and SavePageImage, which share a
 * Session on RunRecognition's stack. Page pictures go to a private folder that is removed when the
 * call returns.
 */
#include "Recognition.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>

#include "DocumentContext.h"
#include "ExportStatistics.h"
#include "LayoutStatistics.h"
#include "RecognitionStatistics.h"
#include "TextEncoding.h"

namespace {

constexpr char16_t kXerox[] = u"Xerox WorkCentre";
constexpr char kWebsite[] = "https://vozivo.example/";

bool FromXeroxWorkCentre(const char16_t* creator) {
  if (creator == nullptr) return false;
  // A prefix test, so a model number may follow the name. A shorter creator differs at its
  // terminating zero, which ends the loop before anything past it is read.
  for (int i = 0; kXerox[i] != 0; ++i)
    if (creator[i] != kXerox[i]) return false;
  return true;
}

bool Scanned(const ScanCounters& c, int32_t pictures, const char16_t* creator) {
  if (FromXeroxWorkCentre(creator) && c.subDomains == 0) return true;
  // Every selected page must be empty or a single picture, and at least one not empty: 10
  // selected, 3 empty and 7 pictures pass, 10 empty do not. With nothing selected, 0 equals 0 and
  // the answer is false.
  return c.emptyPages != c.selectedPages && c.emptyPages + pictures == c.selectedPages;
}

// A module loaded from a shared library; never unloaded, as a module may keep threads or state.
class LibraryModule : public RecognitionModule {
 public:
  LibraryModule(void* library, VozivoRecogniseEntry entry, const std::array<char, kRecognitionContextSize>& context)
      : entry_(entry), context_(context) {
    // These three symbols are optional: a missing one leaves a null pointer, which the methods
    // below test. The entry function is required and was checked before construction.
    pictures_ = reinterpret_cast<VozivoRecognisedPicturesEntry>(::dlsym(library, kVozivoPicturesSymbol));
    characters_ = reinterpret_cast<VozivoRecognisedCharactersEntry>(::dlsym(library, kVozivoCharactersSymbol));
    release_ = reinterpret_cast<VozivoRecognisedReleaseEntry>(::dlsym(library, kVozivoReleaseSymbol));
  }
  int32_t Recognise(VozivoRecognitionParameters* p) override {
    // The module gets a pointer into this object, not a copy, so the context must stay a member
    // that lives as long as the module.
    p->context = context_.data();
    p->contextSize = int64_t(context_.size());
    return entry_(p);
  }
  const VozivoRecognisedPicture* Pictures(int64_t* count) override {
    *count = 0;
    const VozivoRecognisedPicture* list = pictures_ != nullptr ? pictures_(count) : nullptr;
    // Callers must go by the count: a null list or a negative count is reported as zero entries,
    // though the pointer is returned as it came.
    if (list == nullptr || *count < 0) *count = 0;
    return list;
  }
  const uint8_t* Characters(int64_t* count) override {
    *count = 0;
    const uint8_t* records = characters_ != nullptr ? characters_(count) : nullptr;
    if (records == nullptr || *count < 0) *count = 0;
    return records;
  }
  void Release() override {
    if (release_ != nullptr) release_();
  }

 private:
  VozivoRecogniseEntry entry_;
  VozivoRecognisedPicturesEntry pictures_ = nullptr;
  VozivoRecognisedCharactersEntry characters_ = nullptr;
  VozivoRecognisedReleaseEntry release_ = nullptr;
  std::array<char, kRecognitionContextSize> context_;
};

// The state the callbacks see through their user data.
struct Session {
  const RecognitionJob* job = nullptr;
  std::string folder;  // for page pictures; made on the first request
};

int32_t ReportProgress(int32_t donePerMille, void* user) {
  auto* session = static_cast<Session*>(user);
  // Without a document or with reporting off the answer is 1, the same as when the document's own
  // report returns true, so the run goes on.
  if (session == nullptr || session->job->document == nullptr || !session->job->reportProgress) return 1;
  return session->job->document->ReportProgress(donePerMille, 1000, true) ? 1 : 0;
}

// A folder in the temporary folder that only this user may enter.
std::string MakePrivateFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && base[0] != 0 ? base : "/tmp") + "/vozivo-recognition-XXXXXX";
  // mkdtemp puts the final name into the string's own buffer. On failure the result is empty, so
  // SavePageImage returns 0 and tries again at the next request.
  return ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

int32_t SavePageImage(void* user, char16_t* path, int64_t capacity, int64_t position, int32_t grey) {
  auto* session = static_cast<Session*>(user);
  if (session == nullptr || path == nullptr || capacity <= 0) return 0;
  const RecognitionJob& job = *session->job;
  // The position counts within the job's selection, not the document: with pageIndices {4, 7},
  // position 1 draws page index 7.
  if (position < 0 || position >= int64_t(job.pageIndices.size()) || !job.savePageImage) return 0;
  if (session->folder.empty()) session->folder = MakePrivateFolder();
  if (session->folder.empty()) return 0;
  std::string written;
  // The page's own rendering sends no progress reports: the module reports for the whole run.
  if (job.document != nullptr) job.document->BeginBusy();
  const bool ok = job.savePageImage(job.pageIndices[size_t(position)], grey != 0, session->folder, &written);
  if (job.document != nullptr) job.document->EndBusy();
  const std::u16string text = win::Utf8ToUtf16(written);
  // The capacity counts UTF-16 units including the closing zero, so a path of 10 units needs at
  // least 11. One that doesn't fit is refused, not cut.
  if (!ok || int64_t(text.size()) >= capacity) return 0;
  std::copy(text.begin(), text.end(), path);
  path[text.size()] = 0;
  return 1;
}

// What the module reported of a run: its result class and its own figures after a success, the
// failure and its two failure bytes after a failure.
void CountRecognitionOutcome(DocumentContext& document, const VozivoRecognitionParameters& p, bool succeeded) {
  if (!succeeded) {
    document.Count(kStatRecognitionFailures);
    if (p.failed[0] != 0) document.Count(kStatRecognitionFailedFirst);
    if (p.failed[1] != 0) document.Count(kStatRecognitionFailedSecond);
    return;
  }
  const bool known = p.resultClass >= 0 && p.resultClass < kRecognitionResultClasses;
  document.Count(known ? kStatRecognitionResultClass + p.resultClass : kStatRecognitionResultOther);
  int32_t* statistics = document.Statistics();
  // Set, not added: a later run counted on the same document replaces these figures, while the
  // counters above go on growing.
  for (int i = 0; i < kRecognitionReportedValues; ++i) statistics[kStatRecognitionReported + i] = p.statistics[i];
}

}  // namespace

ScanCounters ScanCountersOf(const DocumentContext& document) {
  const int32_t* s = document.Statistics();
  ScanCounters c;
  c.selectedPages = s[kStatsExportSelectedPages];
  c.emptyPages = s[kStatEmptyPage];
  c.singleImagePages = s[kStatSingleImagePage];
  c.greySingleImagePages = s[kStatGreySingleImagePage];
  c.subDomains = s[kStatsExportSubDomains];
  return c;
}

bool LooksScanned(const ScanCounters& c, const char16_t* creator) { return Scanned(c, c.singleImagePages, creator); }

// Stricter than LooksScanned only in the pictures counted: with 4 pages selected, 1 empty, 3
// single images and 2 of those counted as grey, LooksScanned holds (1 + 3) and this does not (1 +
// 2).
bool LooksScannedFullPage(const ScanCounters& c, const char16_t* creator) {
  return Scanned(c, c.greySingleImagePages, creator);
}

int64_t RecognitionFormatCode(PDFDocumentOutputType type) {
  switch (type) {
    case PDFOUT_RTF: return 2;
    case PDFOUT_TEXT: return 3;
    case PDFOUT_XLS: return 4;
    case PDFOUT_EPUB: return 5;
    case PDFOUT_MOBI: return 6;
    default: return 0;
  }
}

RecognitionModule* FindRecognitionModule(DocumentContext* document) {
  if (document == nullptr) return nullptr;
  std::array<char, kRecognitionContextSize> context{};
  std::array<char16_t, 1024> path{};
  if (!document->GetHelperModulePath(context.data(), path.data(), 0)) return nullptr;
  path.back() = 0;
  const std::string file = win::Utf16ToUtf8(path.data());
  static std::mutex lock;
  static std::map<std::string, std::unique_ptr<RecognitionModule>> loaded;
  // Held through the load, so two threads asking for the same path cannot both load it. Failures
  // are not remembered; the next call tries again.
  std::lock_guard<std::mutex> guard(lock);
  auto at = loaded.find(file);
  if (at != loaded.end()) return at->second.get();
  void* library = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return nullptr;
  auto entry = reinterpret_cast<VozivoRecogniseEntry>(::dlsym(library, kVozivoRecogniseSymbol));
  if (entry == nullptr) {
    ::dlclose(library);
    return nullptr;
  }
  auto& slot = loaded[file];
  // The map keeps ownership, so callers must not delete the pointer. The context of the first load
  // stays with the module, also when a later lookup of the same path filled in another.
  slot = std::make_unique<LibraryModule>(library, entry, context);
  return slot.get();
}

bool RunRecognition(const RecognitionJob& job) {
  if (job.module == nullptr || job.outputPath.empty()) return false;
  Session session;
  session.job = &job;
  const ConversionOptions* options = job.document != nullptr ? &job.document->Options() : nullptr;
  VozivoRecognitionParameters p{};
  p.outputPath = job.outputPath.c_str();
  p.pageCount = int64_t(job.pageIndices.size());
  // A negative format code or flags value in the job means "take it from the document's options".
  p.formatCode = job.formatCode >= 0 ? job.formatCode
                                     : RecognitionFormatCode(options != nullptr ? options->outputType : PDFOUT_NONE);
  p.userData = &session;
  p.progress = &ReportProgress;
  p.pageImage = &SavePageImage;
  p.documentPath = job.documentPath;
  p.author = job.author;
  p.title = job.title;
  p.producer = job.producer.c_str();
  p.website = kWebsite;
  p.flags = job.flags >= 0 ? job.flags : options != nullptr ? options->exportFlags : 0;
  // Flags given by the job pass unchanged. Those from the options gain bit 0x2 unless
  // firstLayoutFlag is set: 0x5 becomes 0x7.
  if (!job.firstLayoutFlag && job.flags < 0) p.flags |= 0x2;
  p.grey = job.grey ? 1 : 0;
  p.rotatedPages = job.rotatedPages ? 1 : 0;
  p.firstLayoutFlag = job.firstLayoutFlag ? 1 : 0;
  p.layoutModeOne = options != nullptr && options->layoutMode == 1 ? 1 : 0;
  // The block holds bare pointers into the job and the session, so both must outlive this call.
  const int32_t result = job.module->Recognise(&p);
  if (job.document != nullptr && job.countOutcome) CountRecognitionOutcome(*job.document, p, result == 0);
  // Removed after failures too; a folder exists only if the module asked for a picture. A removal
  // error does not change the result.
  if (!session.folder.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(session.folder, ignored);
  }
  return result == 0;
}
