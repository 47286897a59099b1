#include "internal/PDDocInternal.h"
#include "internal/PageTreeRepair.h"
#include "internal/PooledFileInputSource.h"
#include "internal/StructureScan.h"

#include "TextEncoding.h"

#include <qpdf/Buffer.hh>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QUtil.hh>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <stdexcept>
#include <string_view>

namespace {

std::unique_ptr<QPDF> NewQpdf(bool repair) {
  auto q = std::make_unique<QPDF>();
  q->setSuppressWarnings(true);
  q->setAttemptRecovery(repair);
  return q;
}

// The revision of the Standard handler of a file that refused the empty password; 0 when unknown.
int EncryptionRevisionOf(QPDF& q) noexcept {
  try {
    QPDFObjectHandle r = q.getTrailer().getKey("/Encrypt").getKey("/R");
    return r.isInteger() ? r.getIntValueAsInt() : 0;
  } catch (...) {
    return 0;
  }
}

std::atomic<int64_t> g_fileReads{0};

// RC4 security of version 2 or 3 whose encryption dictionary leaves out /Length. The key is then
// 40 bits by default, but writers leave the entry out of files with longer keys too, and qpdf
// assumes a length of its own: the key length is the one that opens the file.
bool LacksKeyLength(QPDF& q) noexcept {
  try {
    QPDFObjectHandle encrypt = q.getTrailer().getKey("/Encrypt");
    if (!encrypt.isDictionary() || encrypt.getKey("/Length").isInteger()) return false;
    QPDFObjectHandle v = encrypt.getKey("/V");
    return v.isInteger() && (v.getIntValue() == 2 || v.getIntValue() == 3);
  } catch (...) {
    return false;
  }
}

// The default first, the longest next, then the lengths between.
constexpr int kKeyLengths[] = {40, 128, 48, 56, 64, 72, 80, 88, 96, 104, 112, 120};

std::string ReadWholeFile(const std::string& path) {
  // A pipe read once already has nothing more to give: opening it again would wait for a writer.
  if (!IsRegularFile(path)) ASRaise(kASErrFileOpen, path);
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) ASRaise(kASErrFileOpen, path);
  return bytes;
}

// An update to append to bytes (the file q read) that gives its encryption dictionary /Length bits.
// The original bytes stay as they are, so their offsets hold.
std::string KeyLengthUpdate(const std::string& bytes, QPDF& q, int bits) {
  QPDFObjectHandle trailer = q.getTrailer();
  QPDFObjectHandle encrypt = trailer.getKey("/Encrypt");
  QPDFObjectHandle fixed = encrypt.shallowCopy();
  fixed.replaceKey("/Length", QPDFObjectHandle::newInteger(bits));

  long long previous = -1;
  const size_t start = bytes.rfind("startxref");
  if (start != std::string::npos) previous = std::atoll(bytes.c_str() + start + 9);
  QPDFObjectHandle newTrailer = QPDFObjectHandle::newDictionary();
  for (const std::string& key : {"/Root", "/Info", "/ID", "/Size"})
    if (trailer.hasKey(key)) newTrailer.replaceKey(key, trailer.getKey(key));
  if (previous >= 0) newTrailer.replaceKey("/Prev", QPDFObjectHandle::newInteger(previous));

  std::string update = "\n";
  std::string xref = "xref\n";
  if (encrypt.isIndirect()) {
    const QPDFObjGen og = encrypt.getObjGen();
    const size_t offset = bytes.size() + update.size();
    update += std::to_string(og.getObj()) + " " + std::to_string(og.getGen()) + " obj\n" + fixed.unparse() + "\nendobj\n";
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu %05d n \n", offset, og.getGen());
    xref += std::to_string(og.getObj()) + " 1\n" + entry;
    newTrailer.replaceKey("/Encrypt", encrypt);
    QPDFObjectHandle size = trailer.getKey("/Size");
    if (!size.isInteger() || size.getIntValue() <= og.getObj())
      newTrailer.replaceKey("/Size", QPDFObjectHandle::newInteger(og.getObj() + 1));
  } else {
    xref += "0 0\n";
    newTrailer.replaceKey("/Encrypt", fixed);
  }
  const size_t xrefOffset = bytes.size() + update.size();
  update += xref + "trailer\n" + newTrailer.unparse() + "\nstartxref\n" + std::to_string(xrefOffset) + "\n%%EOF\n";
  return update;
}

