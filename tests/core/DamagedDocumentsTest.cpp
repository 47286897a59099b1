// Documents made by reportlab, LibreOffice and Ghostscript with a few bytes changed (made by
// tests/data/damaged/make_fixtures.py): opened, cut and turned into text, they keep the pages and the
// words the peers read of them, and the log says in plain words which page lost what.
#include "PDFDocument.h"

#include "Log.h"
#include "Messages.h"

#include "GlyphTemplateBuild.h"

#include "../support/PdfFixtures.h"
#include "LogTestSupport.h"
#include "PageOperationsSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace fixtures;

namespace {

using pagetests::U;

// What the peers read of a fixture, as tests/data/damaged/peers.txt records it (-1: refused).
struct Peers {
  int qpdfPages = -1, mutoolPages = -1, pdfinfoPages = -1, words = 0;
};

std::map<std::string, Peers> ReadPeers() {
  std::ifstream in(std::string(VOZIVO_TEST_DATA) + "/damaged/peers.txt");
  std::map<std::string, Peers> peers;
  std::string line;
  auto count = [](const std::string& text) { return text == "-" ? -1 : std::stoi(text); };
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name, qpdf, mutool, pdfinfo;
    Peers p;
    fields >> name >> qpdf >> mutool >> pdfinfo >> p.words;
    p.qpdfPages = count(qpdf), p.mutoolPages = count(mutool), p.pdfinfoPages = count(pdfinfo);
    peers[name] = p;
  }
  return peers;
}

// Words of our plain text (UTF-16 with pages apart by form feeds), split as pdftotext's are counted.
int TextWords(const std::string& path) {
  const std::string bytes = ReadBytes(path);
  std::u16string text;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
  std::istringstream words(utf16to8(text));
  int n = 0;
  for (std::string w; words >> w;) n += w != "\xEF\xBB\xBF";
  return n;
}

// The numbers of the "MARKER-PAGE-n" lines each page of a fixture starts with, in the order of our text.
std::vector<int> TextMarkers(const std::string& path) {
  const std::string bytes = ReadBytes(path);
  std::string text;
  for (size_t i = 0; i < bytes.size(); i += 2) text += bytes[i];  // the markers are ASCII
  std::vector<int> numbers;
  const std::string marker = "MARKER-PAGE-";
  for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1))
    numbers.push_back(std::atoi(text.c_str() + at + marker.size()));
  return numbers;
}

}  // namespace

