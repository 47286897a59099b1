#pragma once
// One PDF document opened through the PDF library, with its information strings, the password
// procedure that opening runs, progress reporting, the conversion options, and the page operations
// of the page tools. Used by one thread at a time.
#include "PDDoc.h"
#include "ASFixed.h"
#include "ConversionOptions.h"
#include "PageMargins.h"
#include "PDFStatistics.h"
#include "PageRange.h"
#include "PasswordCallback.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class DocWriter;
struct ExportOutcome;
struct ExportRequest;
class EpubWriter;
class DocumentContext;
class ExcelWriter;
class MSWordWriter;
class MobiWriter;
class RTFWriter;
struct PDFRect;
class PDFObjectDomain;
class PageReader;
class PDFFont;
class SystemFontSet;
struct LogicalFont;

// Progress of a long operation; false asks it to stop.
using ProgressCallbackProc = bool (*)(void* userData, int done, int total, bool flag);

enum PdfEncryptionLevel : int32_t {
  PdfEncryptionNone = 0,
  PdfEncryptionRC4_40 = 1,
  PdfEncryptionRC4_128 = 2,
  PdfEncryptionAES_128 = 3,
};

// One input of a merge.
struct MergeItem {
  const char16_t* path = nullptr;
  int32_t rangeCount = 0;
  const PageRange* ranges = nullptr;
};

// Save flags of every page-tool output: a full save that collects garbage.
inline constexpr int kPageToolSaveFlags = PDSaveFull | PDSaveCollectGarbage;
inline constexpr int kPageToolSaveFlags2 = 50;

class PDFDocument {
 public:
  PDFDocument();
  PDFDocument(const PDFDocument&) = delete;
  PDFDocument& operator=(const PDFDocument&) = delete;
  virtual ~PDFDocument();

  // The file of an outside module (kind 0 OCR, 1 and 2 glyph recognition). None is supplied.
  virtual bool GetHelperModulePath(void* context, char16_t* path, int kind);

  // Lifecycle, opening and passwords.
  bool Open(const char16_t* path, void* owner);
  bool OpenPath(const char16_t* path, void* owner);
  void Close();
  int GetPageCount() const { return pageCount_; }
  PDDoc GetPDDoc() const { return doc_; }
  const char16_t* GetPath() const { return path_.c_str(); }
  const char16_t* GetFolder() const { return folder_.c_str(); }
  const char16_t* GetFileTitle() const { return fileTitle_.c_str(); }
  void* GetOwnerWindow() const { return owner_; }

  // An entry of the information dictionary as text; nothing when absent or blank.
  std::optional<std::u16string> GetInfoString(const char* key) const;
  const char16_t* GetTitle() const { return InfoText(kTitle); }
  const char16_t* GetAuthor() const { return InfoText(kAuthor); }
  void SetTitle(const char16_t* title) { SetInfo(kTitle, title); }
  void SetAuthor(const char16_t* author) { SetInfo(kAuthor, author); }
  const char16_t* GetSubject() const { return InfoText(kSubject); }
  const char16_t* GetKeywords() const { return InfoText(kKeywords); }
  const char16_t* GetCreator() const { return InfoText(kCreator); }
  const char16_t* GetProducer() const { return InfoText(kProducer); }
  const char16_t* GetCreationDate() const { return InfoText(kCreationDate); }
  const char16_t* GetModDate() const { return InfoText(kModDate); }

  void SetPasswordCallback(PasswordCallbackProc callback, void* userData);
  PasswordCallbackProc GetPasswordCallback() const { return passwordCallback_; }
  void* GetPasswordCallbackData() const { return passwordUserData_; }
  // The password procedure: up to three passwords from the callback, then "ERROR" to it.
  bool Authorize(PDDoc doc);

  void SetProgressCallback(ProgressCallbackProc callback, void* userData);
  bool ReportProgress(int done, int total, bool flag = false);
  void BeginBusy() { ++busy_; }
  void EndBusy() { --busy_; }

  // The text of the last failure of an operation, for the log and for tests ("" when none).
  const std::string& GetLastError() const { return lastError_; }
  // The library's code for that failure (kASErrNone when it was not the library's).
  ASErrorCode GetLastErrorCode() const { return lastErrorCode_; }
  // The output file that stopped the last split because it already exists ("" when none).
  const std::u16string& GetFileInTheWay() const { return fileInTheWay_; }

