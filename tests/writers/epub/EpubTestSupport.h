#pragma once
// Books written from call scripts, unpacked with python's zipfile and checked with epubcheck and
// xmllint.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "EpubWriter.h"
#include "RunFolder.h"
#include "ShellCommand.h"
#include "WriterScript.h"

namespace epub_test {

namespace fs = std::filesystem;

// A folder of its own per test program run, removed at the end.
inline const fs::path& TempDir() {
  static const testsupport::RunFolder folder("epub-writer-test");
  return folder.path();
}

inline std::u16string Path16(const fs::path& p) {
  const std::string s = p.string();
  return std::u16string(s.begin(), s.end());
}

using testsupport::ReadFile;

// Replays a script (Open with the flags and Close added when missing) into name.epub.
inline fs::path WriteBook(const std::string& script, const std::string& name, int flags = 0,
                          const std::string& baseDir = {}) {
  WriterScript calls = ParseWriterScript(script, baseDir.empty() ? std::string(VOZIVO_TEST_DATA) : baseDir);
  AddMissingOpenAndClose(calls, flags);
  const fs::path path = TempDir() / (name + ".epub");
  const std::u16string path16 = Path16(path);
  EpubWriter writer;
  const WriterReplayResult result = ReplayWriterScript(calls, writer, &path16);
  EXPECT_TRUE(result.opened) << name;
  EXPECT_TRUE(result.closed) << name;
  return path;
}

// The page strings a script leaves in an open writer (no Close), joined.
inline std::string Markup(const std::string& script, int flags = 0) {
  WriterScript calls = ParseWriterScript(script, VOZIVO_TEST_DATA);
  EpubWriter writer;
  const fs::path path = TempDir() / "markup.epub";
  EXPECT_TRUE(writer.Open(Path16(path).c_str(), flags));
  WriterScript body;
  for (const WriterCall& c : calls)
    if (c.op != WriterOp::Open && c.op != WriterOp::Close) body.push_back(c);
  ReplayWriterScript(body, writer);
  std::string out;
  for (const std::string& s : writer.PageStrings()) out += s;
  writer.Close();
  return out;
}

struct Book {
  std::vector<std::string> entries;  // "name method extra flags", in archive order
  std::map<std::string, std::string> files;
  fs::path folder;
};

// Unpacks the book with python's zipfile.
inline Book Unpack(const fs::path& epub) {
  Book book;
  book.folder = epub.parent_path() / (epub.stem().string() + "-unpacked");
  fs::remove_all(book.folder);
  std::string out;
  const int status = testsupport::Run("/usr/bin/python3 " + testsupport::Quote(std::string(EPUB_TEST_TOOLS) + "/epub_entries.py") +
                                          " " + testsupport::Quote(epub.string()) + " " +
                                          testsupport::Quote(book.folder.string()),
                                      &out);
  EXPECT_EQ(status, 0) << out;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) book.entries.push_back(line);
  for (const auto& e : fs::recursive_directory_iterator(book.folder))
    if (e.is_regular_file()) book.files[fs::relative(e.path(), book.folder).string()] = ReadFile(e.path());
  return book;
}

// epubcheck's report; expects no error and no warning.
inline void ExpectEpubcheckClean(const fs::path& epub) {
  std::string out;
  const int status =
      testsupport::Run("java -jar /usr/share/java/epubcheck.jar " + testsupport::Quote(epub.string()), &out);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("No errors or warnings detected"), std::string::npos) << out;
}

// xmllint on every content, package and navigation file: well-formed XML.
inline void ExpectWellFormed(const Book& book) {
  std::string files;
  for (const auto& [name, bytes] : book.files) {
    const std::string ext = fs::path(name).extension().string();
    if (ext == ".xhtml" || ext == ".opf" || ext == ".ncx" || ext == ".xml")
      files += " " + testsupport::Quote((book.folder / name).string());
  }
  ASSERT_FALSE(files.empty());
  std::string out;
  // The entities of the XHTML DTD (&nbsp;) come from the local catalogue; nothing is fetched.
  EXPECT_EQ(testsupport::Run("xmllint --noout --nonet --loaddtd" + files, &out), 0) << out;
}

// The writers' temporary folders go into a folder of the test's own, so a book that another test
// program writes at the same moment is never taken for one left behind here.
class OwnTempFolder {
 public:
  explicit OwnTempFolder(fs::path folder) : folder_(std::move(folder)) {
    fs::create_directories(folder_);
    if (const char* old = std::getenv("TMPDIR")) old_ = old;
    setenv("TMPDIR", folder_.c_str(), 1);
  }
  ~OwnTempFolder() {
    if (old_) setenv("TMPDIR", old_->c_str(), 1);
    else unsetenv("TMPDIR");
  }
  bool WriterFolderLeft() const {
    for (const auto& e : fs::directory_iterator(folder_))
      if (std::regex_match(e.path().filename().string(), std::regex("__[0-9A-Z]{8}__"))) return true;
    return false;
  }

 private:
  fs::path folder_;
  std::optional<std::string> old_;
};

}  // namespace epub_test
