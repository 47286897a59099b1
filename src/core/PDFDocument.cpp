/*
 * Opens a PDF file through the PDF library and holds the handle, page count, information strings,
 * options and counters that belong to it. Opening first closes the previous document, then stores
 * the path, and the library may call back for a password before the open returns. PDFLTry hands
 * library errors back as codes, and a failed open ends in Fail, which keeps the text for the
 * caller and logs it. Close restores the state without a document, a null handle and a page count
 * of -1, and also runs on destruction.
 */
#include "PDFDocument.h"
#include "PDFDocumentEngine.h"
#include "DocWriter.h"
#include "EpubWriter.h"
#include "ExcelWriter.h"
#include "MobiWriter.h"
#include "RTFWriter.h"
#include "SystemFontSet.h"

#include "Log.h"
#include "Messages.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// Opening reads this table with the same index as info_, so its order must follow InfoIndex;
// "Title" has to stand at kTitle.
const char* const kInfoKeys[] = {"Title", "Author", "Subject", "Keywords", "Creator", "Producer", "CreationDate",
                                 "ModDate"};

// Information strings: UTF-16BE after its byte-order mark, else PDFDocEncoding.
std::u16string DecodeInfoBytes(const std::string& bytes) {
  std::u16string text;
  // The result of PDFLTry is not needed: if decoding fails, text stays empty and the caller treats
  // the entry as absent.
  PDFLTry([&] {
    ASText decoded = ASTextFromSizedPDText(bytes.data(), bytes.size());
    try {
      text = utf8to16(ASTextGetUTF8(decoded));
    } catch (...) {
      // The decoded text is a library object that must be released on this path too, before the
      // error travels on to PDFLTry.
      ASTextDestroy(decoded);
      throw;
    }
    ASTextDestroy(decoded);
  });
  return text;
}

std::u16string CleanInfoText(std::u16string text) {
  // Control characters become spaces before the trimming, so line breaks and tabs at the ends go
  // as well: "\r\nReport\t" gives "Report". Those inside the text stay as single spaces, and a
  // text of blanks alone gives an empty one.
  for (char16_t& c : text)
    if (c < 32) c = u' ';
  size_t first = text.find_first_not_of(u' ');
  if (first == std::u16string::npos) return {};
  size_t last = text.find_last_not_of(u' ');
  return text.substr(first, last - first + 1);
}

}  // namespace

// The engine has to exist before the counters are reset, because ResetStatistics calls into it.
PDFDocument::PDFDocument() : engine_(std::make_unique<EngineContext>(this)) { ResetStatistics(); }

PDFDocument::~PDFDocument() { Close(); }

bool PDFDocument::GetHelperModulePath(void*, char16_t*, int) { return false; }

bool PDFDocument::Open(const char16_t* path, void* owner) {
  // A copy: the caller may pass our own path member, which opening clears.
  const std::u16string copy = path ? path : u"";
  return OpenPath(copy.c_str(), owner);
}

bool PDFDocument::OpenPath(const char16_t* path, void* owner) {
  // Close clears path_, so the new path can be stored only after it. It leaves lastError_ alone,
  // which is why that is cleared separately.
  Close();
  lastError_.clear();
  lastErrorCode_ = kASErrNone;
  path_ = path ? path : u"";
  std::string detail;
  ASErrorCode error = PDFLTry(
      [&] {
        ASPathNameHolder libraryPath(path_.c_str());
        // The library hands `this` back to DocumentAuthProc during this call. The password
        // callback is given path_, so path_ must already be set here.
        doc_ = PDDocOpenEx(libraryPath.get(), ASGetDefaultFileSys(), DocumentAuthProc, this, true);
        pageCount_ = PDDocGetNumPages(doc_);
      },
      &detail);
  if (error != kASErrNone) {
    // The handle is not null here when the document opened but counting its pages failed.
    if (doc_ != nullptr) PDDocClose(doc_);
    doc_ = nullptr;
    pageCount_ = -1;
    // The message names the file, so path_ is cleared only afterwards.
    FailToOpen(error, detail);
    path_.clear();
    return false;
  }
  LogLibraryWarnings(doc_);
  owner_ = owner;

  // Only '/' separates folders here, and only the last dot starts the extension:
  // "/docs/report.v2.pdf" gives the folder "/docs/" and the title "report.v2". Without a slash the
  // folder is empty.
  const size_t slash = path_.find_last_of(u'/');
  const std::u16string fileName = slash == std::u16string::npos ? path_ : path_.substr(slash + 1);
  const size_t dot = fileName.find_last_of(u'.');
  const std::u16string withoutExtension = dot == std::u16string::npos ? fileName : fileName.substr(0, dot);
  for (int i = 0; i < kInfoCount; ++i) info_[i] = GetInfoString(kInfoKeys[i]);
  // A document without a usable title of its own takes the file name, so after a successful open
  // the title is set.
  if (!info_[kTitle]) info_[kTitle] = withoutExtension;
  folder_ = slash == std::u16string::npos ? std::u16string() : path_.substr(0, slash + 1);
  fileTitle_ = withoutExtension;
  return true;
}

