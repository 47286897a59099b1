// Archives checked with python's zipfile and unzip -t.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ShellCommand.h"
#include "Zip.h"
#include "ZipTestInputs.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using testsupport::Quote;


// Gives each test a fresh temporary folder holding the archive under test and an "expected" tree.
// Helpers that add entries mirror them into that tree, and Check hands the tree and the archive to
// a Python script, so the result is judged by a second zip implementation and not by the library's
// own reader.
class ZipArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so the pattern has to be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/zip-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    fs::create_directories(dir_ / "expected");
  }
  void TearDown() override {
    // The error_code overload reports a failed removal without throwing, so teardown cannot end
    // the test run.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // Adds an entry from memory and keeps its bytes as the expected extraction.
  void AddMemory(ZipHandle h, const std::string& name, const Bytes& data) {
    // EXPECT lets the helper carry on after a refusal, so the expected file is written even then
    // and Check still runs on what the archive holds.
    EXPECT_EQ(zip_add_memory(h, name.c_str(), data.data(), static_cast<uint32_t>(data.size())), kZipOk) << name;
    Expect(name, data);
  }
  void Expect(std::string name, const Bytes& data) {
    // Entries may be added with backslashes while the expected tree uses forward slashes:
    // "OEBPS\\Text\\content0.xhtml" becomes OEBPS/Text/content0.xhtml. The name is taken by value
    // so that it can be changed here.
    for (char& c : name)
      if (c == '\\') c = '/';
    const fs::path path = dir_ / "expected" / name;
    fs::create_directories(path.parent_path());
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file. Code that reads the file on the next line therefore sees all its bytes.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), data.size());
  }
  void ExpectFolder(std::string name) {
    for (char& c : name)
      if (c == '\\') c = '/';
    fs::create_directories(dir_ / "expected" / name);
  }

  // zipfile's listing, one line per entry; fails the test unless every entry reads back.
  std::string Check(const fs::path& archive, const std::string& password = {}) {
    std::string out;
    // The password becomes a further argument only when there is one, so the script gets two or
    // three arguments. Each is quoted because the command is a single string.
    const int status = testsupport::Run("/usr/bin/python3 " + Quote(std::string(ZIP_TEST_TOOLS) + "/zip_check.py") + " " +
                               Quote(archive.string()) + " " + Quote((dir_ / "expected").string()) +
                               (password.empty() ? "" : " " + Quote(password)),
                           &out);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("OK"), std::string::npos) << out;
    return out;
  }
  void UnzipTest(const fs::path& archive, const std::string& password = {}) {
    std::string out;
    EXPECT_EQ(testsupport::Run("unzip -t " + (password.empty() ? "" : "-P " + Quote(password) + " ") + Quote(archive.string()), &out), 0)
        << out;
  }

  fs::path dir_;
};

// Widens one byte to one UTF-16 unit, which is right only for ASCII. The paths built here from
// /tmp and fixed names meet that.
std::u16string U16(const fs::path& p) {
  const std::string s = p.string();
  return std::u16string(s.begin(), s.end());
}

TEST_F(ZipArchiveTest, ArchiveOnAFileNameReadsBackWithZipfileAndUnzip) {
  const fs::path archive = dir_ / "a.zip";
  ZipHandle h = zip_create_file(U16(archive).c_str(), nullptr);
  ASSERT_TRUE(zip_is_handle(h));
  const std::string mimetype = "application/epub+zip";
  AddMemory(h, "mimetype", Bytes(mimetype.begin(), mimetype.end()));
  EXPECT_EQ(zip_add_folder(h, "OEBPS\\Text"), kZipOk);
  ExpectFolder("OEBPS/Text");
  AddMemory(h, "OEBPS\\Text\\content0.xhtml", ziptest::Text(70000));
  AddMemory(h, "random.bin", ziptest::Random(100000));
  AddMemory(h, "zeros.bin", ziptest::Repeated(300000, 0));
  // This is compressible text like content0.xhtml, yet the listing is expected to show method 0,
  // so the choice to store must come from the name, here with an upper-case extension.
  AddMemory(h, "book.ZIP", ziptest::Text(5000));
  AddMemory(h, "one", {0x42});
  AddMemory(h, "big.txt", ziptest::Text(6 << 20, 9));
  // From a file by name, and from an open descriptor.
  const Bytes fileBytes = ziptest::Text(40000, 4);
  // Expect comes first because the file it writes is also the source that zip_add_file and open
  // read below.
  Expect("fromfile.txt", fileBytes);
  const std::string source = (dir_ / "expected" / "fromfile.txt").string();
  EXPECT_EQ(zip_add_file(h, "fromfile.txt", source.c_str()), kZipOk);
  const int fd = open(source.c_str(), O_RDONLY);
  Expect("fromhandle.txt", fileBytes);
  EXPECT_EQ(zip_add_handle(h, "fromhandle.txt", fd), kZipOk);
  // The test opened this descriptor and closes it itself once the entry has been added.
  close(fd);
  EXPECT_EQ(zip_close(h), kZipOk);

  const std::string listing = Check(archive);
  // mimetype first, stored, no extra field, no flags; the folder stored with its attributes;
  // deflated entries carry the maximum-compression flag; names with forward slashes.
  EXPECT_EQ(listing.rfind("mimetype 0 0 0 ", 0), 0u) << listing;
  // The upper half of the attributes, 0x41c0, is the Unix mode of a directory with permissions
  // 0700, and the low 0x10 is the DOS directory bit.
  EXPECT_NE(listing.find("OEBPS/Text/ 0 0 0 0x41c00010"), std::string::npos) << listing;
  EXPECT_NE(listing.find("OEBPS/Text/content0.xhtml 8 2 0"), std::string::npos) << listing;
  EXPECT_NE(listing.find("book.ZIP 0 0 0"), std::string::npos) << listing;
  EXPECT_NE(listing.find("one 0 0 0"), std::string::npos) << listing;
  EXPECT_NE(listing.find("fromfile.txt 0 0 0"), std::string::npos) << "a file by name is stored: " << listing;
  UnzipTest(archive);
}

