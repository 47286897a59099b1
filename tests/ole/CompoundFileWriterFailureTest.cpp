// A container that cannot be written completely never appears, and never harms the file it
// was to replace.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <csignal>
#include <fstream>

#include "CompoundFileWriter.h"
#include "OleTestUtil.h"

namespace {

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(CompoundFileWriter, RefusesAMissingFolderAndBadNames) {
  oletest::TempFolder folder;
  ole::CompoundFileWriter writer;
  EXPECT_FALSE(writer.Create(folder / "missing" / "x.doc"));
  EXPECT_NE(writer.ErrorText().find("missing"), std::string::npos) << writer.ErrorText();
  EXPECT_EQ(writer.CreateStream(u"WordDocument"), nullptr);  // nothing open

  ASSERT_TRUE(writer.Create(folder / "x.doc"));
  for (std::u16string bad : {u"", u"a/b", u"a\\b", u"a:b", u"a!b", u"12345678901234567890123456789012"})
    EXPECT_EQ(writer.CreateStream(bad), nullptr) << oletest::Narrow(bad);
  EXPECT_NE(writer.CreateStream(u"1234567890123456789012345678901"), nullptr);
}

TEST(CompoundFileWriter, ANameUsedTwiceReplacesTheFirstStream) {
  oletest::TempFolder folder;
  ole::CompoundFileWriter writer;
  ASSERT_TRUE(writer.Create(folder / "x.doc"));
  writer.CreateStream(u"Data")->Write("old", 3);
  ole::CompoundStream* again = writer.CreateStream(u"DATA");
  EXPECT_EQ(again->Size(), 0u);
  EXPECT_EQ(writer.FindStream(u"data"), again);
  EXPECT_TRUE(writer.DestroyElement(u"Data"));
  EXPECT_EQ(writer.FindStream(u"Data"), nullptr);
  EXPECT_FALSE(writer.DestroyElement(u"Data"));
}

TEST(CompoundFileWriter, NothingAppearsUntilCommitAndNothingStaysWhenDiscarded) {
  oletest::TempFolder folder;
  {
    ole::CompoundFileWriter writer;
    ASSERT_TRUE(writer.Create(folder / "x.doc"));
    writer.CreateStream(u"A")->Write("abc", 3);
    EXPECT_FALSE(std::filesystem::exists(folder / "x.doc"));
  }
  EXPECT_TRUE(folder.Files().empty());
}

TEST(CompoundFileWriter, AStreamThatLostAWriteFailsTheCommit) {
  oletest::TempFolder folder;
  std::ofstream(folder / "x.doc") << "what the user had";
  ole::CompoundFileWriter writer;
  ASSERT_TRUE(writer.Create(folder / "x.doc"));
  ole::CompoundStream* s = writer.CreateStream(u"A");
  s->Seek(0x7FFFFFFF, ole::CompoundStream::kFromStart);
  EXPECT_FALSE(s->Write("a", 1));
  EXPECT_FALSE(writer.Commit());
  EXPECT_FALSE(writer.ErrorText().empty());
  EXPECT_EQ(ReadText(folder / "x.doc"), "what the user had");
  EXPECT_EQ(folder.Files(), std::vector<std::string>{"x.doc"});
}

// A full disk, simulated by a file-size limit in a child process.
TEST(CompoundFileWriter, AFullDiskLeavesTheOldFileAndNoTemporary) {
  oletest::TempFolder folder;
  std::ofstream(folder / "x.doc") << "what the user had";
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {64 * 1024, 64 * 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ole::CompoundFileWriter writer;
    if (!writer.Create(folder / "x.doc")) ::_exit(2);
    std::vector<uint8_t> big = oletest::Pattern(1 << 20, 3);
    writer.CreateStream(u"Big")->Write(big.data(), big.size());
    ::_exit(writer.Commit() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(ReadText(folder / "x.doc"), "what the user had");
  EXPECT_EQ(folder.Files(), std::vector<std::string>{"x.doc"});
}

TEST(CompoundFileWriter, ACommitReplacesAnOlderFile) {
  oletest::TempFolder folder;
  std::ofstream(folder / "x.doc") << "older";
  ASSERT_TRUE(oletest::WriteContainer(folder / "x.doc", {{u"A", oletest::Pattern(10, 1)}}));
  EXPECT_EQ(ReadText(folder / "x.doc").substr(0, 4), "\xD0\xCF\x11\xE0");
  EXPECT_EQ(folder.Files(), std::vector<std::string>{"x.doc"});
}