void PDFDocument::LogLibraryWarnings(PDDoc doc) {
  if (doc == nullptr) return;
  std::vector<std::string> warnings;
  PDFLTry([&] { warnings = PDDocTakeWarnings(doc); });
  for (const std::string& w : warnings) LogLine("[pdf] %s", w.c_str());
}

// May be called repeatedly, with or without an open document. The reader and fonts are released
// while the document handle is still valid, and the warnings are fetched before it closes.
// Options, callbacks, the last error and objectCounts_ survive; only the scan counters are zeroed.
void PDFDocument::Close() {
  reader_.reset();
  systemFonts_.reset();
  if (doc_ != nullptr) {
    LogLibraryWarnings(doc_);
    PDFLTry([&] { PDDocClose(doc_); });
    doc_ = nullptr;
  }
  pageCount_ = -1;
  path_.clear();
  folder_.clear();
  fileTitle_.clear();
  for (auto& s : info_) s.reset();
  owner_ = nullptr;
  writerResult_ = true;
  std::memset(scanCounters_, 0, sizeof scanCounters_);
}

std::optional<std::u16string> PDFDocument::GetInfoString(const char* key) const {
  if (doc_ == nullptr || key == nullptr) return std::nullopt;
  int32_t length = 0;
  // The first call has no buffer and only asks for the length; the second fetches the bytes. A
  // length of zero counts as no entry.
  if (PDFLTry([&] { length = PDDocGetInfo(doc_, key, nullptr, 0); }) != kASErrNone || length <= 0) return std::nullopt;
  // One byte more than the length leaves room for the terminator, which the resize below drops
  // again.
  std::string bytes(static_cast<size_t>(length) + 1, '\0');
  if (PDFLTry([&] { PDDocGetInfo(doc_, key, bytes.data(), length + 1); }) != kASErrNone) return std::nullopt;
  bytes.resize(length);
  // The casts matter where char is signed: there the byte 0xFE would compare as -2 and the mark
  // would not be recognised.
  const bool utf16 = bytes.size() > 1 && static_cast<unsigned char>(bytes[0]) == 0xFE &&
                     static_cast<unsigned char>(bytes[1]) == 0xFF;
  // Two bytes are the byte-order mark alone, with no text after it.
  if (utf16 && bytes.size() < 3) return std::nullopt;
  std::u16string text = CleanInfoText(DecodeInfoBytes(bytes));
  if (text.empty()) return std::nullopt;
  return text;
}

void PDFDocument::SetInfo(InfoIndex i, const char16_t* text) {
  // Null removes the entry, while an empty string is kept as a value that is present. Only this
  // object's copy changes, and the next open or close discards it.
  if (text == nullptr) {
    info_[i].reset();
  } else {
    info_[i] = std::u16string(text);
  }
}

void PDFDocument::SetPasswordCallback(PasswordCallbackProc callback, void* userData) {
  passwordCallback_ = callback;
  passwordUserData_ = userData;
}

bool DocumentAuthProc(PDDoc doc, void* clientData) {
  return clientData != nullptr && static_cast<PDFDocument*>(clientData)->Authorize(doc);
}

bool PDFDocument::Authorize(PDDoc doc) { return AskForPassword(doc, PDPermReqOprOpen); }

