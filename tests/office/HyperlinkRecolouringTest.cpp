// The recolouring pass over an in-memory document: unique marker colours, one record per link or
// per character, bookmark targets handed over, and every way the run ends empty.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <regex>
#include <set>

#include "CDocHyperlinksManager.h"
#include "FakeLinkDocument.h"
#include "LogLines.h"

namespace {

constexpr int32_t RED = 0x0000FF;  // Word keeps blue in the high byte
constexpr int32_t BLUE = 0xFF0000;
constexpr int32_t GREEN = 0x008000;
constexpr int32_t BLACK = 0;

// The sub-address stays empty; the runs below expect such a link to be recorded with
// isBookmarkLink 0.
LinkDocModel::Hyperlink WebLink(const std::u16string& text, const std::u16string& url) {
  LinkDocModel::Hyperlink link;
  link.textToDisplay = text;
  link.address = url;
  link.name = url;
  return link;
}

// The address stays empty and the sub-address names the bookmark, which is what the runs below
// expect to be recorded as a bookmark link.
LinkDocModel::Hyperlink BookmarkLink(const std::u16string& text, const std::u16string& mark) {
  LinkDocModel::Hyperlink link;
  link.textToDisplay = text;
  link.name = link.subAddress = mark;
  return link;
}

// One run of the manager over a fake document. Fill doc, hooks and failOpen before Go(), which
// hands them to the manager; copy and Records() have meaning only afterwards, and Records() would
// dereference a null manager before it.
struct Recolouring {
  std::shared_ptr<FakeLinkDocument> doc = std::make_shared<FakeLinkDocument>();
  HyperlinkHooks hooks;
  std::unique_ptr<CDocHyperlinksManager> manager;
  std::string copy;
  bool failOpen = false;

  void Go() {
    // The opener captures its own share of the document and the flag by value, so it doesn't
    // depend on this struct's address or on later changes to failOpen.
    auto doc_ = doc;
    const bool fail = failOpen;
    manager = std::make_unique<CDocHyperlinksManager>(
        [doc_, fail](const std::u16string&) -> std::shared_ptr<LinkDocModel> {
          if (fail) throw std::runtime_error("cannot open");
          return doc_;
        },
        hooks);
    copy = manager->GetHyperlinksFromDoc(u"/docs/report.doc");
  }
  const std::vector<HyperlinkColorRecord>& Records() { return manager->GetHyperlinksInfo(); }
};

// Grey means three equal bytes: 0x070707 is grey, 0x030201 is not. Byte order doesn't matter for
// this.
bool IsGrey(int32_t c) { return (c & 0xFF) == ((c >> 8) & 0xFF) && (c & 0xFF) == ((c >> 16) & 0xFF); }

}  // namespace

// Three draws make one colour, lowest byte first, so 1, 2, 3 gives 0x030201. The first link uses
// up five triples, four of them refused, and the second link two, the repeated 1, 2, 3 and then 4,
// 5, 6, which gives 0x060504.
TEST(HyperlinkRecolouring, MarkerColoursAvoidGreysPresetsDocumentColoursAndEachOther) {
  Recolouring run;
  auto& doc = *run.doc;
  auto body = doc.Add(u"Intro ", GREEN);
  doc.sentences.push_back(body);
  doc.shadows.push_back(0x123456);
  doc.links.push_back({WebLink(u"one", u"https://a.example"), doc.Add(u"one", BLUE)});
  doc.links.push_back({WebLink(u"two", u"https://b.example"), doc.Add(u"two", BLUE)});
  // This second sentence spans the whole text so far, so the links' blue is among the sentence
  // colours as well as the green of the introduction.
  doc.sentences.push_back({body.start, static_cast<int>(doc.colors.size())});
  // The first draws hit a grey, red 0xFF0000, a text colour, a shadow colour; then free colours,
  // of which the second link's first draw repeats the first link's marker.
  std::vector<int> draws = {7, 7, 7, 0, 0, 255, 0, 0x80, 0, 0x56, 0x34, 0x12, 1, 2, 3, 1, 2, 3, 4, 5, 6, 9, 9, 10};
  size_t next = 0;
  // The modulo starts the list again instead of letting at() throw, should the manager draw more
  // than the 24 numbers.
  run.hooks.random = [&] { return draws.at(next++ % draws.size()); };
  run.Go();
  ASSERT_FALSE(run.copy.empty());
  ASSERT_EQ(run.Records().size(), 2u);
  EXPECT_EQ(run.Records()[0].markerColor, 0x030201);
  EXPECT_EQ(run.Records()[1].markerColor, 0x060504);
  for (const auto& record : run.Records()) {
    EXPECT_FALSE(IsGrey(record.markerColor));
    for (int32_t taken : {0xFF0000, 0xFFFFFF, WORD_COLOR_MIXED, GREEN, BLUE, 0x123456})
      EXPECT_NE(record.markerColor, taken);
    EXPECT_EQ(record.textColor, BLUE);
  }
  // The glyphs carry the marker, the underline the colour the text had.
  EXPECT_EQ(doc.colors[doc.links[0].span.start], 0x030201);
  EXPECT_EQ(doc.underlines[doc.links[0].span.start], BLUE);
  EXPECT_EQ(doc.colors[body.start], GREEN);
}