  // Conversion options.
  void SetImageResolution(int dpi) { imageResolution_ = dpi; }
  int GetImageResolution() const { return imageResolution_; }
  void SetRenderOption(bool on) { renderOption_ = on; }
  bool GetRenderOption() const { return renderOption_; }
  void SetConversionOptions(int layoutMode, bool readImages, bool readPaths, bool readText, bool readShadings,
                            bool mergeImageStrips, bool joinShapes, bool removeHiddenObjects, bool useMediaBox,
                            bool rotateVerticalText, bool clipObjects, int ocrMode, int exportFlags);
  bool SetConversionOptionsSimple(int layoutMode, bool textOnly, bool rotateVerticalText, int ocrMode,
                                  int exportFlags);
  void SetTargetRect(bool on, const int32_t point1[2], const int32_t point2[2]);
  void SetDebugOptions(bool outlineDomains, bool outlineRuns, bool runView2, bool runView3, bool showClipGroups,
                       bool writerSwitch, bool outlineTablesAndMarked);
  void GetObjectCounts(int* shapesBefore, int* imagesBefore, int* shapesAfter, int* imagesAfter,
                       int* protectedRuns) const;
  int GetRunLinkCounts(int* second) const;
  int GetDomainCounter() const { return domainCounter_; }
  bool GetWriterResult() const { return writerResult_; }
  void CopyStatistics(void* destination) const;
  void ResetStatistics();
  int32_t* Statistics();
  PDFDocumentOutputType GetOutputType() const { return outputType_; }

  // Page reading for the conversions: the page's objects, laid out, in GetRootDomain() until the
  // next page is read. Every pointer may be null; false when the page cannot be read.
  bool ReadPage(int pageIndex, int* outWidth, int* outHeight, const PageMargins* defaultMargins,
                PageMargins* outMargins);
  PDFObjectDomain* GetRootDomain();
  // Releases what reading pages keeps (fonts, pictures, the page's objects).
  void ClearPageCaches();
  // Loads the fonts of all pages into the document's font collection; false when the PDF library
  // fails while listing them.
  bool EnumDocumentFonts();
  // What the engine layers see of this document: its options, statistics and progress.
  DocumentContext* GetEngineContext();
  // Conversions of the selected pages (ranges 1-based) into an editable document. The output is
  // written whole or not at all; false when nothing usable was written (GetLastError says why).
  bool ConvertToRtf(const char16_t* outputPath, int rangeCount, const PageRange* ranges);
  bool ConvertToDoc(const char16_t* outputPath, int rangeCount, const PageRange* ranges);
  bool ConvertToEpub(const char16_t* outputPath, int rangeCount, const PageRange* ranges);
  bool ConvertToXls(const char16_t* outputPath, int rangeCount, const PageRange* ranges);
  bool ConvertToMobi(const char16_t* outputPath, int rangeCount, const PageRange* ranges);
  bool ConvertToText(const char16_t* outputPath, int rangeCount, const PageRange* ranges);
  // The selected pages as HTML: one file, or one file per page (onePerPage) named after the first
  // with the page's number from 1 on before its extension; pictures saved beside them.
  // pagesAsImages: the graphics of each page become one picture of the rendered page.
  bool ConvertToHtml(const char16_t* outputPath, int rangeCount, const PageRange* ranges, int onePerPage,
                     bool pagesAsImages);
  // The selected pages as pictures in folder: format 0 JPEG, 1 TIFF, 2 PNG, 3 BMP, 4 GIF; flags
  // by format (JPEG quality and options, TIFF compression); one multi-page TIFF file or a file per
  // page named after the document (report_0003.png), or fileName (not null) for every page.
  // pixelLimit above 0 lowers the resolution until a page fits. firstFile gets the first name.
  bool SavePagesAsImages(const char16_t* folder, std::u16string* firstFile, int format, int rangeCount,
                         const PageRange* ranges, int flags, bool multiPageTiff, const char16_t* fileName,
                         bool grey, int pixelLimit);
  // One page (0-based) as a PNG file of 300 dpi at most in folder for text recognition, its path
  // into *path; the document's resolution and smoothing stay as they were.
  bool SavePageForRecognition(int pageIndex, bool grey, const std::string& folder, std::string* path);
  // A font of the page reader's collection for text without one (recognised characters): the
  // installed face that best fits the request and can be embedded, embedded from its file once
  // for the document. Null when none fits.
  PDFFont* CreateSystemFont(const LogicalFont& request);
  // Runs text recognition on one page (0-based) and puts what it found, pictures and one run per
  // character, in place of the page's objects in GetRootDomain(). False when no recognition module
  // is found or it fails (the page's objects then stay).
  bool ImportOcrPage(int pageIndex);
  // The conversion with any writer, for the output type set last.
  bool ConvertWithWriter(MSWordWriter* writer, const char16_t* outputPath, int rangeCount, const PageRange* ranges);
  // Lays a domain of the page last read onto a writer.
  void WriteDomain(MSWordWriter* writer, PDFObjectDomain* domain, bool asTextBox, bool asFlowRegion,
                   const PDFRect* rect, bool inCell);
  static bool DecomposeMatrix(const ASFixedMatrix* m, int* angle, int* xScale, int* yScale, int* mirrored);