// Reads bytes into q: a copy of them that q keeps, or, for a q that is gone before them, the bytes
// themselves.
void ProcessBytes(QPDF& q, const std::string& name, const std::string& bytes, const char* password, bool copy) {
  Buffer* buffer;
  if (copy) {
    buffer = new Buffer(bytes.size());
    std::memcpy(buffer->getBuffer(), bytes.data(), bytes.size());
  } else {
    buffer = new Buffer(reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data())), bytes.size());
  }
  q.processInputSource(std::make_shared<BufferInputSource>(name, buffer, true), password);
}

void ProcessPatched(PDDocData& data, QPDF& q, const char* password) {
  ProcessBytes(q, data.path, *data.patchedBytes, password, true);
}

// Tries every key length with the password on the file's bytes; the first that opens becomes
// explicit in the bytes the document reads from then on. False when none opens.
bool FindKeyLength(PDDocData& data, QPDF& failed, const char* password, bool repair) {
  std::string bytes = ReadWholeFile(data.path);
  const size_t size = bytes.size();
  for (int bits : kKeyLengths) {
    bytes.resize(size);
    bytes += KeyLengthUpdate(bytes, failed, bits);
    auto trial = NewQpdf(repair);
    try {
      ProcessBytes(*trial, data.path, bytes, password, false);
    } catch (const QPDFExc& e) {
      if (e.getErrorCode() == qpdf_e_password) continue;
      throw;
    }
    data.patchedBytes = std::make_shared<const std::string>(std::move(bytes));
    return true;
  }
  return false;
}

void ProcessFile(PDDocData& data, std::unique_ptr<QPDF>& q, const char* password, bool repair) {
  g_fileReads.fetch_add(1);
  if (data.patchedBytes) {
    ProcessPatched(data, *q, password);
    return;
  }
  try {
    q->processInputSource(std::make_shared<PooledFileInputSource>(data.path), password);
    if (!LacksKeyLength(*q)) return;
    // Opened with the length qpdf assumed, which its key shows; saves copy the length written down.
    const int bits = static_cast<int>(q->getEncryptionKey().size()) * 8;
    if (bits < 40 || bits > 128) return;
    const std::string bytes = ReadWholeFile(data.path);
    data.patchedBytes = std::make_shared<const std::string>(bytes + KeyLengthUpdate(bytes, *q, bits));
  } catch (const QPDFExc& e) {
    if (e.getErrorCode() != qpdf_e_password || !LacksKeyLength(*q) || !FindKeyLength(data, *q, password, repair))
      throw;
  }
  q = NewQpdf(repair);
  ProcessPatched(data, *q, password);
}

// Whether the file lists an object: its cross-reference table, read once more without repair when
// first asked (qpdf's repair forgets the objects it could not read), or the objects qpdf's repair
// found; or one whose number falls among theirs, whose header repair did not find for damage.
class FileListing {
 public:
  FileListing(PDDocData& data, QPDF& q, const char* password) : data_(data), q_(q), password_(password) {}
  bool operator()(QPDFObjGen og) {
    Read();
    return listed_.count(og) != 0 || (og.getObj() > 0 && !listed_.empty() && og.getObj() < listed_.rbegin()->getObj());
  }

  // Reads the file's table, once.
  void Read() {
    if (!read_) {
      read_ = true;
      try {
        for (const auto& entry : q_.getXRefTable()) listed_.insert(entry.first);
      } catch (...) {
      }
      try {
        g_fileReads.fetch_add(1);
        auto q = NewQpdf(false);
        if (data_.patchedBytes)
          ProcessBytes(*q, data_.path, *data_.patchedBytes, password_, false);
        else if (IsRegularFile(data_.path))
          q->processFile(data_.path.c_str(), password_);
        else
          throw std::runtime_error("a pipe is read once");
        for (const auto& [og, entry] : q->getXRefTable()) {
          listed_.insert(og);
          if (entry.getType() == 1) data_.listedOffsets[og] = entry.getOffset();
        }
      } catch (...) {
        // A table that needs repair lists nothing for certain.
      }
    }
  }

 private:
  PDDocData& data_;
  QPDF& q_;
  const char* password_;
  bool read_ = false;
  std::set<QPDFObjGen> listed_;
};

