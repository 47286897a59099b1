#include "internal/PDDocInternal.h"

#include "TextEncoding.h"

#include <qpdf/BufferInputSource.hh>
#include <qpdf/ClosedFileInputSource.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QUtil.hh>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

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


constexpr int kMaxPageTreeDepth = 256;

// Entries of /Kids that are no dictionaries (numbers, strings, nulls, references to missing objects)
// or dictionaries of another type (the information dictionary, a font) are no pages: viewers skip
// them, and so do we, before qpdf's repair would take them as pages. A dictionary with kids is a node
// whatever its /Type says, as qpdf's repair takes it.
bool IsPageTreeNode(QPDFObjectHandle kid) {
  if (!kid.isDictionary()) return false;
  if (kid.getKey("/Kids").isArray()) return true;
  QPDFObjectHandle type = kid.getKey("/Type");
  if (type.isName()) return type.getName() == "/Page" || type.getName() == "/Pages";
  // Without a type: what only page tree nodes have.
  for (const char* key : {"/Parent", "/Contents", "/MediaBox", "/Resources"})
    if (kid.hasKey(key)) return true;
  return false;
}

// Leaves out the kids that are no nodes and the nodes met before (a loop back to an ancestor, a
// node hung twice), and sets every /Count to the pages below it. Returns that count.
int64_t MendPageTreeNode(QPDFObjectHandle node, std::set<QPDFObjGen>& visited, int depth) {
  QPDFObjectHandle kids = node.getKey("/Kids");
  if (!kids.isArray()) return 1;  // a page
  int64_t pages = 0;
  if (depth <= kMaxPageTreeDepth) {
    QPDFObjectHandle kept = QPDFObjectHandle::newArray();
    bool dropped = false;
    for (QPDFObjectHandle kid : kids.aitems()) {
      const bool isNode = kid.isDictionary() && kid.getKey("/Kids").isArray();
      if (!IsPageTreeNode(kid) || (isNode && kid.isIndirect() && !visited.insert(kid.getObjGen()).second)) {
        dropped = true;
        continue;
      }
      kept.appendItem(kid);
      pages += MendPageTreeNode(kid, visited, depth + 1);
    }
    if (dropped) node.replaceKey("/Kids", kept);
  }
  QPDFObjectHandle count = node.getKey("/Count");
  if (!count.isInteger() || count.getIntValue() != pages) node.replaceKey("/Count", QPDFObjectHandle::newInteger(pages));
  return pages;
}

void CheckPages(QPDF& q) {
  QPDFObjectHandle root = q.getRoot().getKey("/Pages");
  if (root.isDictionary() && root.getKey("/Kids").isArray()) {
    std::set<QPDFObjGen> visited;
    if (root.isIndirect()) visited.insert(root.getObjGen());
    MendPageTreeNode(root, visited, 0);
  }
  // Reading the page tree validates it; a document without one cannot be used.
  (void)q.getAllPages();
}

// Documents that keep their file open between reads, at most kFilesKeptOpen at once (the usual
// limit of open files is 1,024 a process).
constexpr int kFilesKeptOpen = 100;
std::atomic<int> g_filesKeptOpen{0};

// Reads the file of data into q. A document that may not keep its file open reads it through a
// source that opens the file for each read and closes it again; it is held open while the returned
// scope lives, so that opening and checking the pages do not open it again for every object.
struct ReadingScope {
  std::shared_ptr<ClosedFileInputSource> source;
  ReadingScope() = default;
  ReadingScope(ReadingScope&&) = default;
  ReadingScope& operator=(ReadingScope&&) = default;
  ~ReadingScope() {
    if (source) source->stayOpen(false);
  }
};

std::atomic<int64_t> g_fileReads{0};