  // Page operations. Ranges are 1-based; outputs are written whole or not at all.
  bool CopyPage(PDDoc target, int afterIndex, PDDoc source, int pageIndex, bool keepPaths, bool keepImages,
                bool keepText, bool extra);
  // The elements of from that the switches keep become the content of to (extra: rotated text too).
  static void CopyPageContentByKind(PDPage from, PDPage to, bool keepPaths, bool keepImages, bool keepText, bool extra);
  // One byte per page, 1 when selected; empty when pageCount <= 0.
  static std::vector<uint8_t> BuildPageMask(int pageCount, int rangeCount, const PageRange* ranges);
  // Zero-based indices of the selected pages, ascending.
  static std::vector<int32_t> GetSelectedPageIndices(int pageCount, int rangeCount, const PageRange* ranges);
  PDDoc BuildDocumentFromPages(int rangeCount, const PageRange* ranges, bool invert);
  bool SaveSelectedPages(const char16_t* outputPath, int rangeCount, const PageRange* ranges, bool keep);
  bool ExtractPages(const char16_t* outputPath, int rangeCount, const PageRange* ranges);
  bool DeletePages(const char16_t* outputPath, int rangeCount, const PageRange* ranges);
  // The folder joined with the document's file name without its extension; the parts' names go on
  // from it.
  bool MakeSplitBaseName(const char16_t* folder, std::u16string* out);
  bool SplitToSinglePages(const char16_t* folder, int rangeCount, const PageRange* ranges, std::u16string* names);
  bool SplitOddPages(const char16_t* folder, std::u16string* names);
  bool SplitEvenPages(const char16_t* folder, std::u16string* names);
  bool SplitEveryNPages(const char16_t* folder, int pagesPerFile, std::u16string* names);
  bool InsertPages(const char16_t* outputPath, const char16_t* sourcePath, int rangeCount, const PageRange* ranges,
                   int afterPage);
  bool MergeFiles(const char16_t* outputPath, const MergeItem* items, int count);
  bool MergeFilesByInsertPages(const char16_t* outputPath, const MergeItem* items, int count);
  // Passwords are UTF-8, at most 255 bytes each.
  bool SaveWithSecurity(const char16_t* outputPath, const char* userPassword, const char* ownerPassword,
                        PdfEncryptionLevel level, bool allowPrint, bool allowModify, bool allowCopy,
                        bool allowAnnotate, bool allowFillForms, bool allowAssemble);
  // Saves doc to path and closes it, also when saving fails. keepExisting: an existing file is not
  // replaced (the save fails).
  bool SaveAndClose(PDDoc doc, const char16_t* path, int saveFlags, int saveFlags2, bool keepExisting = false);

 private:
  enum InfoIndex { kTitle, kAuthor, kSubject, kKeywords, kCreator, kProducer, kCreationDate, kModDate, kInfoCount };
  enum class MergeOutcome { Done, InsertFailed, Failed };
  class EngineContext;
  struct MergeSources;

