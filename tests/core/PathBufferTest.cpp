#include "PathBuffer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <set>

#include "KnownFolders.h"
#include "LogTestSupport.h"
#include "TextEncoding.h"

namespace {

using logtest::TempFolder;

void Touch(const std::filesystem::path& path) { std::ofstream(path) << "x"; }

TEST(PathBuffer, ExtensionOperations) {
  struct Case {
    std::u16string path, extension, renamed, added, removed;
  };
  const Case cases[] = {
      {u"/a/b.pdf", u".pdf", u"/a/b.txt", u"/a/b.pdf", u"/a/b"},
      {u"/a/b", u"", u"/a/b.txt", u"/a/b.txt", u"/a/b"},
      {u"/a/b.tar.gz", u".gz", u"/a/b.tar.txt", u"/a/b.tar.gz", u"/a/b.tar"},
      {u"/a.d/b", u"", u"/a.d/b.txt", u"/a.d/b.txt", u"/a.d/b"},          // a dot in the folder is no extension
      {u"/a/.hidden", u".hidden", u"/a/.txt", u"/a/.hidden", u"/a/"},
      {u"/a/b.x y", u"", u"/a/b.x y.txt", u"/a/b.x y.txt", u"/a/b.x y"},  // a blank after the dot
      {u"/a/b.", u".", u"/a/b.txt", u"/a/b.", u"/a/b"},
  };
  for (const Case& c : cases) {
    PathBuffer p(c.path);
    EXPECT_EQ(p.Extension(), c.extension) << win::Utf16ToUtf8(c.path);
    EXPECT_EQ(PathBuffer(c.path).RenameExtension(u".txt").ToWString(), c.renamed);
    EXPECT_EQ(PathBuffer(c.path).AddExtension(u".txt").ToWString(), c.added);
    EXPECT_EQ(PathBuffer(c.path).RemoveExtension().ToWString(), c.removed);
  }
}

TEST(PathBuffer, ComponentOperations) {
  const std::pair<std::u16string, std::u16string> removeFileSpec[] = {
      {u"/a/b", u"/a"}, {u"/a", u"/"}, {u"a", u""}, {u"/", u"/"}, {u"/a/b/", u"/a/b"}};
  for (const auto& [in, out] : removeFileSpec) EXPECT_EQ(PathBuffer(in).RemoveFileSpec().ToWString(), out);
  const std::pair<std::u16string, std::u16string> removeLast[] = {
      {u"/a/b/", u"/a"}, {u"/a/b", u"/a"}, {u"/a", u"/"}, {u"/", u"/"}};
  for (const auto& [in, out] : removeLast) EXPECT_EQ(PathBuffer(in).RemoveLastComponent().ToWString(), out);

  EXPECT_EQ(PathBuffer(u"/a").Append(u"b").ToWString(), u"/a/b");
  EXPECT_EQ(PathBuffer(u"/a/").Append(u"/b").ToWString(), u"/a/b");
  EXPECT_EQ(PathBuffer(u"").Append(u"b").ToWString(), u"b");
  EXPECT_EQ(PathBuffer(u"/a").AddBackslash().AddBackslash().ToWString(), u"/a/");
  EXPECT_EQ(PathBuffer(u"/a/").RemoveBackslash().ToWString(), u"/a");
  EXPECT_EQ(PathBuffer(u"/").RemoveBackslash().ToWString(), u"/");
  EXPECT_EQ(PathBuffer(u"/a b/c").QuoteSpaces().ToWString(), u"\"/a b/c\"");
  EXPECT_EQ(PathBuffer(u"/ab").QuoteSpaces().ToWString(), u"/ab");
  EXPECT_EQ(PathBuffer(u"/a/b").StripToRoot().ToWString(), u"/");
  EXPECT_TRUE(PathBuffer(u"/").IsRoot());
  EXPECT_EQ(PathBuffer(u"/a/b.pdf").FileName(), u"b.pdf");
  EXPECT_EQ(PathBuffer(u"/x").Combine(u"/out", u"doc", u".pdf").ToWString(), u"/out/doc.pdf");

  std::u16string folder, name, extension;
  PathBuffer(u"/out/dir/doc.v2.pdf").Split(&folder, &name, &extension);
  EXPECT_EQ(folder, u"/out/dir");
  EXPECT_EQ(name, u"doc.v2");
  EXPECT_EQ(extension, u".pdf");
}

TEST(PathBuffer, LongPathsAreKeptWhole) {
  const std::u16string longName(600, u'n');
  PathBuffer p(u"/tmp");
  p.Append(longName).AddExtension(u".pdf");
  EXPECT_EQ(p.GetLength(), 4 + 1 + 600 + 4);
  EXPECT_EQ(p.Extension(), u".pdf");
  // A folder path deeper than 260 characters that the system accepts is used as it is.
  TempFolder folder;
  PathBuffer deep(win::Utf8ToUtf16(folder.path().string()));
  for (int i = 0; i < 12; ++i) deep.Append(std::u16string(40, static_cast<char16_t>(u'a' + i)));
  ASSERT_GT(deep.GetLength(), 400);
  std::filesystem::create_directories(deep.ToUtf8());
  deep.Append(u"file.pdf");
  Touch(deep.ToUtf8());
  EXPECT_TRUE(deep.FileExists());
  EXPECT_TRUE(IsExistingPdfFile(deep.GetPath()));
}

TEST(PathBuffer, SanitizeFileName) {
  EXPECT_EQ(PathBuffer(u"Q: \"why\"? a*b/c<d>e\\f|g").SanitizeFileName().ToWString(), u"Q_ 'why'_ a_b_c_d_e_f_g");
  EXPECT_EQ(PathBuffer(u"plain name.pdf").SanitizeFileName().ToWString(), u"plain name.pdf");
}

TEST(PathBuffer, MakeUniqueFileName) {
  TempFolder folder;
  const auto at = [&](const char* name) { return win::Utf8ToUtf16((folder.path() / name).string()); };

  PathBuffer fresh(at("new.pdf"));
  EXPECT_TRUE(fresh.MakeUniqueFileName());
  EXPECT_EQ(fresh.ToWString(), at("new.pdf"));  // a name that does not exist stays

  Touch(folder.path() / "a.pdf");
  Touch(folder.path() / "a(1).pdf");
  PathBuffer taken(at("a.pdf"));
  EXPECT_TRUE(taken.MakeUniqueFileName());
  EXPECT_EQ(taken.ToWString(), at("a(2).pdf"));

  Touch(folder.path() / "noext");
  PathBuffer bare(at("noext"));
  EXPECT_TRUE(bare.MakeUniqueFileName());
  EXPECT_EQ(bare.ToWString(), at("noext(1)"));
}

TEST(PathBuffer, MakeUniqueFileNameBeyond260Characters) {
  // Cutting the candidate at 260 characters made it the same existing name again and again.
  TempFolder folder;
  PathBuffer deep(win::Utf8ToUtf16(folder.path().string()));
  for (int i = 0; i < 6; ++i) deep.Append(std::u16string(50, static_cast<char16_t>(u'a' + i)));
  std::filesystem::create_directories(deep.ToUtf8());
  deep.Append(u"report.pdf");
  ASSERT_GT(deep.GetLength(), 260);
  Touch(deep.ToUtf8());
  PathBuffer unique(deep.ToWString());
  EXPECT_TRUE(unique.MakeUniqueFileName());
  EXPECT_EQ(unique.FileName(), u"report(1).pdf");
  EXPECT_EQ(unique.GetLength(), deep.GetLength() + 3);
}

TEST(PathBuffer, RandomTempNames) {
  std::set<std::u16string> names;
  for (int i = 0; i < 50; ++i) {
    PathBuffer p;
    p.MakeRandomTempName();
    std::u16string folder, name, extension;
    p.Split(&folder, &name, &extension);
    EXPECT_EQ(folder, win::Utf8ToUtf16(win::GetTempFolder().string()));
    ASSERT_EQ(name.size(), 12u);
    EXPECT_EQ(name.substr(0, 2), u"__");
    EXPECT_EQ(name.substr(10), u"__");
    EXPECT_EQ(name.find_first_not_of(u"0123456789ABCDEF", 2), 10u);
    EXPECT_FALSE(p.FileExists());
    names.insert(name);
  }
  EXPECT_GT(names.size(), 45u);
}

TEST(PathBuffer, CreateRandomTempFileIsExclusive) {
  TempFolder folder;
  setenv("TMPDIR", folder.path().c_str(), 1);
  PathBuffer a, b;
  const int fa = a.CreateRandomTempFile();
  const int fb = b.CreateRandomTempFile();
  unsetenv("TMPDIR");
  ASSERT_GE(fa, 0);
  ASSERT_GE(fb, 0);
  EXPECT_NE(a.ToWString(), b.ToWString());
  EXPECT_TRUE(a.FileExists());
  close(fa);
  close(fb);
}

TEST(PathBuffer, ModuleRelativeIsBesideTheExecutable) {
  PathBuffer p;
  p.SetModuleRelative(u"ErrorReport");
  EXPECT_EQ(p.ToUtf8(), (win::GetExecutableFolder() / "ErrorReport").string());
  PathBuffer exe;
  exe.SetModulePath();
  EXPECT_TRUE(exe.FileExists());
}

TEST(PathBuffer, SpecialFoldersFollowXdg) {
  TempFolder folder;
  const std::string home = folder.path().string();
  std::filesystem::create_directories(folder.path() / ".config");
  std::filesystem::create_directories(folder.path() / "Docs");
  std::ofstream(folder.path() / ".config" / "user-dirs.dirs")
      << "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\nXDG_VIDEOS_DIR=\"$HOME/Videos\"\n";
  const char* oldHome = getenv("HOME");
  const std::string savedHome = oldHome ? oldHome : "";
  setenv("HOME", home.c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");
  setenv("XDG_DATA_HOME", "relative/ignored", 1);

  PathBuffer p;
  EXPECT_EQ(p.SetDocumentsFolder().ToUtf8(), home + "/Docs");
  EXPECT_EQ(p.SetVideosFolder().ToUtf8(), home + "/Docs");  // no videos folder on disk: documents
  EXPECT_EQ(p.SetAppDataFolder().ToUtf8(), home + "/.local/share");
  EXPECT_EQ(p.SetConfigFolder().ToUtf8(), home + "/.config");
  setenv("XDG_DATA_HOME", "/data/home", 1);
  EXPECT_EQ(p.SetAppDataFolder().ToUtf8(), "/data/home");

  std::filesystem::remove(folder.path() / ".config" / "user-dirs.dirs");
  EXPECT_EQ(p.SetDocumentsFolder().ToUtf8(), home);  // no documents entry: home
  unsetenv("XDG_DATA_HOME");
  setenv("HOME", savedHome.c_str(), 1);
}

TEST(IsExistingPdfFile, FileExtensionAndKind) {
  TempFolder folder;
  Touch(folder.path() / "x.PDF");
  Touch(folder.path() / "y.txt");
  std::filesystem::create_directory(folder.path() / "z.pdf");
  EXPECT_TRUE(IsExistingPdfFile(folder.u16("x.PDF").c_str()));
  EXPECT_FALSE(IsExistingPdfFile(folder.u16("y.txt").c_str()));
  EXPECT_FALSE(IsExistingPdfFile(folder.u16("z.pdf").c_str()));
  EXPECT_FALSE(IsExistingPdfFile(folder.u16("missing.pdf").c_str()));
  EXPECT_FALSE(IsExistingPdfFile(nullptr));
}

TEST(TempFileName, RemovesItsFile) {
  TempFolder folder;
  const auto path = folder.path() / "t.tmp";
  Touch(path);
  { TempFileName name(path.string()); }
  EXPECT_FALSE(std::filesystem::exists(path));
  { TempFileName empty; }
}

}  // namespace