// Mends the page tree of q (the file of data, opened with password) and reads it, which validates
// it; a document without one cannot be used.
void CheckPages(QPDF& q, PDDocData& data, const char* password) {
  data.xrefOf = nullptr;  // q may stand where a document read before stood
  data.listedOffsets.clear();
  FileListing listing(data, q, password);
  const PageTreeMending mending = MendPageTree(
      q, std::ref(listing), [&](QPDFObjGen og) { return data.SalvageObject(q, og); },
      [&] {
        listing.Read();  // where the file's table puts them
        return data.ObjectsWithText(q);
      });
  data.fileText.reset();  // a file held whole for the mending is not kept while the document is open
  data.pageTreeDamaged = mending.damaged;
  const std::vector<QPDFObjectHandle>& pages = q.getAllPages();
  if (!mending.damaged) return;
  for (const auto* told : {&mending.blank, &mending.partly, &mending.nodes})
    for (QPDFObjGen og : *told) data.Told(og);
  // What was lost, page by page, in plain words.
  std::map<QPDFObjGen, size_t> numbers;
  for (size_t i = 0; i < pages.size(); ++i) numbers.emplace(pages[i].getObjGen(), i + 1);
  auto tell = [&](const std::vector<QPDFObjGen>& which, const char* what) {
    for (QPDFObjGen og : which)
      if (auto it = numbers.find(og); it != numbers.end()) data.AddWarning("page " + std::to_string(it->second) + what);
  };
  tell(mending.blank, " could not be read: it is left blank");
  tell(mending.partly, " is damaged: what could be read of it is kept");
  tell(mending.found, " had been lost from the list of pages by damage: it was found again");
  if (mending.leftOut > 0)
    data.AddWarning("the list of pages is damaged: " + std::to_string(mending.leftOut) +
                    (mending.leftOut == 1 ? " entry that is no page was" : " entries that are no pages were") +
                    " left out");
}

// What readers do when repair cannot find the document in a file: its structure rebuilt from the
// objects a scan of the file finds (see StructureUpdates), tried in turn until one gives pages. The
// trailers the file has are blanked in the copy read, so that repair takes the new one.
bool ReadScannedStructure(PDDocData& data, std::unique_ptr<QPDF>& q) noexcept {
  try {
    // A file too large (or gone: its size reads as the largest) is not scanned.
    std::error_code error;
    if (!data.patchedBytes && std::filesystem::file_size(data.path, error) > kMaxScannedFileBytes) return false;
    std::string bytes = data.patchedBytes ? *data.patchedBytes : ReadWholeFile(data.path);
    for (size_t at = bytes.find("trailer"); at != std::string::npos; at = bytes.find("trailer", at + 7))
      bytes.replace(at, 7, 7, ' ');
    const std::shared_ptr<const std::string> before = data.patchedBytes;
    for (const std::string& update : StructureUpdates(bytes)) {
      data.patchedBytes = std::make_shared<const std::string>(bytes + update);
      auto trial = NewQpdf(true);
      try {
        ProcessFile(data, trial, "", true);
        CheckPages(*trial, data, "");
        if (trial->getAllPages().empty()) continue;
      } catch (...) {
        continue;
      }
      // What repair met in the file is said by the line below.
      (void)trial->getWarnings();
      q = std::move(trial);
      data.pageTreeDamaged = true;
      data.AddWarning("the file is damaged: where its pages are could not be read, and they were found by reading "
                      "the whole file");
      return true;
    }
    data.patchedBytes = before;
  } catch (...) {
  }
  return false;
}

// Raises the error being handled, for a file that could not be read as PDF: as empty, as no PDF
// (without a PDF header where readers look for it) or as it was (damaged beyond repair).
[[noreturn]] void RaiseUnreadable(const std::string& file) {
  PDFLException error = pdfl_detail::TranslateCurrentException();
  if (error.code() == kPDErrBadFile) {
    std::ifstream in(file, std::ios::binary);
    char head[1024];
    in.read(head, sizeof head);
    const std::string_view start(head, static_cast<size_t>(in.gcount()));
    if (start.empty() && in.eof()) ASRaise(kPDErrEmptyFile, file);
    if (start.find("%PDF-") == std::string_view::npos) ASRaise(kPDErrNotPDF, file);
  }
  throw error;
}