TEST(DamagedDocuments, KeepThePagesAndWordsThePeersRead) {
  struct Case {
    std::string file;
    std::vector<std::string> says;  // what the log says of the damage
    bool everyMarker = false;       // the text holds the marker of every page (pdftotext's lacks some)
  };
  const Case cases[] = {
      {"damaged_rl_kids_broken.pdf",
       {"page 5 had been lost from the list of pages by damage: it was found again",
        "page 10 had been lost from the list of pages by damage: it was found again"},
       true},
      {"damaged_lo_kids_broken.pdf", {"page 9 had been lost from the list of pages by damage: it was found again"}},
      {"damaged_lo_page_type_damaged.pdf", {}},
      {"damaged_rl_page_header_and_table.pdf", {"page 10 could not be read: it is left blank"}},
      {"damaged_rl_page_dict_damaged.pdf", {"page 2 is damaged: what could be read of it is kept"}},
      {"damaged_rl_content_ascii85.pdf", {"page 3: its content is damaged"}},
      {"damaged_rl_content_dict_damaged.pdf", {"page 2: its content is damaged; it was read to its end"}},
      {"damaged_lo_content_flate_cut.pdf", {"page 4: its content is damaged and none of it could be read"}},
      {"damaged_rl_content_lzw.pdf", {"page 7: its content is damaged; what it draws after its first"}},
      {"damaged_rl_trailer_damaged.pdf", {"they were found by reading the whole file"}},
      {"damaged_lo_single_xref_stream_damaged.pdf", {"they were found by reading the whole file"}},
      {"damaged_lo_font_subtype_damaged.pdf",
       {"the font without a name is damaged: what kind of font it is was taken from what it holds"}},
      {"damaged_lo_tounicode_damaged.pdf",
       {"the font BAAAAA+LiberationSerif is damaged: the text of some of its characters is lost"}},
      {"damaged_lo_page_resources_damaged.pdf", {"the file is damaged: a part of it was read as far as the damage allowed"}},
      {"damaged_gs_page_fonts_damaged.pdf",
       {"page 5: the font R7 is missing from its damaged resources: the font of that name on other pages is used"}},
      {"damaged_gs_page_dict_unclosed.pdf", {"page 9 is damaged: what could be read of it is kept"}},
      {"damaged_lo_contents_reference_damaged.pdf", {"page 6 is damaged: what could be read of it is kept"}},
      {"damaged_rl_kids_array_cut.pdf",
       {"page 1 had been lost from the list of pages by damage: it was found again",
        "page 10 had been lost from the list of pages by damage: it was found again"},
       true},
      {"damaged_rl_content_filter_array_damaged.pdf", {"page 7: its content is damaged; it was read to its end"}},
      {"damaged_rl_font_name_damaged.pdf", {}},
      {"damaged_rl_kids_key_and_page_header.pdf",
       {"page 2 is damaged: what could be read of it is kept",
        "page 10 had been lost from the list of pages by damage: it was found again"},
       true},
      {"damaged_lo_page_type_and_parent_damaged.pdf", {}},
      {"damaged_gs_page_header_glued.pdf", {"page 1 is damaged: what could be read of it is kept"}, true},
      {"damaged_gs_font_type_damaged.pdf",
       {"the font Times-Roman is damaged: what kind of font it is was taken from what it holds"}},
      {"damaged_rl_page_opening_damaged.pdf", {"page 10 is damaged: what could be read of it is kept"}},
      {"damaged_gs_content_keyword_damaged.pdf", {}, true},
  };
  // qpdf's words for what it met, and the text of a whole file's damage, stay out of the log.
  const char* const notSaid[] = {"object ", "QPDFFake", "xref", "LZWDecoder", "offset", "The file is damaged or is not"};
  // Text of fonts whose map to text is damaged comes from their glyphs, as in the program.
  glyphdbuse(std::filesystem::path(VOZIVO_BIN_DIR) / kGlyphTemplateFileName, &kGlyphTemplateBuild);
  const std::map<std::string, Peers> peers = ReadPeers();
  ASSERT_EQ(peers.size(), std::size(cases));
  TempFolder dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_TRUE(peers.count(c.file));
    const Peers& p = peers.at(c.file);
    // qpdf's count where qpdf reads the file; where it refuses, what the other peers find.
    const int pages = p.qpdfPages >= 0 ? p.qpdfPages : std::max(p.mutoolPages, p.pdfinfoPages);
    ASSERT_GT(pages, 0);
    const std::string log = dir / "log.txt";
    ASSERT_TRUE(OpenLog(U(log).c_str()));
    {
      PDFDocument doc;
      ASSERT_TRUE(doc.Open(U(std::string(PAGEOPS_CORPUS) + "/" + c.file).c_str(), nullptr)) << doc.GetLastError();
      EXPECT_EQ(doc.GetPageCount(), pages);
      std::vector<PageRange> all{{1, 0}};
      ASSERT_TRUE(doc.ConvertToText(U(dir / "out.txt").c_str(), 1, all.data())) << doc.GetLastError();
      EXPECT_GE(TextWords(dir / "out.txt"), p.words * 95 / 100) << "pdftotext reads " << p.words;
      // The pages stand in their order: the marker each draws first comes after the last one's.
      const std::vector<int> markers = TextMarkers(dir / "out.txt");
      EXPECT_TRUE(std::is_sorted(markers.begin(), markers.end()));
      if (c.everyMarker) EXPECT_EQ(markers.size(), size_t(pages));
      ASSERT_TRUE(doc.ExtractPages(U(dir / "all.pdf").c_str(), 1, all.data())) << doc.GetLastError();
    }
    CloseLog();
    // The pages are copied whole, damaged content as it was: qpdf and poppler count them.
    std::string qpdfPages, pdfinfo;
    testsupport::Run("qpdf --show-npages " + Quote(dir / "all.pdf"), &qpdfPages);
    EXPECT_EQ(qpdfPages, std::to_string(pages) + "\n");
    testsupport::Run("pdfinfo " + Quote(dir / "all.pdf") + " | grep '^Pages:' | tr -s ' '", &pdfinfo);
    EXPECT_EQ(pdfinfo, "Pages: " + std::to_string(pages) + "\n");

    const std::vector<std::string> lines = logtest::ReadLogLines(log);
    for (const std::string& says : c.says)
      EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(says) != l.npos; }))
          << "the log does not say: " << says;
    for (const std::string& line : lines)
      for (const char* words : notSaid) EXPECT_EQ(line.find(words), std::string::npos) << line;
    std::filesystem::remove(dir / "all.pdf");
  }
  glyphdbuse({}, nullptr);
}