// Asks for a password up to three times and returns true as soon as the library grants the
// request. The callback can give up by returning false. A denied password leads to another try,
// but an error from the library ends the asking at once.
bool PDFDocument::AskForPassword(PDDoc doc, int32_t request) {
  if (doc == nullptr || passwordCallback_ == nullptr) return false;
  std::u16string password;
  for (int tries = 0; tries < 3; ++tries) {
    password.clear();
    if (!passwordCallback_(&password, path_.c_str(), passwordUserData_)) return false;
    PDPermReqStatus status = PDPermReqDenied;
    std::string detail;
    ASErrorCode error =
        PDFLTry([&] { status = PDDocPermRequest(doc, PDPermReqObjDoc, request, password.c_str()); }, &detail);
    if (error != kASErrNone) {
      LogLine("[open] password check failed: %s", detail.c_str());
      return false;
    }
    if (status == PDPermReqGranted) return true;
  }
  // After the third denial the callback is called once more with a marker in place of a password,
  // so it can tell the user. Its answer is ignored.
  password = kPasswordFailedMarker;
  passwordCallback_(&password, path_.c_str(), passwordUserData_);
  return false;
}

// Why a file does not open, said once and plainly; what the library said goes to the log.
void PDFDocument::FailToOpen(ASErrorCode error, const std::string& detail) {
  const std::string what = "cannot open " + utf16to8(path_);
  const char* reason = error == kPDErrEmptyFile ? "the file is empty"
                       : error == kPDErrNotPDF  ? "the file is not a PDF file"
                       : error == kPDErrBadFile ? "the file is damaged and could not be repaired"
                                                : nullptr;
  if (reason == nullptr) {
    FailWithLibraryError(what.c_str(), error, detail);
    return;
  }
  // What the library said stays out of the log: the reason says it in plain words.
  (void)detail;
  Fail(what + ": " + reason);
  // Fail resets the code to kASErrNone, so the code must be set after it.
  lastErrorCode_ = error;
}

bool PDFDocument::HasPagesToWorkOn() {
  if (doc_ == nullptr) {
    Fail("no document is open");
    return false;
  }
  if (pageCount_ < 1) {
    Fail(NoPagesText(doc_, path_));
    return false;
  }
  return true;
}

std::string PDFDocument::NoPagesText(PDDoc doc, const std::u16string& path) {
  bool damaged = false;
  // If this query fails itself, damaged stays false and the text says that the file has no pages.
  PDFLTry([&] { damaged = PDDocPageTreeWasDamaged(doc); });
  return utf16to8(path) + (damaged ? " is damaged: none of its pages could be recovered" : " has no pages");
}

void PDFDocument::SetProgressCallback(ProgressCallbackProc callback, void* userData) {
  progressCallback_ = callback;
  progressUserData_ = userData;
}

bool PDFDocument::ReportProgress(int done, int total, bool flag) {
  // While busy_ is above zero, or without a callback, nothing is reported and the answer is true.
  // Otherwise the callback's own answer goes back to the caller.
  if (busy_ > 0 || progressCallback_ == nullptr) return true;
  return progressCallback_(progressUserData_, done, total, flag);
}

void PDFDocument::Fail(const std::string& text) {
  lastError_ = text;
  lastErrorCode_ = kASErrNone;
  LogLine("[pdf] %s", text.c_str());
}

void PDFDocument::FailWithLibraryError(const char* what, ASErrorCode code, const std::string& detail) {
  char text[256];
  ASGetErrorString(code, text, sizeof text);
  // The detail caught with the error is preferred; the library's general text for the code is used
  // only when there is none.
  Fail(std::string(what) + ": " + (detail.empty() ? text : detail));
  lastErrorCode_ = code;
}

