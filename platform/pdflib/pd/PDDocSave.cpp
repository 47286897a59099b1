// Saving and the Standard security handler.
#include "internal/PDDocInternal.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDFWriter.hh>
#include <qpdf/QUtil.hh>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

namespace {

// Reads errno, so it has to run before another call can change the value left by the failed one.
std::string ErrnoText(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

// Creates an unused file next to target; its name and an open stream come back.
FILE* CreateTemporaryBeside(const std::string& target, std::string* tempPath) {
  // Sets names apart within one process, also between threads; the process id in the name does so
  // between processes.
  static std::atomic<unsigned> counter{0};
  std::filesystem::path p(target);
  std::filesystem::path folder = p.parent_path();
  // A bare file name has no parent path. The file must be in the target's own folder because
  // rename cannot cross file systems.
  if (folder.empty()) folder = ".";
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = "." + p.filename().string() + "." + std::to_string(::getpid()) + "-" +
                       std::to_string(counter++) + "-" + std::to_string(random() % 100000) + ".tmp";
    std::string candidate = (folder / name).string();
    // O_EXCL makes the call fail when the name is taken, so an existing file is not opened or cut
    // short; the loop then tries another name. Mode 0666 is narrowed by the umask, which gives the
    // saved file ordinary permissions.
    int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      ASRaise(kASErrFileWrite, ErrnoText("cannot create a file in the folder of", target));
    }
    FILE* file = ::fdopen(fd, "wb");
    // No TemporaryFile exists yet whose destructor could clean up, so the descriptor and the file
    // are removed here.
    if (file == nullptr) {
      ::close(fd);
      ::unlink(candidate.c_str());
      ASRaise(kASErrNoMemory);
    }
    *tempPath = candidate;
    return file;
  }
  ASRaise(kASErrFileWrite, "no temporary name free beside " + target);
}

// Removes the temporary file unless it was moved into place.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& target) : file_(CreateTemporaryBeside(target, &path_)) {}
  // Also runs when saving fails halfway. A set file_ means Close was not reached, and a set path_
  // means MoveTo did not succeed.
  ~TemporaryFile() {
    if (file_ != nullptr) std::fclose(file_);
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  FILE* file() const { return file_; }
  // file_ is cleared first so that the destructor cannot close the stream a second time. ferror
  // reports writes that failed earlier, even when the last flush succeeds.
  void Close() {
    FILE* f = file_;
    file_ = nullptr;
    bool failed = std::fflush(f) != 0 || std::ferror(f) != 0;
    if (std::fclose(f) != 0 || failed) ASRaise(kASErrFileWrite, ErrnoText("cannot write", path_));
  }
  // A plain rename swaps the new file in as one step, so a reader of target finds either the old
  // file or the whole new one. On failure path_ stays set and the destructor removes the temporary
  // file.
  void MoveTo(const std::string& target, bool keepExisting) {
    if (keepExisting) {
      MoveWithoutReplacing(target);
    } else if (::rename(path_.c_str(), target.c_str()) != 0) {
      ASRaise(kASErrFileWrite, ErrnoText("cannot replace", target));
    }
    path_.clear();
  }

 private:
  // Fails when the target exists, also when it appeared after the check before writing.
  void MoveWithoutReplacing(const std::string& target) {
    // The kernel tests for the target and moves the file in one step, so no other process can
    // create the target in between.
    if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return;
    if (errno == EEXIST) ASRaise(kASErrFileExists, target);
    // These three codes can mean that the kernel or file system lacks the flag, so they lead on to
    // the hard link; other errors are final.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) ASRaise(kASErrFileWrite, ErrnoText("cannot create", target));
    // The file system cannot rename without replacing: a hard link can.
    if (::link(path_.c_str(), target.c_str()) == 0) {
      ::unlink(path_.c_str());
      return;
    }
    if (errno == EEXIST) ASRaise(kASErrFileExists, target);
    if (errno != EPERM && errno != ENOTSUP) ASRaise(kASErrFileWrite, ErrnoText("cannot create", target));
    // Neither: check, then rename.
    struct stat st;
    // lstat does not follow links, so a symbolic link that points nowhere also counts as an
    // existing target.
    if (::lstat(target.c_str(), &st) == 0) ASRaise(kASErrFileExists, target);
    if (::rename(path_.c_str(), target.c_str()) != 0) ASRaise(kASErrFileWrite, ErrnoText("cannot create", target));
  }

  // Must stay declared before file_: members are initialised in this order, and the initialiser of
  // file_ writes the name into path_.
  std::string path_;
  FILE* file_ = nullptr;
};