// A link of one colour needs a single record, but one of several colours needs a record for each
// character, since a record holds just one original colour. The table fixes which colour changes
// count as several colours.
TEST(HyperlinkRecolouring, TextOfSeveralColoursGetsOneRecordPerCharacter) {
  struct Case {
    const char* what;
    bool bookmark;
    std::vector<int32_t> colors;  // of the link's characters
    std::u16string shown;
    size_t records;
  };
  // The two bookmark rows differ from the web rows on purpose: red, red, blue, red gives four
  // records for a web link but one for a bookmark link, while a change at the second character
  // splits the bookmark link too. In the last row blue follows the black character and still one
  // record is expected.
  const Case cases[] = {
      {"red then blue", false, {RED, RED, BLUE, BLUE}, u"rrbb", 4},
      {"one colour", false, {RED, RED, RED}, u"rrr", 1},
      {"web link, last but one differs", false, {RED, RED, BLUE, RED}, u"rrbr", 4},
      {"bookmark link, last but one differs", true, {RED, RED, BLUE, RED}, u"rrbr", 1},
      {"bookmark link, second differs", true, {RED, BLUE, RED, RED}, u"rbrr", 4},
      {"no display text, black ends the scan", false, {RED, BLACK, BLUE}, u"", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Recolouring run;
    auto& doc = *run.doc;
    // The span is taken before the characters are added, so its start is the index of the first
    // one. The bookmark's own text is added after them and doesn't shift it.
    FakeLinkDocument::Span span{static_cast<int>(doc.colors.size()), static_cast<int>(c.colors.size())};
    for (int32_t color : c.colors) doc.Add(u"x", color);
    if (c.bookmark) {
      doc.marks.push_back({u"target", doc.Add(u"Target", GREEN)});
      doc.links.push_back({BookmarkLink(c.shown, u"target"), span});
    } else {
      doc.links.push_back({WebLink(c.shown, u"https://example.org"), span});
    }
    run.Go();
    ASSERT_FALSE(run.copy.empty());
    ASSERT_EQ(run.Records().size(), c.records);
    // A set drops duplicates, so its size equals the number of records only if no two records
    // share a marker.
    std::set<int32_t> markers;
    for (size_t i = 0; i < run.Records().size(); ++i) {
      markers.insert(run.Records()[i].markerColor);
      // With one record per character, record i belongs to the character at span.start + i, which
      // must show the marker and keep its old colour in the underline.
      if (c.records > 1) {
        EXPECT_EQ(run.Records()[i].textColor, c.colors[i]);
        EXPECT_EQ(doc.colors[span.start + i], run.Records()[i].markerColor);
        EXPECT_EQ(doc.underlines[span.start + i], c.colors[i]);
      }
    }
    EXPECT_EQ(markers.size(), c.records);
    // The row without display text is left out here; for it only the number of records and markers
    // is checked.
    if (c.records == 1 && !c.shown.empty()) EXPECT_EQ(run.Records()[0].textColor, c.colors[0]);
  }
}

// Both links lead to the same place, so the bookmark is painted once and both records repeat its
// marker and its original colour. Only the later record has carriesTarget set, so the target isn't
// counted twice.
TEST(HyperlinkRecolouring, TwoLinksToOneBookmarkMarkItsFirstCharacterOnce) {
  Recolouring run;
  auto& doc = *run.doc;
  auto target = doc.Add(u"Chapter", GREEN);
  doc.marks.push_back({u"CHAPTER1", target});  // bookmarks match whatever the case
  doc.links.push_back({BookmarkLink(u"see", u"Chapter1"), doc.Add(u"see", BLUE)});
  doc.links.push_back({BookmarkLink(u"again", u"Chapter1"), doc.Add(u"again", BLUE)});
  doc.links.push_back({WebLink(u"web", u"https://example.org/ü"), doc.Add(u"web", BLUE)});
  run.Go();
  ASSERT_EQ(run.Records().size(), 3u);
  const auto& first = run.Records()[0];
  const auto& second = run.Records()[1];
  EXPECT_EQ(doc.bookmarkPaints, 1);
  EXPECT_EQ(first.isBookmarkLink, 1);
  EXPECT_EQ(first.targetColor, GREEN);
  EXPECT_EQ(doc.colors[target.start], first.targetMarkerColor);
  // Only the first character of the bookmark takes the marker; the second still has the original
  // green.
  EXPECT_EQ(doc.colors[target.start + 1], GREEN);
  EXPECT_EQ(first.carriesTarget, 0);
  EXPECT_EQ(second.carriesTarget, 1);
  EXPECT_EQ(second.targetMarkerColor, first.targetMarkerColor);
  EXPECT_EQ(second.targetColor, GREEN);
  EXPECT_NE(first.targetMarkerColor, first.markerColor);
  EXPECT_EQ(run.Records()[2].isBookmarkLink, 0);
  // The address goes from UTF-16 to UTF-8, where ü becomes the two bytes C3 BC.
  EXPECT_EQ(run.Records()[2].address, "https://example.org/\xC3\xBC");
}

TEST(HyperlinkRecolouring, ALinkToABookmarkWithoutCharactersTakesNoOtherLinksPlace) {
  // The model gives the bookmark no character (Word's for a place marked with nothing selected).
  Recolouring run;
  auto& doc = *run.doc;
  doc.marks.push_back({u"chapter", doc.Add(u"Chapter", GREEN)});
  // Adding an empty text gives a span of length zero, so this bookmark exists by name but has no
  // character to paint.
  doc.marks.push_back({u"place", doc.Add(u"", GREEN)});
  doc.links.push_back({BookmarkLink(u"see", u"chapter"), doc.Add(u"see", BLUE)});
  doc.links.push_back({BookmarkLink(u"there", u"place"), doc.Add(u"there", BLUE)});
  doc.links.push_back({BookmarkLink(u"again", u"place"), doc.Add(u"again", BLUE)});
  run.Go();
  ASSERT_EQ(run.Records().size(), 3u);
  // The first link does get a target marker, so the zeros expected below show that nothing is
  // carried over from its bookmark to the links that follow.
  EXPECT_NE(run.Records()[0].targetMarkerColor, 0);
  for (size_t i : {1u, 2u}) {
    EXPECT_EQ(run.Records()[i].isBookmarkLink, 1);
    EXPECT_EQ(run.Records()[i].targetMarkerColor, 0) << i;
    EXPECT_EQ(run.Records()[i].targetColor, 0) << i;
  }
}

TEST(HyperlinkRecolouring, CopyIsPrivateAndGoesWithTheManager) {
  Recolouring run;
  auto& doc = *run.doc;
  doc.links.push_back({WebLink(u"link", u"https://example.org"), doc.Add(u"link", BLUE)});
  run.Go();
  ASSERT_FALSE(run.copy.empty());
  EXPECT_TRUE(std::regex_search(run.copy, std::regex("/__[0-9A-F]{8}__\\.doc$"))) << run.copy;
  struct stat info;
  ASSERT_EQ(stat(std::filesystem::path(run.copy).parent_path().c_str(), &info), 0);
  // The mask keeps the nine permission bits; 0700 lets only the owner list or enter the folder.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_TRUE(std::filesystem::exists(run.copy));
  // Destroying the manager removes the folder as well as the copy in it, so a caller has to keep
  // the manager for as long as it uses the copy.
  run.manager.reset();
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(run.copy).parent_path()));
}