TEST_F(ZipArchiveTest, EncryptedEntriesReadBackWithTheirPassword) {
  const fs::path archive = dir_ / "secret.zip";
  ZipHandle h = zip_create_file(U16(archive).c_str(), "s3cret pass");
  ASSERT_NE(h, nullptr);
  AddMemory(h, "short.txt", {'h', 'i'});
  AddMemory(h, "text.txt", ziptest::Text(100000));
  AddMemory(h, "random.bin", ziptest::Random(50000));
  EXPECT_EQ(zip_add_folder(h, "folder"), kZipOk);
  ExpectFolder("folder");
  EXPECT_EQ(zip_close(h), kZipOk);
  const std::string listing = Check(archive, "s3cret pass");
  // Flags 9 are 1 for encryption plus 8 for the data descriptor.
  EXPECT_NE(listing.find("text.txt 8 9 0"), std::string::npos) << "encrypted, data descriptor: " << listing;
  EXPECT_NE(listing.find("folder/ 0 0 0"), std::string::npos) << "folders are not enciphered: " << listing;
  UnzipTest(archive, "s3cret pass");
  std::string out;
  // A wrong password has to fail; otherwise the passing test above would say nothing about
  // encryption.
  EXPECT_NE(testsupport::Run("unzip -t -P wrong " + Quote(archive.string()), &out), 0) << out;
}

TEST_F(ZipArchiveTest, MemoryArchiveGivesItsImage) {
  ZipHandle h = zip_create_in_memory(nullptr, 1 << 20, nullptr);
  ASSERT_NE(h, nullptr);
  AddMemory(h, "a.txt", ziptest::Text(30000));
  AddMemory(h, "b.bin", ziptest::Random(1000));
  void* block = nullptr;
  uint32_t length = 0;
  EXPECT_EQ(zip_get_memory(h, &block, &length), kZipOk);
  ASSERT_NE(block, nullptr);
  const fs::path archive = dir_ / "memory.zip";
  // The image is copied to disk before zip_close, so the test does not rely on the block outliving
  // the handle.
  std::ofstream(archive, std::ios::binary).write(static_cast<const char*>(block), length);
  // Taking the image ends the archive: later additions are refused with kZipEnded, while zip_close
  // still succeeds.
  EXPECT_EQ(zip_add_memory(h, "late", "x", 1), kZipEnded);
  EXPECT_EQ(zip_close(h), kZipOk);
  const std::string listing = Check(archive);
  EXPECT_NE(listing.find("a.txt 8 2 0"), std::string::npos) << "no data descriptor in memory: " << listing;
  UnzipTest(archive);
}

TEST_F(ZipArchiveTest, FullMemoryArchiveRefusesEveryLaterAddition) {
  ZipHandle h = zip_create_in_memory(nullptr, 100, nullptr);
  ASSERT_NE(h, nullptr);
  // Random bytes do not compress, so 200 of them cannot fit in the 100 bytes allowed.
  const Bytes noise = ziptest::Random(200);
  EXPECT_EQ(zip_add_memory(h, "a.txt", noise.data(), 200), kZipMemoryFull);
  // After the overflow the handle stays failed. Even a one-byte entry gets kZipEarlierError, and
  // asking for message 1 then gives the text of that latest result.
  EXPECT_EQ(zip_add_memory(h, "b.txt", "b", 1), kZipEarlierError);
  char text[80];
  zip_result_message(1, text, sizeof text);
  EXPECT_STREQ(text, "Caller: there was a previous error");
  zip_close(h);
}

