// The hyperlink file as the printer side reads it, checked with Python's struct module.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "HyperlinkColorRecord.h"
#include "ShellCommand.h"

namespace {

// mkdtemp writes its random letters into pattern's own buffer and returns a pointer to it, so the
// path has to copy the text before pattern is destroyed.
std::filesystem::path TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "hyperlink-file-XXXXXX").string();
  return mkdtemp(pattern.data());
}

// One line per record: the three texts, then the six integers.
const char* kReader = R"(
import struct, sys
data = open(sys.argv[1], 'rb').read()
count, = struct.unpack_from('<i', data, 0)
assert len(data) == 4 + count * 6108, len(data)
for i in range(count):
    r = data[4 + i * 6108: 4 + (i + 1) * 6108]
    text = r[0:2000].decode('utf-16-le').split('\0')[0]
    address = r[2000:4084].split(b'\0')[0].decode('utf-8')
    name = r[4084:6084].decode('utf-16-le').split('\0')[0]
    assert r[1998:2000] == b'\0\0' and r[4082] == 0 and r[6082:6084] == b'\0\0'
    print('%d|%d|%d|%s|%s|%s|%s' % (len(text), len(address.encode()), len(name), text[:8], address[:24], name[:8],
          ','.join(str(v) for v in struct.unpack_from('<6i', r, 6084))))
)";

}  // namespace

// A record's 6,108 bytes are 2,000 for the display text, 2,084 for the UTF-8 address, 2,000 for
// the name and 24 for six 32-bit integers. With two records the reader also proves that the second
// starts right behind the first.
TEST(HyperlinkFile, RecordsReadBackWithTheirTextsAndColours) {
  std::filesystem::path folder = TempFolder();
  HyperlinkColorRecord plain;
  // Python counts 7 characters here although the text takes 8 UTF-16 units, as the emoji is a
  // surrogate pair.
  plain.displayText = u"Größe \U0001F600";
  plain.address = "https://example.org/ü?q=1";
  plain.name = u"Link";
  plain.textColor = 0xFF0000;
  plain.markerColor = 0x030201;
  plain.isBookmarkLink = 1;
  plain.carriesTarget = 1;
  plain.targetColor = 0x008000;
  plain.targetMarkerColor = -2;
  HyperlinkColorRecord longest;
  // 998 + 2 units would fill all 1,000 and leave no closing zero; the pair goes as a whole, so 998
  // are expected.
  longest.displayText = std::u16string(998, u'a') + u"\U0001F600";  // the pair would pass unit 999
  longest.address = std::string(2082, 'b') + "\xC3\xBC";               // so would the two bytes of ü
  // Nothing here can be split, so the cut comes at 999 units, the last place before the closing
  // zero.
  longest.name = std::u16string(1500, u'n');
  std::string path = (folder / "Microsoft Word - __0A1B2C3D__.tmp").string();
  std::string error;
  ASSERT_TRUE(WriteHyperlinkFile(path, {plain, longest}, error)) << error;
  // The unnamed stream is closed at the end of this statement, so the script is complete on disk
  // before Python starts.
  std::ofstream(folder / "reader.py") << kReader;
  std::string out;
  ASSERT_EQ(testsupport::Run("/usr/bin/python3 " + (folder / "reader.py").string() + " " + testsupport::Quote(path), &out), 0)
      << out;
  EXPECT_EQ(out,
            "7|26|4|Größe \U0001F600|https://example.org/ü?q=|Link|16711680,197121,1,1,32768,-2\n"
            "998|2082|999|aaaaaaaa|bbbbbbbbbbbbbbbbbbbbbbbb|nnnnnnnn|0,0,0,0,0,0\n");
  std::filesystem::remove_all(folder);
}

TEST(HyperlinkFile, WritingNeverFollowsALinkNorLeavesAHalfFile) {
  std::filesystem::path folder = TempFolder();
  std::ofstream(folder / "victim") << "keep me";
  std::string path = (folder / "Microsoft Word - __00000000__.tmp").string();
  std::filesystem::create_symlink(folder / "victim", path);
  std::string error;
  ASSERT_TRUE(WriteHyperlinkFile(path, {HyperlinkColorRecord()}, error)) << error;
  std::stringstream kept;
  kept << std::ifstream(folder / "victim").rdbuf();
  EXPECT_EQ(kept.str(), "keep me");
  EXPECT_FALSE(std::filesystem::is_symlink(path));
  EXPECT_EQ(std::filesystem::file_size(path), 4u + HYPERLINK_RECORD_SIZE);

  EXPECT_FALSE(WriteHyperlinkFile((folder / "missing" / "x.tmp").string(), {}, error));
  EXPECT_NE(error.find("missing"), std::string::npos);
  // The victim and the written file make two; a temporary file left by either call would be a
  // third.
  size_t files = 0;
  for (auto& entry : std::filesystem::directory_iterator(folder)) files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 2u);
  std::filesystem::remove_all(folder);
}

TEST(HyperlinkFile, NameFollowsTheCopy) {
  // The copy's folder and extension are dropped and the rest of its name is kept; a name without
  // an extension is used whole.
  EXPECT_EQ(HyperlinkFilePath("/run/x", "/tmp/a/__3F0A91C2__.doc"), "/run/x/Microsoft Word - __3F0A91C2__.tmp");
  EXPECT_EQ(HyperlinkFilePath("/run/x", "copy"), "/run/x/Microsoft Word - copy.tmp");
}
