/*
 * Checks that a file is replaced as a whole on a real file system, inside a private folder under
 * /tmp. One file is created and then overwritten, and its permissions and contents are read back
 * each time. Two targets that cannot be written follow, and counting the folder's entries shows
 * whether a temporary file stayed behind.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "FileReplace.h"

namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(FileReplace, NewFilesTakeTheModeOldOnesKeepTheirsAndNoTemporaryIsLeft) {
  // mkdtemp writes the chosen name over the X characters, so this must be a modifiable array.
  char pattern[] = "/tmp/vozivo-replace-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string folder = pattern, file = folder + "/a.txt";
  ASSERT_TRUE(win::ReplaceFileWhole(file, "first", 0640));
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  // An uncommon mode makes sure the value found after the second replacement was carried over from
  // the old file.
  chmod(file.c_str(), 0604);
  ASSERT_TRUE(win::ReplaceFileWhole(file, std::string(100000, 'x')));
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0604u);
  EXPECT_EQ(Read(file), std::string(100000, 'x'));
  // A target that is a folder cannot be replaced: false, and the temporary file is gone.
  std::filesystem::create_directory(folder + "/dir");
  std::filesystem::create_directory(folder + "/dir/inside");
  EXPECT_FALSE(win::ReplaceFileWhole(folder + "/dir", "y"));
  EXPECT_FALSE(win::ReplaceFileWhole(folder + "/missing/b.txt", "y"));
  size_t entries = 0;
  for (auto& entry : std::filesystem::directory_iterator(folder)) entries += !entry.path().empty();
  EXPECT_EQ(entries, 2u);  // a.txt and dir
  std::filesystem::remove_all(folder);
}

}  // namespace
