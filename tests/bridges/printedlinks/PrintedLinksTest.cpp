// A Word document printed with its links recoloured, as the printer side gets it: a real print of
// the office suite, its hyperlink records, the job's files left beside it. Checked with pdfminer
// (annotations, character colours) and pdftotext (where the words are).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <future>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>

#include "LinkAreas.h"
#include "LinkPlan.h"
#include "PrintLinksDocument.h"
#include "PrintedLinks.h"
#include "PrinterJobSettings.h"
#include "RunFolder.h"
#include "TextEncoding.h"

namespace {

namespace fs = std::filesystem;

// The build has to define VOZIVO_TEST_DATA as a string literal.
const fs::path kData = fs::path(VOZIVO_TEST_DATA) / "office";

// The records' colours are 0x00BBGGRR.
int32_t Bgr(uint32_t rgb) { return int32_t((rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF)); }

// Colours are given here as 0xRRGGBB and turned round for the record: the marker 0xAB1153 is
// stored as 0x5311AB. The name starts out equal to the text; bookmark links replace it with the
// bookmark's name.
HyperlinkColorRecord Record(const char16_t* text, const char* address, uint32_t colour, uint32_t marker) {
  HyperlinkColorRecord r;
  r.displayText = text;
  r.address = address;
  r.name = r.displayText;
  r.textColor = Bgr(colour);
  r.markerColor = Bgr(marker);
  r.carriesTarget = 1;
  return r;
}

// The records of recoloured.fodt, whose print is recoloured-print.pdf.
std::vector<HyperlinkColorRecord> PrintedRecords() {
  // Three records share the text "Map" and the address, and two of them the colour as well; the
  // marker is what tells them apart on the page.
  std::vector<HyperlinkColorRecord> records = {
      Record(u"the survey website", "https://example.org/harbour", 0x000080, 0xAB1153),
      Record(u"the soundings of the harbour office", "mailto:office@example.org", 0x000080, 0x3C5A7E),
      Record(u"Map", "https://example.org/map", 0xC00000, 0xC92105),
      Record(u"Map", "https://example.org/map", 0xC00000, 0x0E4DC7),
      Record(u"Map", "https://example.org/map", 0x0000FF, 0x63960B),
      Record(u"the inventory", "", 0x007000, 0x8C14E6)};
  // The reference stays valid because nothing is added to the vector afterwards. A bookmark link
  // has no address but a second marker, the one that the bookmark's own text was printed in.
  HyperlinkColorRecord& bookmark = records.back();
  bookmark.name = u"inventory";
  bookmark.isBookmarkLink = 1;
  bookmark.targetColor = Bgr(0x000000);
  bookmark.targetMarkerColor = Bgr(0xE9782F);
  return records;
}

// folder_ refers into run_, so run_ has to be declared first: members are initialised in the order
// of their declaration.
class PrintedLinks : public testing::Test {
 protected:
  testsupport::RunFolder run_{"printed-links"};
  const fs::path& folder_ = run_.path();
};

}  // namespace

// Seven colours are the markers of the six links and the one of the bookmark. Annotations are
// counted by line and not by record: the three "Map" records give one, while the mail link,
// printed over two lines, gives two.
TEST_F(PrintedLinks, ARealPrintGetsItsLinksOverTheirTextAndItsColoursBack) {
  const RestoredLinks restored = RestorePrintedLinks(testsupport::ReadFile(kData / "recoloured-print.pdf"), PrintedRecords());
  EXPECT_EQ(restored.coloursFound, 7);
  EXPECT_EQ(restored.annotations, 5);
  const fs::path out = folder_ / "restored.pdf";
  std::ofstream(out, std::ios::binary) << restored.pdf;
  std::string check;
  // qpdf ends with 0 when it finds neither errors nor warnings; its output becomes the failure
  // message.
  EXPECT_EQ(testsupport::Run("qpdf --check " + testsupport::Quote(out.string()), &check), 0) << check;

  ExpectPrintLinksDocumentLinks(out.string());
  std::vector<PdfCharLine> lines;
  std::string error;
  ASSERT_TRUE(ReadPdfCharColours(out.string(), 1, lines, &error)) << error;
  ExpectPrintLinksDocumentColours(lines);
  // No character may still be drawn in a marker colour after the restoring.
  for (const HyperlinkColorRecord& record : PrintedRecords()) {
    for (int32_t marker : {record.markerColor, record.targetMarkerColor}) {
      // A record without a target marker has 0 there, which is also black, the colour of ordinary
      // text, so it cannot be searched for.
      if (marker != 0) {
        EXPECT_EQ(CharsColoured(lines, RgbText(marker)), "") << RgbText(marker);
      }
    }
  }
}