// Whether a document that opened without a password gives the owner's rights.
bool HasOwnerRights(QPDF& q) { return !q.isEncrypted() || q.ownerPasswordMatched(); }

}  // namespace

std::vector<std::string> PasswordCandidates(const std::u16string& password, int revision) {
  const std::string utf8 = win::Utf16ToUtf8(password);
  std::string pdfDoc;
  const bool encodable = QUtil::utf8_to_pdf_doc(utf8, pdfDoc);
  std::vector<std::string> candidates;
  auto add = [&](const std::string& s) {
    if (std::find(candidates.begin(), candidates.end(), s) == candidates.end()) candidates.push_back(s);
  };
  if (revision >= 5) {
    add(utf8);
    if (encodable) add(pdfDoc);
  } else {
    if (encodable) add(pdfDoc);
    add(utf8);
  }
  for (const std::string& s : QUtil::possible_repaired_encodings(utf8)) add(s);
  return candidates;
}

int64_t PDDocFileReadCount() { return g_fileReads.load(); }

int64_t PDDocFileOpenCount() { return PooledFileInputSource::OpenCount(); }

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool GetFileIdentity(const std::string& path, FileIdentity* id) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  id->device = st.st_dev;
  id->inode = st.st_ino;
  return true;
}

QPDFAcroFormDocumentHelper& PDDocData::AcroForm() {
  if (!acroForm) acroForm = std::make_unique<QPDFAcroFormDocumentHelper>(Q());
  return *acroForm;
}

QPDFOutlineDocumentHelper& PDDocData::Outlines() {
  if (!outlines) outlines = std::make_unique<QPDFOutlineDocumentHelper>(Q());
  return *outlines;
}

void PDDocData::AddSource(const std::shared_ptr<PDDocData>& source) {
  if (source.get() == this) return;
  if (std::find(sources.begin(), sources.end(), source) == sources.end()) sources.push_back(source);
  for (const FileIdentity& id : source->inputFiles)
    if (std::find(inputFiles.begin(), inputFiles.end(), id) == inputFiles.end()) inputFiles.push_back(id);
}

PDDocData& DocData(PDDoc doc) {
  if (doc == nullptr || !doc->data) ASRaise(kASErrBadParm, "null document");
  return *doc->data;
}

PDDoc PDDocOpenEx(ASPathName path, ASFileSys, PDAuthProc authProc, void* clientData, bool doRepair) {
  return PDFLGuard([&]() -> PDDoc {
    const std::string& file = ASPathNameGetUTF8(path);
    auto data = std::make_shared<PDDocData>();
    data->path = file;
    FileIdentity id;
    if (!GetFileIdentity(file, &id)) ASRaise(kASErrFileOpen, file);
    data->inputFiles.push_back(id);

    auto q = NewQpdf(doRepair);
    auto opened = [&] {
      data->encryptionRevision = q->isEncrypted() ? EncryptionRevisionOf(*q) : 0;
      data->ownerAuthorized = HasOwnerRights(*q);
      data->SetQpdf(std::move(q));
      return new PDDocRec{data};
    };
    try {
      // The empty user password first: a file with only an owner password opens without asking.
      ProcessFile(*data, q, "", doRepair);
      CheckPages(*q, *data, "");
      return opened();
    } catch (const QPDFExc& e) {
      if (e.getErrorCode() != qpdf_e_password) {
        if (!doRepair || !ReadScannedStructure(*data, q)) RaiseUnreadable(file);
        return opened();
      }
      data->encryptionRevision = EncryptionRevisionOf(*q);
    } catch (...) {
      if (!doRepair || !ReadScannedStructure(*data, q)) RaiseUnreadable(file);
      return opened();
    }

    // Locked: the authorisation procedure unlocks it through PDDocPermRequest.
    auto doc = std::make_unique<PDDocRec>(PDDocRec{data});
    if (authProc == nullptr || !authProc(doc.get(), clientData) || !data->qpdf) ASRaise(kPDErrNeedPassword);
    return doc.release();
  });
}