// RC4 security of version 2 or 3 whose encryption dictionary leaves out /Length means a 40-bit key,
// which qpdf does not assume: it then refuses every password.
bool LacksKeyLength(QPDF& failed) noexcept {
  try {
    QPDFObjectHandle encrypt = failed.getTrailer().getKey("/Encrypt");
    if (!encrypt.isDictionary() || encrypt.getKey("/Length").isInteger()) return false;
    QPDFObjectHandle v = encrypt.getKey("/V");
    return v.isInteger() && (v.getIntValue() == 2 || v.getIntValue() == 3);
  } catch (...) {
    return false;
  }
}

// The file's bytes with an update appended that gives its encryption dictionary /Length 40. The
// original bytes stay as they are, so their offsets hold.
std::string WithKeyLength(const std::string& path, QPDF& failed) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) ASRaise(kASErrFileOpen, path);
  QPDFObjectHandle trailer = failed.getTrailer();
  QPDFObjectHandle encrypt = trailer.getKey("/Encrypt");
  QPDFObjectHandle fixed = encrypt.shallowCopy();
  fixed.replaceKey("/Length", QPDFObjectHandle::newInteger(40));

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
  return bytes + update;
}

void ProcessPatched(PDDocData& data, QPDF& q, const char* password) {
  auto* buffer = new Buffer(data.patchedBytes->size());
  std::memcpy(buffer->getBuffer(), data.patchedBytes->data(), data.patchedBytes->size());
  // The source owns the copy, which lives as long as q reads from it.
  q.processInputSource(std::make_shared<BufferInputSource>(data.path, buffer, true), password);
}

ReadingScope ProcessFile(PDDocData& data, std::unique_ptr<QPDF>& q, const char* password, bool repair) {
  g_fileReads.fetch_add(1);
  ReadingScope scope;
  if (data.patchedBytes) {
    ProcessPatched(data, *q, password);
    return scope;
  }
  try {
    if (data.fileSlot.Take()) {
      q->processFile(data.path.c_str(), password);
      return scope;
    }
    scope.source = std::make_shared<ClosedFileInputSource>(data.path.c_str());
    scope.source->stayOpen(true);
    q->processInputSource(scope.source, password);
    return scope;
  } catch (const QPDFExc& e) {
    if (e.getErrorCode() != qpdf_e_password || !LacksKeyLength(*q)) throw;
    data.patchedBytes = std::make_shared<const std::string>(WithKeyLength(data.path, *q));
  }
  scope = ReadingScope();
  q = NewQpdf(repair);
  ProcessPatched(data, *q, password);
  return scope;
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

bool OpenFileSlot::Take() {
  if (held_) return true;
  if (g_filesKeptOpen.fetch_add(1) < kFilesKeptOpen) return held_ = true;
  g_filesKeptOpen.fetch_sub(1);
  return false;
}

void OpenFileSlot::Release() {
  if (held_) g_filesKeptOpen.fetch_sub(1);
  held_ = false;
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
    try {
      // The empty user password first: a file with only an owner password opens without asking.
      ReadingScope reading = ProcessFile(*data, q, "", doRepair);
      CheckPages(*q);
      data->encryptionRevision = q->isEncrypted() ? EncryptionRevisionOf(*q) : 0;
      data->ownerAuthorized = HasOwnerRights(*q);
      data->SetQpdf(std::move(q));
      return new PDDocRec{data};
    } catch (const QPDFExc& e) {
      if (e.getErrorCode() != qpdf_e_password) throw;
      data->encryptionRevision = EncryptionRevisionOf(*q);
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
      ReadingScope reading;
      try {
        reading = ProcessFile(data, q, candidate.c_str(), true);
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
      CheckPages(*q);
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

const std::string& PDDocGetFilePath(PDDoc doc) { return PDFLGuard([&]() -> const std::string& { return DocData(doc).path; }); }

const std::string& PDDocGetOpenPassword(PDDoc doc) {
  return PDFLGuard([&]() -> const std::string& { return DocData(doc).openPassword; });
}