TEST_F(PrintedLinks, LinksPrintedOnSeveralPagesTakeOneAnnotationALineOnEach) {
  // As a link in a page header is: the same markers on every page (qpdf prints the pages twice).
  const fs::path twice = folder_ / "twice.pdf";
  const std::string source = (kData / "recoloured-print.pdf").string();
  ASSERT_EQ(testsupport::Run("qpdf --empty --pages " + source + " " + source + " -- " + twice.string()), 0);
  const RestoredLinks restored = RestorePrintedLinks(testsupport::ReadFile(twice), PrintedRecords());
  // Twice the five annotations of the single print.
  EXPECT_EQ(restored.annotations, 10);
  const fs::path out = folder_ / "restored.pdf";
  std::ofstream(out, std::ios::binary) << restored.pdf;
  std::map<std::pair<int, std::string>, int> count;
  for (const testsupport::PdfLinkArea& area : testsupport::ReadPdfLinkAreas(out.string())) ++count[{area.box.page, area.target}];
  // Pages count from 0 and the print has two of them, so 0 and 2 are the first page of either
  // copy. The bookmark link of the second copy also leads to #1, the place in the first copy.
  for (int page : {0, 2}) {
    EXPECT_EQ((count[{page, "https://example.org/map"}]), 1) << page;
    EXPECT_EQ((count[{page, "mailto:office@example.org"}]), 2) << page;
    EXPECT_EQ((count[{page, "#1"}]), 1) << page;  // where the bookmark was printed first
  }
}

TEST_F(PrintedLinks, MarkersThatAreNotPrintedChangeNothing) {
  // Records of another document: none of their colours is on these pages.
  std::vector<HyperlinkColorRecord> records = {Record(u"elsewhere", "https://example.org/", 0x000080, 0x102030)};
  const RestoredLinks restored = RestorePrintedLinks(testsupport::ReadFile(kData / "recoloured-print.pdf"), records);
  EXPECT_EQ(restored.coloursFound, 0);
  EXPECT_EQ(restored.annotations, 0);
  const fs::path out = folder_ / "unchanged.pdf";
  std::ofstream(out, std::ios::binary) << restored.pdf;
  EXPECT_TRUE(testsupport::ReadPdfLinkAreas(out.string()).empty());
  std::vector<PdfCharLine> lines;
  std::string error;
  ASSERT_TRUE(ReadPdfCharColours(out.string(), 1, lines, &error)) << error;
  // 171,17,83 is 0xAB1153 in decimal, the marker of the website link. It is still on the page
  // because no record asked for it to be replaced.
  EXPECT_EQ(CharsColoured(lines, "171,17,83"), "thesurveywebsite");
  // And a PDF that is none is an error, not a crash.
  EXPECT_THROW(RestorePrintedLinks("%PDF-1.4 not really", PrintedRecords()), std::runtime_error);
}

TEST(LinkPlans, RecordsBecomeColoursToDrawAgainAndPlacesToGo) {
  HyperlinkColorRecord web = Record(u"Straße", "https://example.org/straße plan", 0x0000FF, 0x010203);
  HyperlinkColorRecord first = Record(u"to the end", "", 0x000000, 0x040506);
  first.name = u"end";
  first.isBookmarkLink = 1;
  first.targetColor = Bgr(0x112233);
  first.targetMarkerColor = Bgr(0x0A0B0C);
  // Copies the target marker too, so the two links differ in their own marker alone.
  HyperlinkColorRecord second = first;  // a second link to the same bookmark
  second.markerColor = Bgr(0x070809);
  HyperlinkColorRecord place = Record(u"page three", "bkm://bkmpage2", 0x000000, 0x0D0E0F);
  HyperlinkColorRecord lost = Record(u"gone", "", 0x00FF00, 0x101112);  // its bookmark was not found
  const LinkPlan plan = PlanLinks({web, first, second, place, lost});

  const std::vector<std::pair<uint32_t, uint32_t>> swaps = {{0x010203, 0x0000FF}, {0x040506, 0x000000}, {0x0A0B0C, 0x112233},
                                                            {0x070809, 0x000000}, {0x0D0E0F, 0x000000}, {0x101112, 0x00FF00}};
  ASSERT_EQ(plan.swaps.size(), swaps.size());
  for (size_t i = 0; i < swaps.size(); ++i) {
    EXPECT_EQ(plan.swaps[i].from, swaps[i].first) << i;
    EXPECT_EQ(plan.swaps[i].to, swaps[i].second) << i;
  }
  ASSERT_EQ(plan.links.size(), 3u);
  // The address is escaped as UTF-8 bytes: ß is C3 9F and becomes %C3%9F, the blank becomes %20,
  // and the slashes and the colon stay.
  EXPECT_EQ(plan.links[0].uri, "https://example.org/stra%C3%9Fe%20plan");
  EXPECT_EQ(plan.links[0].marker, 0x010203u);
  // A link to a bookmark has no URI; it carries the marker that shows where the bookmark was
  // printed.
  for (int i : {1, 2}) {
    EXPECT_EQ(plan.links[i].uri, "");
    EXPECT_EQ(plan.links[i].targetMarker, 0x0A0B0C);
  }
  EXPECT_EQ(plan.links[2].marker, 0x070809u);
}

