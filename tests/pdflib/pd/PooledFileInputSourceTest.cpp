// Files that documents read, kept open within the limit of open files and reopened by least recent use.
#include "pd/internal/PooledFileInputSource.h"

#include "../../support/LoweredOpenFileLimit.h"
#include "../../support/PdfFixtures.h"

#include <gtest/gtest.h>
#include <qpdf/FileInputSource.hh>
#include <qpdf/QPDFSystemError.hh>

#include <memory>
#include <random>

using namespace fixtures;

namespace {

// With a limit of 64 open files the pool holds 32.
constexpr rlim_t kLimit = 64;
constexpr int kPoolSize = 32;

// Bytes with line ends of every kind among them, so that finding the next line end has work to do.
std::string LinesAndBytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  const char ends[][3] = {"\n", "\r", "\r\n", "\n\n", "\r\r"};
  std::string bytes;
  while (bytes.size() < size) {
    if (random() % 8 == 0) bytes += ends[random() % 5];
    else bytes += static_cast<char>('A' + random() % 26);
  }
  bytes.resize(size);
  return bytes;
}

std::vector<std::unique_ptr<PooledFileInputSource>> Sources(const std::string& path, int count) {
  std::vector<std::unique_ptr<PooledFileInputSource>> sources;
  for (int i = 0; i < count; ++i) sources.push_back(std::make_unique<PooledFileInputSource>(path));
  return sources;
}

}  // namespace

// Every answer is qpdf's own file source's on the same file, while other files push the sources
// out of the pool again and again between their calls.
TEST(PooledFileInputSource, AnswersAsQpdfsFileSourceAcrossClosing) {
  TempFolder dir;
  const std::string bytes = LinesAndBytes(20000, 7);
  const std::string path = dir / "lines.bin";
  WriteBytes(path, bytes);
  LoweredOpenFileLimit limit(kLimit);
  const int64_t opensBefore = PooledFileInputSource::OpenCount();

  constexpr int kTracked = 4;
  std::vector<std::unique_ptr<FileInputSource>> expected;
  for (int i = 0; i < kTracked; ++i) expected.push_back(std::make_unique<FileInputSource>(path.c_str()));
  auto ours = Sources(path, kTracked);
  auto others = Sources(path, kPoolSize + 8);

  std::mt19937 random(11);
  for (int step = 0; step < 4000; ++step) {
    const int t = static_cast<int>(random() % kTracked);
    FileInputSource& e = *expected[t];
    PooledFileInputSource& o = *ours[t];
    const int op = static_cast<int>(random() % 8);
    SCOPED_TRACE("step " + std::to_string(step) + " op " + std::to_string(op));
    switch (op) {
      case 0: {
        const qpdf_offset_t to = static_cast<qpdf_offset_t>(random() % (bytes.size() + 100));  // past the end too
        e.seek(to, SEEK_SET);
        o.seek(to, SEEK_SET);
        break;
      }
      case 1: {
        const qpdf_offset_t back = std::min<qpdf_offset_t>(e.tell(), 300);
        const qpdf_offset_t by = static_cast<qpdf_offset_t>(random() % 601) - back;
        e.seek(by, SEEK_CUR);
        o.seek(by, SEEK_CUR);
        break;
      }
      case 2: {
        const qpdf_offset_t from = static_cast<qpdf_offset_t>(random() % (bytes.size() + 1));
        e.seek(-from, SEEK_END);
        o.seek(-from, SEEK_END);
        break;
      }
      case 3:
      case 4: {
        const size_t length = 1 + random() % 700;
        std::string a(length, '\0'), b(length, '\0');
        const size_t na = e.read(a.data(), length);
        const size_t nb = o.read(b.data(), length);
        ASSERT_EQ(na, nb);
        ASSERT_EQ(a.substr(0, na), b.substr(0, nb));
        if (na > 0 && random() % 2 == 0) {
          e.unreadCh(a[na - 1]);
          o.unreadCh(b[nb - 1]);
        }
        break;
      }
      case 5: ASSERT_EQ(e.findAndSkipNextEOL(), o.findAndSkipNextEOL()); break;
      case 6: {
        // Before the start: refused, the place kept (where stdio may leave qpdf's source is no answer).
        const int whence = random() % 2 ? SEEK_CUR : SEEK_END;
        const qpdf_offset_t at = o.tell();
        const qpdf_offset_t by = -static_cast<qpdf_offset_t>(bytes.size()) - 1 - at;
        EXPECT_THROW(e.seek(by, whence), QPDFSystemError);
        EXPECT_THROW(o.seek(by, whence), QPDFSystemError);
        ASSERT_EQ(o.tell(), at);
        e.seek(at, SEEK_SET);
        break;
      }
      default:
        e.rewind();
        o.rewind();
        break;
    }
    ASSERT_EQ(e.tell(), o.tell());
    ASSERT_EQ(e.getLastOffset(), o.getLastOffset());
    // Two other files read: the pool closes the least recently read to make room.
    for (int k = 0; k < 2; ++k) {
      char c;
      others[random() % others.size()]->read(&c, 1);
    }
    ASSERT_LE(PooledFileInputSource::OpenNow(), kPoolSize);
  }
  EXPECT_GT(PooledFileInputSource::OpenCount() - opensBefore, 1000);  // they were closed and reopened
}