TEST_F(ZipArchiveTest, ArchiveOnADescriptorAfterOtherBytesCountsOffsetsFromTheFileStart) {
  const fs::path archive = dir_ / "prefixed.zip";
  const int fd = open(archive.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  // The descriptor stands at 12 when the library receives it, so the first local header begins at
  // byte 12 of the file.
  ASSERT_EQ(write(fd, "PREFIX-BYTES", 12), 12);
  ZipHandle h = zip_create_on_handle(fd, nullptr);
  ASSERT_NE(h, nullptr);
  AddMemory(h, "text.txt", ziptest::Text(20000));
  AddMemory(h, "tiny", {1, 2, 3});
  EXPECT_EQ(zip_close(h), kZipOk);
  close(fd);
  Check(archive);
}

TEST_F(ZipArchiveTest, UnseekableOutputGetsDataDescriptors) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  Bytes received;
  // The reader has to run beside the writer, because a write to a full pipe blocks until somebody
  // empties it.
  std::thread reader([&] {
    uint8_t buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) received.insert(received.end(), buffer, buffer + n);
  });
  ZipHandle h = zip_create_on_handle(fds[1], nullptr);
  ASSERT_NE(h, nullptr);
  AddMemory(h, "text.txt", ziptest::Text(50000));
  AddMemory(h, "short", {'a', 'b'});
  EXPECT_EQ(zip_close(h), kZipOk);
  // Closing the write end makes read return 0 and ends the reader's loop; joining before this
  // would wait forever. The received bytes are touched only after the join, so they need no lock.
  close(fds[1]);
  reader.join();
  close(fds[0]);
  const fs::path archive = dir_ / "piped.zip";
  std::ofstream(archive, std::ios::binary).write(reinterpret_cast<const char*>(received.data()), received.size());
  const std::string listing = Check(archive);
  // Flag 8 says that sizes and checksum follow the data, since a pipe cannot seek back to fill in
  // the header.
  EXPECT_NE(listing.find("text.txt 8 8 0"), std::string::npos) << listing;
  UnzipTest(archive);
}

TEST_F(ZipArchiveTest, BadArgumentsAndMissingFilesAreRefused) {
  EXPECT_EQ(zip_create_file(u"/nonexistent-folder/x.zip", nullptr), nullptr);
  // A null buffer of size 0 just asks for the length of the message.
  EXPECT_EQ(zip_result_message(1, nullptr, 0), std::strlen("Couldn't create/open file"));
  EXPECT_EQ(zip_create_in_memory(nullptr, 0, nullptr), nullptr);
  EXPECT_EQ(zip_create(nullptr, 0, 7, nullptr), nullptr);
  ZipHandle h = zip_create_in_memory(nullptr, 4096, nullptr);
  ASSERT_NE(h, nullptr);
  // These refusals do not stick as a full archive does: each call gets its own result, never
  // kZipEarlierError, and the handle still closes with kZipOk.
  EXPECT_EQ(zip_add_memory(h, "", "x", 1), kZipBadArguments);
  EXPECT_EQ(zip_add_memory(h, "a", nullptr, 1), kZipBadArguments);
  EXPECT_EQ(zip_add_memory(h, "a", "x", 0), kZipBadArguments);
  EXPECT_EQ(zip_add_file(h, "a", "/nonexistent/file"), kZipNoFile);
  EXPECT_EQ(zip_add(h, "a", "x", 1, 9), kZipBadArguments);
  EXPECT_EQ(zip_add_folder(h, std::string(300, 'n').c_str()), kZipBadArguments);
  EXPECT_EQ(zip_add_memory(nullptr, "a", "x", 1), kZipBadArguments);
  EXPECT_FALSE(zip_is_handle(nullptr));
  EXPECT_EQ(zip_close(h), kZipOk);
}

TEST(ZipResultMessageTest, TextsAreCutToTheBufferAndTheirFullLengthReturned) {
  char buffer[10];
  // Ten bytes hold nine characters and the terminator, exactly "Zip-bug: ", while the return value
  // is the length of the whole message without its terminator.
  EXPECT_EQ(zip_result_message(0x60000, buffer, sizeof buffer), 46u);
  EXPECT_STREQ(buffer, "Zip-bug: ");
  struct Case {
    ZipResult code;
    const char* text;
  };
  // The texts are compared letter for letter, so they must change together with the library's own.
  // The last code has no message and gets the fallback.
  const Case cases[] = {{kZipOk, "Success"},
                        {kZipNoDuplicate, "Culdn't duplicate handle"},
                        {kZipMemoryFull, "Caller: not enough space allocated for memory zipfile"},
                        {kZipDeflateFailed, "Zip-bug: an internal error during flation"},
                        {0x12345, "unknown zip result code"}};
  for (const Case& c : cases) {
    char text[100];
    EXPECT_EQ(zip_result_message(c.code, text, sizeof text), std::strlen(c.text));
    EXPECT_STREQ(text, c.text);
  }
}

}  // namespace