// Glyphs of the wanted colour become one rectangle for each printed line, and a small gap between
// words does not split it.
TEST(LinkPlans, GlyphsJoinIntoOneAreaALine) {
  // Takes left, bottom, right and top with y growing upwards, and fills the four corners of the
  // cell from them.
  auto glyph = [](int page, double left, double bottom, double right, double top, uint32_t colour = 1) {
    PDSwappedGlyph g;
    g.page = page;
    g.colour = colour;
    g.cell.tl = {FloatToASFixed(left), FloatToASFixed(top)};
    g.cell.tr = {FloatToASFixed(right), FloatToASFixed(top)};
    g.cell.br = {FloatToASFixed(right), FloatToASFixed(bottom)};
    g.cell.bl = {FloatToASFixed(left), FloatToASFixed(bottom)};
    return g;
  };
  // A word, a blank's gap, a word; the next line from the margin; the next page; another colour.
  const std::vector<PDSwappedGlyph> glyphs = {glyph(0, 100, 700, 106, 712), glyph(0, 106, 700, 112, 712),
                                              glyph(0, 115, 700, 121, 712), glyph(0, 500, 700, 506, 712, 2),
                                              glyph(0, 72, 686, 78, 698),   glyph(1, 72, 700, 78, 712)};
  // The cells 100-106, 106-112 and 115-121 join over the gap of 3 into 100-121. The glyph at 500
  // has colour 2 and is left out. The cell at bottom 686 starts a second area, and the one on page
  // 1 a third.
  const std::vector<LinkArea> areas = AreasOfColour(glyphs, 1);
  ASSERT_EQ(areas.size(), 3u);
  // Whole numbers pass through the fixed-point format unchanged, so an exact comparison holds.
  EXPECT_EQ(areas[0].left, 100);
  EXPECT_EQ(areas[0].right, 121);
  EXPECT_EQ(areas[1].bottom, 686);
  EXPECT_EQ(areas[2].page, 1);
}