// Files opened and read one after another, then read again, as a merge reads its inputs and then
// their streams at the save:
// within the limit each file is opened once; past it, once more for each pass, never for each read.
TEST(PooledFileInputSource, OpensEachFileOncePerPassNotPerRead) {
  TempFolder dir;
  const std::string path = dir / "lines.bin";
  WriteBytes(path, LinesAndBytes(4096, 3));
  LoweredOpenFileLimit limit(kLimit);
  struct Case {
    int files;
    int64_t opens;  // after two passes
  } cases[] = {{kPoolSize / 2, kPoolSize / 2}, {3 * kPoolSize, 2 * 3 * kPoolSize}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files);
    const int64_t before = PooledFileInputSource::OpenCount();
    std::vector<std::unique_ptr<PooledFileInputSource>> sources;
    for (int pass = 0; pass < 2; ++pass) {
      for (int i = 0; i < c.files; ++i) {
        if (pass == 0) sources.push_back(std::make_unique<PooledFileInputSource>(path));
        for (int read = 0; read < 50; ++read) {
          char bytes[64];
          sources[i]->seek(read * 64, SEEK_SET);
          ASSERT_EQ(sources[i]->read(bytes, sizeof bytes), sizeof bytes);
        }
      }
    }
    EXPECT_EQ(PooledFileInputSource::OpenCount() - before, c.opens);
    EXPECT_EQ(PooledFileInputSource::OpenNow(), std::min(c.files, kPoolSize));
  }
  EXPECT_EQ(PooledFileInputSource::OpenNow(), 0);
}

// A closed file that is gone or another file when it is read again is an error, never other bytes.
TEST(PooledFileInputSource, AFileGoneOrReplacedWhileClosedIsAnError) {
  TempFolder dir;
  LoweredOpenFileLimit limit(kLimit);
  struct Case {
    const char* name;
    void (*change)(const std::string& path);
    const char* says;
  } cases[] = {
      {"removed", [](const std::string& p) { std::filesystem::remove(p); }, "cannot open"},
      {"replaced",
       [](const std::string& p) {
         WriteBytes(p + ".new", LinesAndBytes(5000, 9));
         std::filesystem::rename(p + ".new", p);
       },
       "changed on disk"},
      {"rewritten", [](const std::string& p) { WriteBytes(p, LinesAndBytes(6000, 9)); }, "changed on disk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir / (std::string(c.name) + ".bin");
    WriteBytes(path, LinesAndBytes(5000, 5));
    PooledFileInputSource source(path);
    char bytes[16];
    source.seek(100, SEEK_SET);
    ASSERT_EQ(source.read(bytes, sizeof bytes), sizeof bytes);
    WriteBytes(dir / "other.bin", "other");
    Sources(dir / "other.bin", kPoolSize);  // fill the pool with another file
    ASSERT_FALSE(source.IsOpen());
    c.change(path);
    try {
      source.read(bytes, sizeof bytes);
      ADD_FAILURE() << "read a file that changed";
    } catch (const QPDFSystemError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}
