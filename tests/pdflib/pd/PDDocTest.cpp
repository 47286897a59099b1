#include "PDDoc.h"

#include "../../support/PdfFixtures.h"

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFOutlineDocumentHelper.hh>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <future>
#include <thread>

using namespace fixtures;

namespace {

struct AuthScript {
  std::vector<std::u16string> passwords;  // tried in order
  int calls = 0;
};

bool ScriptedAuth(PDDoc doc, void* data) {
  auto* script = static_cast<AuthScript*>(data);
  for (const std::u16string& pw : script->passwords) {
    ++script->calls;
    if (PDDocPermRequest(doc, PDPermReqObjDoc, PDPermReqOprOpen, pw.c_str()) == PDPermReqGranted) return true;
  }
  return false;
}

PDDoc Open(const std::string& path, AuthScript* script = nullptr, ASErrorCode* error = nullptr) {
  PDDoc doc = nullptr;
  ASErrorCode code = PDFLTry([&] {
    std::u16string wide(path.begin(), path.end());
    ASPathNameHolder p(wide.c_str());
    doc = PDDocOpenEx(p.get(), ASGetDefaultFileSys(), ScriptedAuth, script, true);
  });
  if (error) *error = code;
  return doc;
}

void Save(PDDoc doc, const std::string& path, bool keepExisting = false) {
  std::u16string wide(path.begin(), path.end());
  ASPathNameHolder p(wide.c_str());
  PDDocSaveParamsRec params;
  params.saveFlags = PDSaveFull | PDSaveCollectGarbage;
  params.newPath = p.get();
  params.keepExisting = keepExisting;
  PDDocSaveWithParams(doc, &params);
}

}  // namespace

// A file read through a named pipe gives its bytes once: a damaged one is not read again (which would
// wait for a writer that never comes), whether it opens or is refused.
TEST(PDDocOpen, APipeIsReadOnce) {
  TempFolder dir;
  PdfOptions options;
  options.pages = 3;
  WritePdf(dir / "plain.pdf", options);
  const std::string whole = ReadBytes(dir / "plain.pdf");
  // The reader may stop before the writer is done; the writer is told so by its write failing.
  auto* previous = std::signal(SIGPIPE, SIG_IGN);
  for (const std::string& bytes : {whole, whole.substr(0, whole.size() / 2)}) {
    const std::string pipe = dir / "input.pdf";
    std::filesystem::remove(pipe);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::thread writer([&] { WriteBytes(pipe, bytes); });
    auto opened = std::async(std::launch::async, [&] {
      PDDoc doc = Open(pipe);
      if (doc) PDDocClose(doc);
    });
    const bool ended = opened.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    EXPECT_TRUE(ended) << "the open waits for the pipe again";
    if (!ended) {
      // Let a reader waiting for a writer see the end of the pipe.
      const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
    }
    opened.wait();
    writer.join();
  }
  std::signal(SIGPIPE, previous);
}