void PDFDocument::SetConversionOptions(int layoutMode, bool readImages, bool readPaths, bool readText,
                                       bool readShadings, bool mergeImageStrips, bool joinShapes,
                                       bool removeHiddenObjects, bool useMediaBox, bool rotateVerticalText,
                                       bool clipObjects, int ocrMode, int exportFlags) {
  layoutMode_ = layoutMode;
  readImages_ = readImages;
  readPaths_ = readPaths;
  readText_ = readText;
  readShadings_ = readShadings;
  mergeImageStrips_ = mergeImageStrips;
  joinShapes_ = joinShapes;
  removeHiddenObjects_ = removeHiddenObjects;
  useMediaBox_ = useMediaBox;
  rotateVerticalText_ = rotateVerticalText;
  clipObjects_ = clipObjects;
  ocrMode_ = ocrMode;
  exportFlags_ = exportFlags;
}

bool PDFDocument::SetConversionOptionsSimple(int layoutMode, bool textOnly, bool rotateVerticalText, int ocrMode,
                                             int exportFlags) {
  // The arguments go by position. With textOnly, images, paths, shadings, strip merging, shape
  // joining and hidden-object removal are all off, while text reading stays on. The media box is
  // off and clipping on in both cases.
  SetConversionOptions(layoutMode, !textOnly, !textOnly, true, !textOnly, !textOnly, !textOnly, !textOnly, false,
                       rotateVerticalText, true, ocrMode, exportFlags);
  return true;
}

void PDFDocument::SetTargetRect(bool on, const int32_t point1[2], const int32_t point2[2]) {
  // The corners are stored as given, without sorting them. Switching the rectangle off leaves the
  // last corners in place.
  if (on && point1 != nullptr && point2 != nullptr) {
    targetRect_[0] = point1[0];
    targetRect_[1] = point1[1];
    targetRect_[2] = point2[0];
    targetRect_[3] = point2[1];
  }
  targetRectOn_ = on;
}

void PDFDocument::SetDebugOptions(bool outlineDomains, bool outlineRuns, bool runView2, bool runView3,
                                  bool showClipGroups, bool writerSwitch, bool outlineTablesAndMarked) {
  debugSwitches_ = {outlineDomains, outlineRuns, runView2, runView3, showClipGroups, writerSwitch,
                    outlineTablesAndMarked};
}

void PDFDocument::GetObjectCounts(int* shapesBefore, int* imagesBefore, int* shapesAfter, int* imagesAfter,
                                  int* protectedRuns) const {
  // In objectCounts_, slots 0 and 1 hold the run link counts, 2 and 3 the shapes and images
  // before, 4 and 5 those after. Null pointers are skipped.
  if (shapesBefore) *shapesBefore = objectCounts_[2];
  if (imagesBefore) *imagesBefore = objectCounts_[3];
  if (shapesAfter) *shapesAfter = objectCounts_[4];
  if (imagesAfter) *imagesAfter = objectCounts_[5];
  if (protectedRuns) *protectedRuns = protectedRuns_;
}

int PDFDocument::GetRunLinkCounts(int* second) const {
  if (second) *second = objectCounts_[1];
  return objectCounts_[0];
}

void PDFDocument::CopyStatistics(void* destination) const {
  // The destination must have room for a whole PDFStatisticsBlock, as its size is not passed in.
  if (destination != nullptr) std::memcpy(destination, engine_->Statistics(), sizeof(PDFStatisticsBlock));
}

void PDFDocument::ResetStatistics() {
  // sizeof gives the full size only while these members are arrays; for a pointer it would clear
  // just a few bytes.
  std::memset(objectCounts_, 0, sizeof objectCounts_);
  engine_->ResetStatistics();
  std::memset(scanCounters_, 0, sizeof scanCounters_);
  protectedRuns_ = 0;
  domainCounter_ = 0;
}

bool HelperModulePathProc(void* context, char16_t* path, PDFDocument* document, int kind) {
  return document != nullptr && document->GetHelperModulePath(context, path, kind);
}

double VectorAngle(double x, double y) {
  // atan covers only -pi/2 to pi/2, so the quadrant is restored from the signs, giving radians
  // from 0 up to 2 pi. For (-1, -1) the quotient is 1 and atan gives pi/4; x is negative, so the
  // result is 5 pi/4. For (1, -1), -pi/4 becomes 7 pi/4. The zero vector has no angle and gives
  // NaN.
  double angle = std::atan(y / x);
  if (x < 0) angle += std::numbers::pi;
  if (angle < 0) angle += 2 * std::numbers::pi;
  return angle;
}