TEST_F(PrintedLinks, AJobsHyperlinkFileIsReadOnlyWhenItIsTheUsersOwnWholeFile) {
  // The job's folder holds its settings, which name the printed copy; the hyperlink file lies
  // beside the copy.
  const fs::path job = folder_ / "job", temp = folder_ / "temp";
  fs::create_directories(job);
  fs::create_directories(temp);
  const std::string pdf = (job / "out.pdf").string();
  const std::string copy = (temp / "__0A1B2C3D__.doc").string();
  // The path is worked out from the folder and the name of the printed copy, so the test writes to
  // the place where the reader will look.
  const std::string linkFile = HyperlinkFilePath(temp.string(), copy);
  const std::string settings = PrinterJobSettingsPathFor(pdf);
  std::string error;
  ASSERT_TRUE(WriteHyperlinkFile((folder_ / "good.tmp").string(), PrintedRecords(), error)) << error;
  const std::string good = testsupport::ReadFile(folder_ / "good.tmp");

  // Creates the settings file if it is missing, as the cases start without one.
  auto name = [&](const std::u16string& document) {
    PrinterJobSettings(win::Utf8ToUtf16(settings)).SetDocumentName(document.c_str());
  };
  auto nameCopy = [&] { name(win::Utf8ToUtf16(copy)); };
  auto write = [&](const std::string& bytes) { std::ofstream(linkFile, std::ios::binary) << bytes; };
  // A job whose settings are missing or name no document succeeds with no links, but once a
  // document is named, a missing or damaged hyperlink file is an error. The file starts with a
  // four-byte count, low byte first: FF FF FF 7F is 2147483647, and four bytes FF are -1. In "one
  // record short" the count still says six while the last record is cut off.
  struct Case {
    const char* name;
    std::function<void()> make;
    bool ok;
    size_t records;
  } cases[] = {
      {"no settings: no links", [] {}, true, 0},
      {"settings that name no document", [&] { name(u""); }, true, 0},
      {"the user's own file", [&] { nameCopy(), write(good); }, true, 6},
      {"a relative document name", [&] { name(u"__0A1B2C3D__.doc"), write(good); }, false, 0},
      {"no hyperlink file", [&] { nameCopy(); }, false, 0},
      {"a link to the file", [&] { nameCopy(), fs::create_symlink(folder_ / "good.tmp", linkFile); }, false, 0},
      {"a pipe in its place", [&] { nameCopy(), mkfifo(linkFile.c_str(), 0600); }, false, 0},
      {"one record short", [&] { nameCopy(), write(good.substr(0, good.size() - HYPERLINK_RECORD_SIZE)); }, false, 0},
      {"a count beyond the limit", [&] { nameCopy(), write(std::string("\xFF\xFF\xFF\x7F", 4) + good.substr(4)); }, false, 0},
      {"a negative count", [&] { nameCopy(), write(std::string("\xFF\xFF\xFF\xFF", 4)); }, false, 0},
      {"settings that are a link",
       [&] {
         // The settings keep their content and are reached through a link, so the link alone can
         // be the reason for the refusal.
         nameCopy(), write(good);
         fs::rename(settings, folder_ / "settings.ini");
         fs::create_symlink(folder_ / "settings.ini", settings);
       },
       false, 0},
      // Nobody ever writes into it: a read that waited for a writer would wait for ever.
      {"settings that are a pipe", [&] { write(good), mkfifo(settings.c_str(), 0600); }, false, 0},
      {"settings too large to be settings",
       [&] { nameCopy(), write(good), std::ofstream(settings, std::ios::app) << std::string(70000, ';') << "\r\n"; },
       false, 0},
      {"settings written by another program",
       [&] {
         // Bare LF, a section name in capitals and blanks around key and value: the document must
         // still be found, and with it all six records.
         write(good);
         std::ofstream(settings, std::ios::binary) << "; job 12\n[pdf]\nFile0=x.pdf\n[DOCUMENT]\n  NAME = " << copy << "  \r\n";
       },
       true, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous case left. Writing over a leftover pipe would block, and writing
    // through a leftover link would change the file behind it. fs::remove takes away a link itself
    // and does not mind a missing path.
    for (const fs::path& path : {fs::path(linkFile), fs::path(settings), folder_ / "settings.ini"}) fs::remove(path);
    c.make();
    std::vector<HyperlinkColorRecord> records;
    error.clear();
    // Runs on a thread of its own, so that a read that blocks on a pipe shows up as a failure and
    // does not hang the whole program.
    auto read = std::async(std::launch::async, [&] { return ReadJobHyperlinks(pdf, records, error); });
    // Ten seconds are far more than a read of these small files needs. If it still waits, opening
    // the pipe for writing wakes it, and O_NONBLOCK keeps that open from blocking in its turn when
    // nobody reads.
    if (read.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      ADD_FAILURE() << "the read waits";
      // A writer lets it go on.
      close(open(settings.c_str(), O_WRONLY | O_NONBLOCK));
    }
    // get waits for the thread to end, so the records and the error below are complete. An error
    // text must be there exactly when the read failed.
    EXPECT_EQ(read.get(), c.ok) << error;
    EXPECT_EQ(records.size(), c.records);
    EXPECT_EQ(error.empty(), c.ok) << error;
  }
  fs::remove(linkFile);
  nameCopy();
  // Another user's file is not read (the superuser can make one to try).
  if (geteuid() == 0) {
    // The content is the good file's, so the owner is the one thing that can make the read fail.
    write(good);
    ASSERT_EQ(chown(linkFile.c_str(), 65534, 65534), 0);
    std::vector<HyperlinkColorRecord> records;
    EXPECT_FALSE(ReadJobHyperlinks(pdf, records, error));
  }
}

TEST(LinkPlans, ABookmarkLinkWhoseTargetHasNoMarkerGoesNowhere) {
  // The bookmark had no character to mark: its record's target marker stayed 0 (black), which the
  // text of the page is printed in.
  HyperlinkColorRecord place = Record(u"to the place", "", 0x000080, 0x0A0B0C);
  place.isBookmarkLink = 1;
  const LinkPlan plan = PlanLinks({place});
  // The link is dropped but its swap stays, as the text would otherwise keep the marker colour
  // 0x0A0B0C on the page.
  EXPECT_TRUE(plan.links.empty());
  ASSERT_EQ(plan.swaps.size(), 1u);
  EXPECT_EQ(plan.swaps[0].from, 0x0A0B0Cu);
}

// Holds LinkAreaJoiner against a plain search that is slow but easy to check. Both get the same
// cells in the same order and must agree on the areas, their links and their order.
TEST(LinkPlans, AreasJoinAsASearchOfEveryEarlierAreaOfTheirLinkWouldJoinThem) {
  // Glyph cells of three links strewn over two pages in lines of several heights, some
  // overlapping: each joins the latest area of its link that it continues.
  std::mt19937 random(55);
  auto uniform = [&](double from, double to) { return std::uniform_real_distribution<double>(from, to)(random); };
  for (int round = 0; round < 20; ++round) {
    std::vector<std::pair<size_t, LinkArea>> added;
    for (int i = 0; i < 400; ++i) {
      // Heights run from 5.4 to 26.4. The 20 lines lie 14 apart and shift by up to 4, so tall
      // cells reach into neighbouring lines and several earlier areas can compete for one cell.
      const double height = std::array<double, 4>{6, 10, 12, 24}[random() % 4] * uniform(0.9, 1.1);
      const double bottom = 100 + 14 * double(random() % 20) + uniform(-4, 4), left = uniform(50, 500);
      added.push_back({random() % 3, {int32_t(random() % 2), left, bottom, left + uniform(1, 40), bottom + height}});
    }
    // The reference result. The search runs from the newest area backwards and stops at the first
    // one of the same link that the cell continues; if there is none, the cell starts an area of
    // its own.
    std::vector<std::pair<size_t, LinkArea>> expected;
    for (const auto& [link, area] : added) {
      auto joined = expected.rend();
      for (auto it = expected.rbegin(); it != expected.rend() && joined == expected.rend(); ++it)
        if (it->first == link && ContinuesLine(it->second, area)) joined = it;
      if (joined != expected.rend()) Join(joined->second, area);
      else expected.emplace_back(link, area);
    }
    LinkAreaJoiner joiner;
    for (const auto& [link, area] : added) joiner.Add(link, area);
    ASSERT_EQ(joiner.Areas().size(), expected.size()) << round;
    for (size_t i = 0; i < expected.size(); ++i) {
      const LinkArea &a = joiner.Areas()[i].second, &b = expected[i].second;
      EXPECT_EQ(joiner.Areas()[i].first, expected[i].first);
      // Compared without a tolerance: joining the same cells in the same order leaves no room for
      // rounding differences.
      EXPECT_TRUE(a.page == b.page && a.left == b.left && a.bottom == b.bottom && a.right == b.right && a.top == b.top)
          << round << " " << i;
    }
  }
}

// With no time allowed the job keeps its PDF byte for byte, and the outcome says why; the links
// are given up and not the print.
TEST_F(PrintedLinks, AJobWhoseLinksTakeLongerThanAllowedPrintsWithoutThem) {
  const fs::path job = folder_ / "job", temp = folder_ / "temp";
  fs::create_directories(job);
  fs::create_directories(temp);
  const std::string pdfPath = (job / "out.pdf").string(), copy = (temp / "__0A1B2C3D__.doc").string();
  PrinterJobSettings(win::Utf8ToUtf16(PrinterJobSettingsPathFor(pdfPath))).SetDocumentName(win::Utf8ToUtf16(copy).c_str());
  std::string error;
  ASSERT_TRUE(WriteHyperlinkFile(HyperlinkFilePath(temp.string(), copy), PrintedRecords(), error)) << error;
  const std::string printed = testsupport::ReadFile(kData / "recoloured-print.pdf");

  // A copy, because RestoreLinksOfJob changes the text it is given; the original serves for the
  // comparison.
  std::string pdf = printed;
  JobLinksOutcome outcome = RestoreLinksOfJob(pdf, pdfPath, std::chrono::milliseconds(0));
  EXPECT_TRUE(outcome.failed);
  EXPECT_NE(outcome.note.find("time allowed"), std::string::npos) << outcome.note;
  EXPECT_EQ(pdf, printed);
  // This function takes a point in time instead of a duration, and one that has already come makes
  // it throw.
  EXPECT_THROW(RestorePrintedLinks(printed, PrintedRecords(), std::chrono::steady_clock::now()), std::runtime_error);

  // The same text and the same job files again, now with the default limit. That it succeeds shows
  // that the limit alone caused the failure above. The note counts the same five annotations as
  // the test of the real print.
  outcome = RestoreLinksOfJob(pdf, pdfPath);
  EXPECT_FALSE(outcome.failed) << outcome.note;
  EXPECT_EQ(outcome.note.rfind("5 links restored", 0), 0u) << outcome.note;
}