// Reads at most 255 bytes, so a field that is filled to the end without a terminator is not
// overrun. The result is in PDFDocEncoding, and text that does not fit it raises
// kPDErrBadPassword.
std::string EncodePassword(const char* utf8, bool present) {
  if (!present) return {};
  std::string text(utf8, strnlen(utf8, 255));
  std::string encoded;
  if (!QUtil::utf8_to_pdf_doc(text, encoded))
    ASRaise(kPDErrBadPassword, "The password contains characters that this encryption cannot represent.");
  return encoded;
}

}  // namespace

// Must run before writer.write(). Security set on the document comes first, then the parameters of
// an encrypted securitySource; with neither, the file is written without encryption, even if the
// document was read from an encrypted one.
void ApplySecurity(PDDocData& doc, QPDFWriter& writer) {
  const StdSecurityDataRec* s = doc.newSecurity.get();
  if (s == nullptr) {
    if (doc.securitySource && doc.securitySource->Q().isEncrypted()) {
      writer.copyEncryptionParameters(doc.securitySource->Q());
    } else {
      writer.setPreserveEncryption(false);
    }
    return;
  }
  const std::string user = EncodePassword(s->userPW, s->hasUserPW);
  const std::string owner = EncodePassword(s->ownerPW, s->hasOwnerPW);
  const int32_t p = s->perms;
  const bool print = p & pdPermPrint;
  // The high-quality flag counts only together with the print permission; alone it still gives no
  // printing.
  const qpdf_r3_print_e printLevel = !print ? qpdf_r3p_none : (p & pdPermHighPrint) ? qpdf_r3p_full : qpdf_r3p_low;
  // Accessibility is always granted: refusing it only hurts screen readers.
  const bool accessibility = true;
  // Revision 2 has just these four permissions. Assembly, form filling, accessibility and the
  // print level exist from revision 3 on.
  if (s->revision == 2) {
    writer.setR2EncryptionParametersInsecure(user.c_str(), owner.c_str(), print, p & pdPermEdit, p & pdPermCopy,
                                             p & pdPermEditNotes);
  } else if (s->revision == 3) {
    writer.setR3EncryptionParametersInsecure(user.c_str(), owner.c_str(), accessibility, p & pdPermCopy,
                                             p & pdPermDocAssembly, p & pdPermEditNotes, p & pdPermFillAndSign,
                                             p & pdPermEdit, printLevel);
  } else if (s->revision == 4) {
    writer.setR4EncryptionParametersInsecure(user.c_str(), owner.c_str(), accessibility, p & pdPermCopy,
                                             p & pdPermDocAssembly, p & pdPermEditNotes, p & pdPermFillAndSign,
                                             p & pdPermEdit, printLevel, s->encryptMetadata,
                                             s->encryptMethod == cryptMethodAESV2);
  } else {
    ASRaise(kPDErrUnsupported, "security handler revision " + std::to_string(s->revision));
  }
}

// ASAtomNull clears both sources of security, so the next save is unencrypted. "Standard" clears
// only the copied one; passwords and permissions arrive through PDDocSetNewSecurityData.
void PDDocSetNewCryptHandler(PDDoc doc, ASAtom handler) {
  PDFLGuard([&] {
    PDDocData& d = DocData(doc);
    d.securitySource.reset();
    if (handler == ASAtomNull) {
      d.newSecurity.reset();
    } else if (std::strcmp(ASAtomGetString(handler), "Standard") != 0) {
      ASRaise(kPDErrUnsupported, "security handler");
    }
  });
}