PDPermReqStatus PDDocPermRequest(PDDoc doc, int32_t object, int32_t operation, const void* authData) {
  return PDFLGuard([&]() -> PDPermReqStatus {
    PDDocData& data = DocData(doc);
    if (object != PDPermReqObjDoc || (operation != PDPermReqOprOpen && operation != PDPermReqOprSecure))
      ASRaise(kASErrBadParm, "unsupported request");
    const bool secure = operation == PDPermReqOprSecure;
    if (secure && !data.qpdf) ASRaise(kPDErrNeedPassword);
    if (secure ? data.ownerAuthorized : data.qpdf != nullptr) return PDPermReqGranted;
    const char16_t* text = static_cast<const char16_t*>(authData);
    if (text == nullptr && secure) return PDPermReqDenied;
    const std::u16string password = text ? std::u16string(text) : std::u16string();
    for (const std::string& candidate : PasswordCandidates(password, data.encryptionRevision)) {
      auto q = NewQpdf(true);
      try {
        ProcessFile(data, q, candidate.c_str(), true);
      } catch (const QPDFExc& e) {
        if (e.getErrorCode() == qpdf_e_password) continue;
        throw;
      }
      if (secure) {
        // The document stays as it was opened; only the owner's rights are granted.
        if (!q->ownerPasswordMatched()) continue;
        data.ownerAuthorized = true;
        return PDPermReqGranted;
      }
      CheckPages(*q, data, candidate.c_str());
      // Whoever knows the password that opens it may change its security.
      data.ownerAuthorized = true;
      data.SetQpdf(std::move(q));
      data.openPassword = candidate;
      return PDPermReqGranted;
    }
    return PDPermReqDenied;
  });
}

PDDoc PDDocCreate() {
  return PDFLGuard([] {
    auto data = std::make_shared<PDDocData>();
    auto q = NewQpdf(true);
    q->emptyPDF();
    data->SetQpdf(std::move(q));
    return new PDDocRec{data};
  });
}

PDDoc PDDocOpenFromMemory(const std::string& bytes) {
  return PDFLGuard([&] {
    auto data = std::make_shared<PDDocData>();
    auto q = NewQpdf(true);
    ProcessBytes(*q, "memory", bytes, "", true);
    if (q->isEncrypted()) ASRaise(kPDErrNeedPassword);
    (void)q->getAllPages();
    data->SetQpdf(std::move(q));
    return new PDDocRec{data};
  });
}

void PDDocClose(PDDoc doc) { delete doc; }

int32_t PDDocGetNumPages(PDDoc doc) {
  return PDFLGuard([&] { return static_cast<int32_t>(DocData(doc).Q().getAllPages().size()); });
}

int32_t PDDocGetInfo(PDDoc doc, const char* key, char* buffer, int32_t bufferSize) {
  return PDFLGuard([&]() -> int32_t {
    if (key == nullptr) ASRaise(kASErrBadParm, "null key");
    QPDFObjectHandle info = DocData(doc).Q().getTrailer().getKey("/Info");
    if (!info.isDictionary()) return 0;
    QPDFObjectHandle value = info.getKey(std::string("/") + key);
    if (!value.isString()) return 0;
    const std::string bytes = value.getStringValue();
    if (buffer != nullptr && bufferSize > 0) {
      size_t n = std::min(bytes.size(), static_cast<size_t>(bufferSize - 1));
      std::memcpy(buffer, bytes.data(), n);
      buffer[n] = '\0';
    }
    return static_cast<int32_t>(std::min<size_t>(bytes.size(), INT32_MAX));
  });
}

CosDoc PDDocGetCosDoc(PDDoc doc) {
  return PDFLGuard([&]() -> CosDoc { return &DocData(doc); });
}

std::vector<std::string> PDDocTakeWarnings(PDDoc doc) {
  return PDFLGuard([&] { return DocData(doc).TakeWarnings(); });
}

int64_t PDDocGetWarningCount(PDDoc doc) {
  return PDFLGuard([&] {
    PDDocData& d = DocData(doc);
    d.CollectQpdfWarnings();
    return d.WarningCount();
  });
}

bool PDDocPageTreeWasDamaged(PDDoc doc) {
  return PDFLGuard([&] { return DocData(doc).pageTreeDamaged; });
}

const std::string& PDDocGetFilePath(PDDoc doc) { return PDFLGuard([&]() -> const std::string& { return DocData(doc).path; }); }

const std::string& PDDocGetOpenPassword(PDDoc doc) {
  return PDFLGuard([&]() -> const std::string& { return DocData(doc).openPassword; });
}
