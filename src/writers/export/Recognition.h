#pragma once
// The hand-off of a conversion to an outside text-recognition module when the document looks
// like a scan: the two scanned-document tests, the module's format codes, finding the module,
// and running it into a file that replaces the output only when it is complete.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ConversionOptions.h"
#include "RecognitionModuleAbi.h"

class DocumentContext;

// What the layout counted over the converted pages.
struct ScanCounters {
  int32_t selectedPages = 0;
  int32_t emptyPages = 0;
  int32_t singleImagePages = 0;  // one picture covering most of the page and nothing else
  int32_t greySingleImagePages = 0;
  int32_t subDomains = 0;
};
ScanCounters ScanCountersOf(const DocumentContext& document);

// Every page blank or one picture (and not all blank); or a document of a Xerox WorkCentre in
// which the analysis found no structure.
bool LooksScanned(const ScanCounters& counters, const char16_t* creator);
// The same with grey pictures only.
bool LooksScannedFullPage(const ScanCounters& counters, const char16_t* creator);

int64_t RecognitionFormatCode(PDFDocumentOutputType type);

// A loaded module.
class RecognitionModule {
 public:
  virtual ~RecognitionModule() = default;
  virtual int32_t Recognise(VozivoRecognitionParameters* parameters) = 0;
  // What the last run of one page found (null and 0 when the module does not tell), kept until
  // Release.
  virtual const VozivoRecognisedPicture* Pictures(int64_t* count) {
    *count = 0;
    return nullptr;
  }
  virtual const uint8_t* Characters(int64_t* count) {
    *count = 0;
    return nullptr;
  }
  virtual void Release() {}
};

// The module of the helper-module path the document gives (kind 0), loaded once and kept; null
// when there is none or it does not load.
RecognitionModule* FindRecognitionModule(DocumentContext* document);

// What a recognition run needs besides the module.
struct RecognitionJob {
  DocumentContext* document = nullptr;
  RecognitionModule* module = nullptr;
  std::u16string outputPath;  // the file the module writes
  std::vector<int32_t> pageIndices;
  bool grey = false;
  std::u16string producer;
  const char16_t* documentPath = nullptr;
  const char16_t* author = nullptr;
  const char16_t* title = nullptr;
  bool rotatedPages = false;
  bool firstLayoutFlag = true;
  bool reportProgress = true;  // false: the module's reports go nowhere
  int64_t formatCode = -1;     // -1: from the output type
  int64_t flags = -1;          // -1: the conversion flags
  bool countOutcome = true;    // what the module reports goes into the document's statistics
  // Saves the page (a document page index) as a PNG file in folder; its path into *path.
  std::function<bool(int32_t pageIndex, bool grey, const std::string& folder, std::string* path)> savePageImage;
};

// Runs the module; true when it reports success. Page pictures go to a folder of the temporary
// folder that only this user can read, removed afterwards.
bool RunRecognition(const RecognitionJob& job);