// An empty path is the sign of a run without a result, but the records gathered up to then stay:
// none if the links were not reached, one if stopped after the first, both if only saving failed.
TEST(HyperlinkRecolouring, RunsThatEndEmpty) {
  struct Case {
    const char* what;
    std::function<void(Recolouring&)> arrange;
    size_t recordsLeft;
  };
  const Case cases[] = {
      {"no links", [](Recolouring& run) { run.doc->links.clear(); }, 0},
      {"links cannot be read", [](Recolouring& run) { run.doc->failLinks = true; }, 0},
      {"stop before the first link",
       [](Recolouring& run) { run.hooks.stopRequested = [] { return true; }; }, 0},
      {"stop after the first link",
       [](Recolouring& run) {
         auto doc = run.doc;
         // The first character of the document belongs to the first link, so it stops being
         // 0xFF0000 once that link is painted; the stop then takes effect before the second.
         run.hooks.stopRequested = [doc] { return doc->colors[0] != 0xFF0000; };
       },
       1},
      {"copy cannot be saved", [](Recolouring& run) { run.doc->failSave = true; }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Recolouring run;
    run.doc->links.push_back({WebLink(u"a", u"https://a.example"), run.doc->Add(u"a", 0xFF0000)});
    run.doc->links.push_back({WebLink(u"b", u"https://b.example"), run.doc->Add(u"b", 0xFF0000)});
    // The change is made after the links are added, as one case clears them again, and before Go()
    // builds the manager.
    c.arrange(run);
    run.Go();
    EXPECT_EQ(run.copy, "");
    EXPECT_EQ(run.Records().size(), c.recordsLeft);
  }
  // Without hooks too, an exception from the opener must end in an empty path and not reach the
  // caller.
  CDocHyperlinksManager failing([](const std::u16string&) -> std::shared_ptr<LinkDocModel> {
    throw std::runtime_error("cannot open");
  });
  EXPECT_EQ(failing.GetHyperlinksFromDoc(u"/missing.doc"), "");
}

// Each case lists the whole log, so a missing, extra or misplaced line fails it. The shared runs
// of lines are joined to fit the point where the case ends.
TEST(HyperlinkRecolouring, LogTellsEachStepAndTheWordProcessorOutlivesTheDocument) {
  const LogLines start = {"CDocHyperlinksManager::GetHyperlinksFromDoc with file: /docs/report.doc",
                       "CreateDispatch Word.Application"};
  const LogLines opened = {"Open MS WORD", "Get all the hyperlinks to check if there are any"};
  // The last line comes from the deleter in the startApplication hook, so its place shows that the
  // application is released only after the document is closed.
  const LogLines closed = {"Close DOC file", "Quit MS WORD", "word processor ended"};
  const LogLines scanned = {"Get the inline shapes in the document",
                         "Get colors from all the inline shapes (like wordart). Inline shapes count: 1",
                         "Get colors from all the sentences. Sentences count: 1",
                         "Get colors from all the words in the sentence. Words count: 2",
                         "Start changing hyperlinks' text color and get all the info needed. Hyperlinks' count: 1",
                         "Save file in temp folder"};
  struct Case {
    const char* what;
    std::function<void(Recolouring&)> arrange;
    LogLines expect;
    bool saved = false;
  };
  const Case cases[] = {
      {"recoloured and saved", [](Recolouring&) {}, JoinLines({start, opened, scanned, closed}), true},
      {"the word processor does not start",
       [](Recolouring& run) { run.hooks.startApplication = []() -> std::shared_ptr<void> { throw std::runtime_error("none"); }; },
       start},
      {"the document does not open", [](Recolouring& run) { run.failOpen = true; },
       JoinLines({start, {"Open MS WORD", "Close DOC file: /docs/report.doc", "Quit MS WORD", "word processor ended"}})},
      {"no links", [](Recolouring& run) { run.doc->links.clear(); },
       JoinLines({start, opened, {"No hyperlinks in this DOC"}, closed})},
      {"the copy cannot be saved", [](Recolouring& run) { run.doc->failSave = true; },
       JoinLines({start, opened, scanned, {"Error saving the temp DOC file"}, closed})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared before run, the log is destroyed after it, so lines written while the manager is
    // being destroyed still have a place to go.
    LogLines log;
    Recolouring run;
    run.hooks.log = [&log](const std::string& line) { log.push_back(line); };
    run.hooks.startApplication = [&log] {
      // The integer only gives the shared pointer something to own; what counts is the deleter,
      // which runs when the last holder lets go.
      return std::shared_ptr<void>(new int(0), [&log](void* p) {
        log.push_back("word processor ended");
        delete static_cast<int*>(p);
      });
    };
    auto& doc = *run.doc;
    doc.shadows.push_back(0x010203);
    doc.sentences.push_back(doc.Add(u"I", GREEN));
    doc.links.push_back({WebLink(u"a", u"https://a.example"), doc.Add(u"a", BLUE)});
    // Stretching the sentence from one character to two takes in the link's blue letter next to
    // the green one. With mixed colours it is scanned word by word, which the expected word lines
    // depend on.
    doc.sentences.back().length = 2;  // "Ia": a sentence of two colours
    // This runs after the hooks are set, so a case can replace startApplication with one that
    // throws.
    c.arrange(run);
    run.Go();
    EXPECT_EQ(!run.copy.empty(), c.saved);
    EXPECT_EQ(log, c.expect);
  }
}