  const char16_t* InfoText(InfoIndex i) const { return info_[i] ? info_[i]->c_str() : nullptr; }
  void SetInfo(InfoIndex i, const char16_t* text);
  PDDoc NewDocument();
  bool SaveDocument(PDDoc doc, const char16_t* path, int saveFlags, int saveFlags2, bool keepExisting);
  void Fail(const std::string& text);
  // False, with a text that says why, unless a document with pages is open.
  bool HasPagesToWorkOn();
  // The password procedure for request (open, or changing the security with the owner's rights).
  bool AskForPassword(PDDoc doc, int32_t request);
  // What a document made of some of this document's pages keeps of it: its document level and its
  // protection.
  bool KeepDocumentLevel(PDDoc out);
  bool KeepProtectionOf(PDDoc out, PDDoc source);
  // Whether this document's security may be changed; asks for its owner password when needed.
  bool MayChangeSecurity();
  void FailWithLibraryError(const char* what, ASErrorCode code, const std::string& detail);
  void FailToOpen(ASErrorCode error, const std::string& detail);
  // What to say of the document at path, open as doc, that has no pages: it lost them to damage, or
  // it has none.
  static std::string NoPagesText(PDDoc doc, const std::u16string& path);
  // The library's warnings about doc (repairs, damage skipped) into the log.
  static void LogLibraryWarnings(PDDoc doc);
  bool OpenMergeSource(const MergeItem& item, std::unique_ptr<PDFDocument>* out);
  // False, with a text that says why, when there is nothing to merge or the merge is stopped at once.
  bool MayStartMerge(const char16_t* outputPath, const MergeItem* items, int count);
  MergeOutcome MergeRuns(const char16_t* outputPath, const MergeItem* items, int count, MergeSources* sources);
  bool MergePageByPage(const char16_t* outputPath, const MergeItem* items, int count, MergeSources* sources);
  bool WriteSplitFiles(const std::vector<std::vector<int>>& files, const std::vector<std::u16string>& names,
                       std::u16string* list);

  // The engine's view of this document (it holds the statistics) and the page reader's state; the
  // reader goes before the document it reads is closed.
  std::unique_ptr<EngineContext> engine_;
  std::unique_ptr<PageReader> reader_;
  // The writers of the conversions, kept for the document's life.
  std::unique_ptr<RTFWriter> rtfWriter_;
  std::unique_ptr<DocWriter> docWriter_;
  std::unique_ptr<EpubWriter> epubWriter_;
  std::unique_ptr<ExcelWriter> excelWriter_;
  std::unique_ptr<MobiWriter> mobiWriter_;
  // The installed faces for text without fonts, listed at the first request; kept until closing.
  std::unique_ptr<SystemFontSet> systemFonts_;
  PageReader& Reader();
  bool RunConversion(PDFDocumentOutputType type, MSWordWriter* writer, const char16_t* outputPath, int rangeCount,
                     const PageRange* ranges);
  // Sets up the export of the selected pages (pages, properties, paths) and hands it to run.
  bool RunExport(PDFDocumentOutputType type, const char16_t* outputPath, int rangeCount, const PageRange* ranges,
                 const std::function<bool(const ExportRequest&, ExportOutcome*)>& run);
  void CopyOptionsToEngine();

  std::u16string path_;
  double pageZoom_ = 1.0;
  PDDoc doc_ = nullptr;
  int32_t pageCount_ = -1;
  std::array<std::optional<std::u16string>, kInfoCount> info_;
  int32_t imageResolution_ = 300;
  bool renderOption_ = true;
  std::u16string folder_;
  std::u16string fileTitle_;
  ProgressCallbackProc progressCallback_ = nullptr;
  void* progressUserData_ = nullptr;
  PasswordCallbackProc passwordCallback_ = nullptr;
  void* passwordUserData_ = nullptr;
  std::array<bool, 7> debugSwitches_{};
  // Reading options.
  bool useMediaBox_ = false;
  bool readImages_ = true;
  bool readPaths_ = true;
  bool readText_ = true;
  bool readShadings_ = true;
  bool mergeImageStrips_ = true;
  bool joinShapes_ = true;
  bool removeHiddenObjects_ = false;
  bool rotateVerticalText_ = true;
  int32_t layoutMode_ = 0;
  PDFDocumentOutputType outputType_ = PDFOUT_NONE;
  bool keepImageData_ = false;
  bool rasterizeDensePages_ = true;
  int32_t objectCounts_[9] = {};  // shapes/images before and after layout, run links, protected runs
  int32_t targetRect_[4] = {};
  bool targetRectOn_ = false;
  bool clipObjects_ = true;
  int32_t ocrMode_ = 0;
  int32_t exportFlags_ = 0;
  void* owner_ = nullptr;
  int32_t protectedRuns_ = 0;
  bool writerResult_ = true;
  int32_t scanCounters_[4] = {};
  int32_t domainCounter_ = 0;
  int busy_ = 0;
  std::string lastError_;
  ASErrorCode lastErrorCode_ = kASErrNone;
  std::u16string fileInTheWay_;
};

// The authorisation procedure handed to PDDocOpenEx; clientData is the PDFDocument.
bool DocumentAuthProc(PDDoc doc, void* clientData);

// The plain-function form of GetHelperModulePath handed to the font code; false without a document.
bool HelperModulePathProc(void* context, char16_t* path, PDFDocument* document, int kind);

// The angle of (x, y) in [0, 2 pi).
double VectorAngle(double x, double y);