// A file without its table and trailer is read by a scan of its objects; a damaged object number
// far beyond what a PDF may use is not taken for an object (it would size the table rebuilt), and
// the highest one a PDF may use costs the table rebuilt no entry for each number below it.
TEST(PDDocOpen, AScanPassesOverAnObjectNumberNoPdfMayUse) {
  TempFolder dir;
  for (const char* number : {"9999999999", "8388607"}) {
    SCOPED_TRACE(number);
    const std::string path = dir / "scanned.pdf";
    WriteBytes(path, std::string("%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
                                 "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
                                 "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>\nendobj\n") +
                         number + " 0 obj\n<< >>\nendobj\n");
    auto opened = std::async(std::launch::async, [&] {
      PDDoc doc = Open(path);
      const int pages = doc ? PDDocGetNumPages(doc) : -1;
      if (doc) PDDocClose(doc);
      return pages;
    });
    ASSERT_EQ(opened.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "the scan runs on";
    EXPECT_EQ(opened.get(), 1);
  }
}

TEST(PDDocOpen, PlainEncryptedAndBrokenFiles) {
  TempFolder dir;
  PdfOptions plain;
  plain.pages = 4;
  WritePdf(dir / "plain.pdf", plain);
  PdfOptions ownerOnly;
  ownerOnly.revision = 3;
  ownerOnly.ownerPassword = "boss";
  WritePdf(dir / "owner.pdf", ownerOnly);
  PdfOptions user = ownerOnly;
  user.revision = 4;
  user.userPassword = "caf\xe9";  // PDFDocEncoding bytes, typed as "café"
  WritePdf(dir / "user.pdf", user);
  PdfOptions aes256 = ownerOnly;
  aes256.revision = 6;
  aes256.userPassword = "caf\xc3\xa9";  // UTF-8 for AES-256
  WritePdf(dir / "aes256.pdf", aes256);
  WriteBytes(dir / "text.pdf", "this is not a PDF file at all\n");
  std::string bytes = ReadBytes(dir / "plain.pdf");
  WriteBytes(dir / "truncated.pdf", bytes.substr(0, 200));
  WriteBytes(dir / "empty.pdf", "");

  AuthScript none;
  PDDoc doc = Open(dir / "plain.pdf", &none);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(PDDocGetNumPages(doc), 4);
  EXPECT_EQ(PDDocGetOpenPassword(doc), "");
  EXPECT_EQ(PDDocGetFilePath(doc), dir / "plain.pdf");
  PDDocClose(doc);

  // Only an owner password: opens without asking.
  doc = Open(dir / "owner.pdf", &none);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(none.calls, 0);
  PDDocClose(doc);

  for (const char* name : {"user.pdf", "aes256.pdf"}) {
    SCOPED_TRACE(name);
    AuthScript wrong{{u"wrong", u"cafe"}};
    ASErrorCode error;
    EXPECT_EQ(Open(dir / name, &wrong, &error), nullptr);
    EXPECT_EQ(error, kPDErrNeedPassword);
    EXPECT_EQ(wrong.calls, 2);
    AuthScript right{{u"wrong", u"café"}};
    doc = Open(dir / name, &right);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(right.calls, 2);
    EXPECT_EQ(PDDocGetNumPages(doc), 3);
    PDDocClose(doc);
  }
  // The owner password opens the file as well.
  AuthScript owner{{u"boss"}};
  doc = Open(dir / "user.pdf", &owner);
  ASSERT_NE(doc, nullptr);
  PDDocClose(doc);

  struct Case {
    const char* name;
    ASErrorCode expected;
  } broken[] = {{"text.pdf", kPDErrNotPDF}, {"truncated.pdf", kPDErrBadFile}, {"empty.pdf", kPDErrEmptyFile},
                {"missing.pdf", kASErrFileOpen}};
  for (const Case& c : broken) {
    SCOPED_TRACE(c.name);
    ASErrorCode error;
    EXPECT_EQ(Open(dir / c.name, &none, &error), nullptr);
    EXPECT_EQ(error, c.expected);
  }
}

TEST(PDDocInfo, RawBytesAndLengthQuery) {
  TempFolder dir;
  PdfOptions o;
  o.title = std::string("\xfe\xff\x00T\x00i", 6);
  o.author = "Ann";
  WritePdf(dir / "info.pdf", o);
  PDDoc doc = Open(dir / "info.pdf");
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(PDDocGetInfo(doc, "Title", nullptr, 0), 6);
  char buffer[16];
  EXPECT_EQ(PDDocGetInfo(doc, "Title", buffer, 7), 6);
  EXPECT_EQ(std::string(buffer, 6), o.title);
  EXPECT_EQ(PDDocGetInfo(doc, "Author", buffer, 3), 3);
  EXPECT_STREQ(buffer, "An");  // cut to the buffer, terminated
  EXPECT_EQ(PDDocGetInfo(doc, "Subject", nullptr, 0), 0);
  PDDocClose(doc);
  PDDoc empty = PDDocCreate();
  EXPECT_EQ(PDDocGetInfo(empty, "Title", nullptr, 0), 0);
  EXPECT_EQ(PDDocGetNumPages(empty), 0);
  PDDocClose(empty);
}

TEST(PDPageGeometry, InheritedBoxesCropAndRotation) {
  TempFolder dir;
  PdfOptions o;
  o.inheritedMediaBox = true;
  o.cropSecondPage = true;
  o.rotateThirdPage = true;
  WritePdf(dir / "geo.pdf", o);
  PDDoc doc = Open(dir / "geo.pdf");
  ASSERT_NE(doc, nullptr);
  ASFixedRect box;
  PDPage first = PDDocAcquirePage(doc, 0);
  PDPageGetCropBox(first, &box);
  EXPECT_EQ(box.right, Int16ToFixed(300));
  EXPECT_EQ(box.top, Int16ToFixed(400));
  EXPECT_EQ(PDPageGetRotate(first), 0);
  PDPageRelease(first);
  PDPage second = PDDocAcquirePage(doc, 1);
  PDPageGetCropBox(second, &box);
  EXPECT_EQ(box.left, Int16ToFixed(50));
  EXPECT_EQ(box.bottom, Int16ToFixed(60));
  EXPECT_EQ(box.right, Int16ToFixed(250));
  EXPECT_EQ(box.top, Int16ToFixed(360));
  PDPageRelease(second);
  PDPage third = PDDocAcquirePage(doc, 2);
  EXPECT_EQ(PDPageGetRotate(third), 90);
  PDPageSetRotate(third, -90);
  EXPECT_EQ(PDPageGetRotate(third), 270);
  PDPageRelease(third);
  EXPECT_EQ(PDFLTry([&] { PDDocAcquirePage(doc, 3); }), kASErrBadParm);
  // A page outlives the closed document handle.
  PDPage kept = PDDocAcquirePage(doc, 0);
  PDDocClose(doc);
  PDPageGetMediaBox(kept, &box);
  EXPECT_EQ(box.right, Int16ToFixed(300));
  PDPageRelease(kept);
}

TEST(PDDocInsertPages, RunsComeWholeWithBookmarksLinksFieldsAndThreads) {
  TempFolder dir;
  PdfOptions a;
  a.pages = 4;
  a.links = true;
  a.bookmarks = true;
  a.formField = true;
  a.inheritedMediaBox = true;
  a.thread = true;
  WritePdf(dir / "a.pdf", a);
  PdfOptions b;
  b.pages = 2;
  WritePdf(dir / "b.pdf", b);

  PDDoc out = PDDocCreate();
  PDDoc da = Open(dir / "a.pdf");
  PDDoc db = Open(dir / "b.pdf");
  ASSERT_TRUE(da && db);
  PDDocInsertPages(out, PDBeforeFirstPage, db, 0, 2, PDInsertBookmarks | PDInsertThreads, nullptr, nullptr, nullptr,
                   nullptr);
  // Pages 3-4 of a before b's pages, then page 1 of a after them.
  PDDocInsertPages(out, PDBeforeFirstPage, da, 2, 2, 3, nullptr, nullptr, nullptr, nullptr);
  PDDocInsertPages(out, PDLastPage, da, 0, 1, 3, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(PDFLTry([&] { PDDocInsertPages(out, 0, da, 3, 2, 3, nullptr, nullptr, nullptr, nullptr); }), kASErrBadParm);
  PDDocClose(da);
  PDDocClose(db);  // the copies still read their streams from the sources when saving
  Save(out, dir / "out.pdf");
  PDDocClose(out);

  ASSERT_TRUE(QpdfCheckOk(dir / "out.pdf"));
  EXPECT_EQ(PageMarkers(dir / "out.pdf"), (std::vector<int>{3, 4, 1, 2, 1}));

  QPDF q;
  q.processFile((dir / "out.pdf").c_str());
  std::vector<QPDFObjectHandle> pages = q.getAllPages();
  ASSERT_EQ(pages.size(), 5u);
  // Inherited attributes were brought down to the copied pages.
  EXPECT_TRUE(pages[0].getKey("/MediaBox").isRectangle());
  // Page 1 of a links to page 4 of a, inserted earlier; page 4 links back to page 1, inserted later.
  EXPECT_EQ(pages[4].getKey("/Annots").getArrayItem(0).getKey("/Dest").getArrayItem(0).getObjGen(), pages[1].getObjGen());
  EXPECT_EQ(pages[1].getKey("/Annots").getArrayItem(0).getKey("/Dest").getArrayItem(0).getObjGen(), pages[4].getObjGen());
  // The form field of page 1 came with it.
  QPDFAcroFormDocumentHelper form(q);
  ASSERT_EQ(form.getFormFields().size(), 1u);
  EXPECT_EQ(form.getFormFields()[0].getFullyQualifiedName(), "Name");
  // Bookmarks of inserted pages only; "Chapter" (page 3) keeps "Section 1" only when page 1 came.
  std::vector<std::string> titles;
  std::function<void(std::vector<QPDFOutlineObjectHelper>, int)> walk = [&](auto items, int depth) {
    for (auto& item : items) {
      titles.push_back(std::string(depth, '>') + item.getTitle());
      EXPECT_TRUE(item.getDestPage().isPageObject());
      walk(item.getKids(), depth + 1);
    }
  };
  QPDFOutlineDocumentHelper outlines(q);
  walk(outlines.getTopLevelOutlines(), 0);
  EXPECT_EQ(titles, (std::vector<std::string>{"Bookmark 3", "Bookmark 4", "Chapter", "Bookmark 1", "Section 1"}));
  EXPECT_EQ(q.getRoot().getKey("/Outlines").getKey("/Count").getIntValue(), 5);  // "Chapter" is open

  // The thread over pages 1-3 of a comes along twice (two inserts), each with the beads it can keep.
  QPDFObjectHandle threads = q.getRoot().getKey("/Threads");
  ASSERT_TRUE(threads.isArray());
  ASSERT_EQ(threads.getArrayNItems(), 2);
  for (int t = 0; t < 2; ++t) {
    QPDFObjectHandle bead = threads.getArrayItem(t).getKey("/F");
    EXPECT_EQ(bead.getKey("/N").getObjGen(), bead.getObjGen());
    EXPECT_EQ(threads.getArrayItem(t).getKey("/I").getKey("/Title").getUTF8Value(), "Story");
    EXPECT_EQ(bead.getKey("/P").getObjGen(), pages[t == 0 ? 0 : 4].getObjGen());
    EXPECT_EQ(bead.getKey("/P").getKey("/B").getArrayItem(0).getObjGen(), bead.getObjGen());
  }
  EXPECT_FALSE(pages[1].hasKey("/B"));  // page 4 of a had no bead
}

TEST(PDDocSave, TemporaryFileRenamedOnlyWhenComplete) {
  TempFolder dir;
  PdfOptions o;
  WritePdf(dir / "in.pdf", o);
  PDDoc doc = Open(dir / "in.pdf");
  ASSERT_NE(doc, nullptr);

  // The output may not be the input, also under another name of the same file.
  ::symlink((dir / "in.pdf").c_str(), (dir / "alias.pdf").c_str());
  EXPECT_EQ(PDFLTry([&] { Save(doc, dir / "in.pdf"); }), kASErrSameFile);
  EXPECT_EQ(PDFLTry([&] { Save(doc, dir / "alias.pdf"); }), kASErrSameFile);
  PDDoc copy = PDDocCreate();
  PDDocInsertPages(copy, PDLastPage, doc, 0, 1, 0, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(PDFLTry([&] { Save(copy, dir / "alias.pdf"); }), kASErrSameFile);
  PDDocClose(copy);

  WriteBytes(dir / "existing.pdf", "keep me");
  EXPECT_EQ(PDFLTry([&] { Save(doc, dir / "existing.pdf", true); }), kASErrFileExists);
  EXPECT_EQ(ReadBytes(dir / "existing.pdf"), "keep me");
  EXPECT_EQ(PDFLTry([&] { Save(doc, dir / "missing-folder/out.pdf"); }), kASErrFileWrite);

  // A full disk: the write fails part way; neither the target nor the temporary file is left.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit tiny = old;
  tiny.rlim_cur = 100;
  setrlimit(RLIMIT_FSIZE, &tiny);
  ASErrorCode full = PDFLTry([&] { Save(doc, dir / "existing.pdf"); });
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(full, kASErrFileWrite);
  EXPECT_EQ(ReadBytes(dir / "existing.pdf"), "keep me");
  EXPECT_EQ(dir.Files(), (std::vector<std::string>{"alias.pdf", "existing.pdf", "in.pdf"}));

  Save(doc, dir / "existing.pdf");
  EXPECT_TRUE(QpdfCheckOk(dir / "existing.pdf"));
  WriteBytes(dir / "memory.bin", PDDocSaveToMemory(doc));
  EXPECT_TRUE(QpdfCheckOk(dir / "memory.bin"));
  std::filesystem::remove(dir / "memory.bin");
  EXPECT_EQ(dir.Files(), (std::vector<std::string>{"alias.pdf", "existing.pdf", "in.pdf"}));
  PDDocClose(doc);
}

TEST(PDDocSecurity, StandardHandlerLevelsAndPermissions) {
  TempFolder dir;
  PdfOptions o;
  o.pages = 2;
  o.bookmarks = true;
  WritePdf(dir / "in.pdf", o);

  struct Case {
    int revision, keyLength, method;
    const char* user;
    const char* owner;
    int32_t perms;
    std::vector<std::string> expected;
  } cases[] = {
      {2, 5, cryptMethodRC4, "us\xc3\xa9r", "own", pdPermCopy,
       {"R = 2", "print low resolution: not allowed", "extract for any purpose: allowed", "modify other: not allowed"}},
      {3, 16, cryptMethodRC4, "u", "o", pdPermPrint | pdPermHighPrint | pdPermFillAndSign,
       {"R = 3", "print high resolution: allowed", "modify forms: allowed", "modify document assembly: not allowed",
        "extract for accessibility: allowed"}},
      {4, 16, cryptMethodAESV2, "", "o", pdPermDocAssembly,
       {"R = 4", "AESv2", "print low resolution: not allowed", "modify document assembly: allowed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.revision);
    PDDoc doc = Open(dir / "in.pdf");
    ASSERT_NE(doc, nullptr);
    PDDocSetNewCryptHandler(doc, ASAtomFromString("Standard"));
    StdSecurityData s = PDDocNewSecurityData(doc);
    EXPECT_EQ(s->perms, pdPermAllowAll);
    s->revision = c.revision;
    s->keyLength = c.keyLength;
    s->encryptMethod = c.method;
    s->perms = c.perms;
    s->hasUserPW = s->newUserPW = *c.user != 0;
    std::strcpy(s->userPW, c.user);
    s->hasOwnerPW = s->newOwnerPW = true;
    std::strcpy(s->ownerPW, c.owner);
    PDDocSetNewSecurityData(doc, s);
    std::string out = dir / ("out" + std::to_string(c.revision) + ".pdf");
    Save(doc, out);
    PDDocClose(doc);
    std::string userPw = c.user;
    EXPECT_TRUE(QpdfCheckOk(out, userPw.empty() ? c.owner : userPw));
    std::string shown = ShowEncryption(out, c.owner);
    for (const std::string& e : c.expected) EXPECT_NE(shown.find(e), std::string::npos) << e << "\n" << shown;
    if (!userPw.empty()) {
      EXPECT_FALSE(QpdfCheckOk(out));
    }
    // The document itself was re-written: its bookmarks are still there.
    QPDF q;
    q.processFile(out.c_str(), c.owner);
    EXPECT_TRUE(QPDFOutlineDocumentHelper(q).hasOutlines());
  }

  PDDoc doc = Open(dir / "in.pdf");
  StdSecurityData s = PDDocNewSecurityData(doc);
  s->revision = 4;
  s->encryptMethod = cryptMethodAESV2;
  s->hasUserPW = true;
  std::strcpy(s->userPW, "\xe5\xaf\x86\xe7\xa0\x81");  // cannot be written in PDFDocEncoding
  EXPECT_EQ(PDFLTry([&] { PDDocSetNewSecurityData(doc, s); }), kPDErrBadPassword);
  EXPECT_EQ(PDFLTry([&] { PDDocSetNewCryptHandler(doc, ASAtomFromString("Other")); }), kPDErrUnsupported);
  PDDocClose(doc);
}
