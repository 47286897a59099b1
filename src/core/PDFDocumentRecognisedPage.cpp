// A page read back from the text-recognition module: its pictures and characters in place of the
// page's objects.
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "AppVersion.h"
#include "PDFDocument.h"
#include "PDFDocumentEngine.h"
#include "PDFFont.h"
#include "PDFImage.h"
#include "PDFImageList.h"
#include "PDFObjectDomain.h"
#include "PDFTextRun.h"
#include "RecognisedText.h"
#include "Recognition.h"
#include "RecognitionStatistics.h"
#include "SystemFonts.h"
#include "TextEncoding.h"

namespace {

// There are 1440 twips to the inch, so 8.5 inches gives 12240. The clamp keeps huge values inside
// the range of int32_t, where the cast is defined.
int32_t Twips(double inches) { return static_cast<int32_t>(std::clamp(inches * 1440.0, -1e9, 1e9)); }

// The pixel size a PNG's header gives; false for anything else.
bool PngSize(const uint8_t* png, int64_t size, int32_t* width, int32_t* height) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  // 24 bytes cover the signature (8), the first chunk's length and type (4 + 4), then width and
  // height (4 + 4). Anything shorter would be read past its end below.
  if (png == nullptr || size < 24 || std::memcmp(png, kSignature, 8) != 0) return false;
  // PNG stores numbers with the high byte first. The first byte is widened to 64 bits before the
  // shift, so a value of 0x80 or more gives a large positive number, which the range test then
  // rejects.
  auto be32 = [](const uint8_t* p) { return int64_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; };
  const int64_t w = be32(png + 16), h = be32(png + 20);
  if (w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX) return false;
  *width = int32_t(w);
  *height = int32_t(h);
  return true;
}

}  // namespace

// Runs recognition on one page, then rebuilds the page's object tree from the module's pictures
// and characters. Every failure return comes before the reader's caches are cleared.
bool PDFDocument::ImportOcrPage(int pageIndex) {
  if (doc_ == nullptr || pageIndex < 0 || pageIndex >= pageCount_) return false;
  DocumentContext* context = GetEngineContext();
  RecognitionModule* module = FindRecognitionModule(context);
  if (module == nullptr) return false;

  // The module's own output is not wanted: it goes to a folder only this user can enter.
  const char* base = std::getenv("TMPDIR");
  // mkdtemp overwrites the six X characters in place, so the path must be a writable string, and
  // later paths are built from it only after the call.
  std::string folder = std::string(base != nullptr && base[0] != 0 ? base : "/tmp") + "/vozivo-page-XXXXXX";
  if (::mkdtemp(folder.data()) == nullptr) return false;
  RecognitionJob job;
  job.document = context;
  job.module = module;
  job.outputPath = win::Utf8ToUtf16(folder + "/IntermediateOCR.doc");
  job.pageIndices = {pageIndex};
  job.reportProgress = false;
  job.formatCode = outputType_ == PDFOUT_RTF ? 2 : 0;
  job.flags = 0;
  job.producer = win::Utf8ToUtf16(std::string(kProductName) + " " + kProductVersion);
  job.documentPath = path_.c_str();
  job.author = GetAuthor();
  job.title = GetTitle();
  job.rotatedPages = rotateVerticalText_;
  job.countOutcome = false;  // one page read back is no conversion of the document
  job.savePageImage = [this](int32_t index, bool grey, const std::string& where, std::string* path) {
    return SavePageForRecognition(index, grey, where, path);
  };
  const bool ok = RunRecognition(job);
  // The folder is removed before the result is looked at, so it goes on success and failure alike.
  // The error code overload keeps a failed removal from throwing or spoiling the import.
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  if (!ok) {
    module->Release();
    return false;
  }

  PageReader& reader = Reader();
  // Everything read of the page goes, its fonts with the reader's caches of them.
  reader.ClearPageCaches();
  PDFObjectDomain& root = reader.RootDomain();

  // Pictures and characters are read from the module's own memory, so Release() has to wait until
  // both loops are done.
  int64_t pictureCount = 0;
  const VozivoRecognisedPicture* pictures = module->Pictures(&pictureCount);
  for (int64_t i = 0; pictures != nullptr && i < pictureCount; ++i) {
    const VozivoRecognisedPicture& p = pictures[i];
    int32_t width = 0, height = 0;
    // The size limit matters because NewImageData is given a 32-bit length. A picture that fails
    // here is skipped and the rest still go in.
    if (!PngSize(p.png, p.size, &width, &height) || p.size > INT32_MAX) continue;
    auto* bytes = static_cast<unsigned char*>(std::malloc(size_t(p.size)));
    if (bytes == nullptr) continue;
    std::memcpy(bytes, p.png, size_t(p.size));
    PDF_IMAGE_DATA* data = reader.Images().NewImageData(bytes, int32_t(p.size), width, height, -1, false);
    if (data == nullptr) continue;
    auto* image = new (std::nothrow) PDFImage();
    if (image == nullptr) continue;
    image->SetImageData(data);
    // The corners run round the rectangle from (x0, y1), and UpdateBounds must follow because it
    // works from the finished quad.
    PDFPoint* q = image->Quad();
    q[0] = {Twips(p.x0), Twips(p.y1)};
    q[1] = {Twips(p.x1), Twips(p.y1)};
    q[2] = {Twips(p.x1), Twips(p.y0)};
    q[3] = {Twips(p.x0), Twips(p.y0)};
    image->UpdateBounds();
    root.AddChild(image);
  }

  int64_t characterCount = 0;
  const uint8_t* records = module->Characters(&characterCount);
  std::vector<RecognisedCharacter> characters;
  // Records lie back to back at a fixed size, so record i starts at i times that size. Those that
  // can't be read are left out, and later indexes count the kept characters only.
  for (int64_t i = 0; records != nullptr && i < characterCount; ++i) {
    RecognisedCharacter c;
    if (ReadRecognisedCharacter(records + i * kRecognisedCharacterRecordSize, kRecognisedCharacterRecordSize, &c))
      characters.push_back(c);
  }
  // Works on the complete list, and before the loop below, since measuring a character is also
  // given the whole list and must see the adjusted values.
  SnapRecognisedCharacters(characters);
  LogicalFont previous;
  PDFFont* font = nullptr;
  for (size_t i = 0; i < characters.size(); ++i) {
    const RecognisedCharacter& c = characters[i];
    const LogicalFont wanted = RecognisedCharacterFont(c);
    // Neighbouring characters mostly share a font, so a new lookup is made only when the request
    // changes or the last one found nothing.
    if (font == nullptr || wanted != previous) {
      font = CreateSystemFont(wanted);
      previous = wanted;
    }
    if (font == nullptr) {  // no installed font will do: the character is dropped
      context->Count(kStatRecognitionCharactersWithoutFont);
      continue;
    }
    // Starts at the recognised right edge, which stands unless measuring replaces it.
    double measuredRight = c.right;
    const RecognisedCharacter working = MeasureRecognisedCharacter(*font, characters, i, &measuredRight);
    PDFTextRun* run = CreateOcrTextRun(font, c, working, measuredRight);
    if (run == nullptr) continue;
    // The order number is the index in the kept list, so dropped characters leave gaps but the
    // sequence still rises.
    run->SetOrderNumber(int32_t(i));
    root.AddChild(run);
  }
  // Runs once, after the last child has been added.
  root.PrepareChildren(nullptr);
  module->Release();
  return true;
}