namespace {

// Writes a fixture of tests/support/make_repair_files.py.
void MakeRepairFile(const std::string& kind, const std::string& path, const std::string& options) {
  std::string out;
  ASSERT_EQ(testsupport::Run("/usr/bin/python3 " + Quote(VOZIVO_TEST_DATA "/../support/make_repair_files.py") + " " +
                                 kind + " " + Quote(path) + " " + options,
                             &out),
            0)
      << out;
}

}  // namespace

// Files whose page tree counts one page more than it holds, their objects numbered wide apart over
// many free entries of the cross-reference section, made four ways and once more with the header of
// every page damaged (sized so that looking through the file's text for every free number never
// ends): each opens with the pages it holds, as qpdf's walk of the tree finds them in the sound ones,
// and they convert in their order.
TEST(DamagedDocuments, ATreeCountingOnePageMoreOverManyFreeEntriesKeepsItsPages) {
  struct Case {
    const char* kind;
    const char* options;
    bool sound;  // the peers read it
  } cases[] = {
      {"count-python", "--pages 6 --free 100000 --megabytes 2", true},
      {"count-xrefstream", "--pages 6 --free 100000 --megabytes 1", true},
      {"count-reportlab", "--pages 6 --free 100000", true},
      {"count-ghostscript", "--pages 6 --free 50000 --megabytes 1", true},
      {"count-python", "--pages 6 --free 50000 --damage-page-headers", false},
  };
  TempFolder dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.options);
    const std::string file = dir / "counted.pdf";
    MakeRepairFile(c.kind, file, c.options);
    std::string qpdfPages, pdfinfo;
    testsupport::Run("pdfinfo " + Quote(file) + " | grep '^Pages:' | tr -s ' '", &pdfinfo);
    ASSERT_EQ(pdfinfo, "Pages: 7\n") << "the tree counts one page more";
    if (c.sound) {
      testsupport::Run("qpdf --json --json-key=pages " + Quote(file) +
                           " | /usr/bin/python3 -c 'import json, sys; print(len(json.load(sys.stdin)[\"pages\"]))'",
                       &qpdfPages);
      ASSERT_EQ(qpdfPages, "6\n");
    }
    PDFDocument doc;
    ASSERT_TRUE(doc.Open(U(file).c_str(), nullptr)) << doc.GetLastError();
    EXPECT_EQ(doc.GetPageCount(), 6);
    std::vector<PageRange> all{{1, 0}};
    ASSERT_TRUE(doc.ConvertToText(U(dir / "out.txt").c_str(), 1, all.data())) << doc.GetLastError();
    EXPECT_EQ(TextMarkers(dir / "out.txt"), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  }
}

// Files no repair can root (no catalog, no page), of 60,000 objects that call themselves object
// streams but carry no stream, made three ways: bare, with one real stream at the file's end that
// each would take as its own, with a table and a trailer without a root. Each is refused as damaged
// beyond repair, as poppler refuses it.
TEST(DamagedDocuments, ObjectsCallingThemselvesObjectStreamsWithoutStreamsAreRefused) {
  TempFolder dir;
  for (const char* kind : {"objstm-bare", "objstm-stream-end", "objstm-no-root"}) {
    SCOPED_TRACE(kind);
    const std::string file = dir / "headers.pdf";
    MakeRepairFile(kind, file, "--objects 60000");
    EXPECT_EQ(testsupport::Run("pdfinfo " + Quote(file)), 1);
    PDFDocument doc;
    EXPECT_FALSE(doc.Open(U(file).c_str(), nullptr));
    EXPECT_EQ(doc.GetLastErrorCode(), kPDErrBadFile);
    EXPECT_NE(doc.GetLastError().find("the file is damaged and could not be repaired"), std::string::npos)
        << doc.GetLastError();
  }
}