// The record belongs to the caller until it goes to PDDocReleaseSecurityData or
// PDDocSetNewSecurityData.
StdSecurityData PDDocNewSecurityData(PDDoc doc) {
  return PDFLGuard([&] {
    DocData(doc);
    return new StdSecurityDataRec();
  });
}

void PDDocReleaseSecurityData(StdSecurityData data) { delete data; }

// Holds on to the source's data, because its encryption parameters are read only when doc is
// saved. Copying from the document itself changes nothing, and an unencrypted source makes doc
// save unencrypted.
void PDDocCopySecurity(PDDoc doc, PDDoc source) {
  PDFLGuard([&] {
    PDDocData& d = DocData(doc);
    DocData(source);
    if (source->data.get() == &d) return;
    d.newSecurity.reset();
    d.securitySource = source->data->Q().isEncrypted() ? source->data : nullptr;
  });
}

// Takes ownership at once, also when the record is then refused, so the caller must not release it
// after this call.
void PDDocSetNewSecurityData(PDDoc doc, StdSecurityData data) {
  std::unique_ptr<StdSecurityDataRec> owned(data);
  PDFLGuard([&] {
    PDDocData& d = DocData(doc);
    if (!owned || owned->size != sizeof(StdSecurityDataRec)) ASRaise(kASErrBadParm, "security record");
    if (owned->revision < 2 || owned->revision > 4) ASRaise(kPDErrUnsupported, "security handler revision");
    // Refuse passwords that cannot be encoded now, before anything is written.
    EncodePassword(owned->userPW, owned->hasUserPW);
    EncodePassword(owned->ownerPW, owned->hasOwnerPW);
    d.newSecurity = std::move(owned);
    d.securitySource.reset();
  });
}

void PDDocSaveWithParams(PDDoc doc, PDDocSaveParams params) {
  PDFLGuard([&] {
    PDDocData& d = DocData(doc);
    QPDF& q = d.Q();
    if (params == nullptr || params->size != sizeof(PDDocSaveParamsRec) || params->newPath == nullptr)
      ASRaise(kASErrBadParm, "save parameters");
    const std::string& target = ASPathNameGetUTF8(params->newPath);

    FileIdentity existing;
    // A file the document was read from is refused as target whatever keepExisting says. The
    // keepExisting test here only saves the work of writing; MoveTo tests again at the end.
    if (GetFileIdentity(target, &existing)) {
      if (std::find(d.inputFiles.begin(), d.inputFiles.end(), existing) != d.inputFiles.end())
        ASRaise(kASErrSameFile, target);
      if (params->keepExisting) ASRaise(kASErrFileExists, target);
    }

    DropLinksToMissingPages(d);
    TemporaryFile temp(target);
    // The false leaves closing the stream to temp, whose Close checks for write errors.
    QPDFWriter writer(q, target.c_str(), temp.file(), false);
    ApplySecurity(d, writer);
    writer.write();
    // Has to come before MoveTo: buffered bytes reach the disk file here, and a full disk is
    // reported while the target is still untouched.
    temp.Close();
    d.CollectQpdfWarnings();
    temp.MoveTo(target, params->keepExisting);
  });
}

std::string PDDocSaveToMemory(PDDoc doc) {
  return PDFLGuard([&] {
    PDDocData& d = DocData(doc);
    DropLinksToMissingPages(d);
    QPDFWriter writer(d.Q());
    writer.setOutputMemory();
    // The bytes are unencrypted whatever security is set on the document, as ApplySecurity is not
    // called here.
    writer.setPreserveEncryption(false);
    writer.write();
    d.CollectQpdfWarnings();
    std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
    // The size is passed along because PDF data may contain zero bytes.
    return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
  });
}
