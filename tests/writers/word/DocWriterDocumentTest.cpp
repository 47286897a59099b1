// Whole documents: what every file holds, the stories around text boxes, and what happens to
// documents that cannot be written.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <csignal>
#include <fstream>

#include "../officedrawing/OfficeArtParse.h"
#include "EngineLog.h"
#include "OfficeArtRecords.h"
#include "WordTestUtil.h"

using namespace wordtest;

namespace {

const uint8_t kFakePng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 1, 2, 3};

MSWordImage Picture(int32_t format = kPicturePng) {
  MSWordImage image;
  image.left = 1440, image.top = 1440, image.right = 2880, image.bottom = 2880;
  image.pixelWidth = image.pixelHeight = 2;
  image.format = format;
  image.data = kFakePng;
  image.dataSize = sizeof kFakePng;
  return image;
}

MSWordTextBox Box(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  MSWordTextBox b;
  b.left = b.innerLeft = left;
  b.top = b.innerTop = top;
  b.right = b.innerRight = right;
  b.bottom = b.innerBottom = bottom;
  return b;
}

// The spids of the shapes in the drawing of the main document.
std::vector<uint32_t> ShapeIds(const doctest::DocFile& doc) {
  std::vector<uint8_t> dgg = doc.Table(50);
  std::vector<officearttest::Record> records;
  std::string error;
  size_t afterGroup = 8 + ole::GetU32(&dgg.at(4));
  officearttest::ParseRecords(dgg, afterGroup + 1, dgg.size(), &records, &error);
  std::vector<const officearttest::Record*> sps;
  for (const auto& r : records) r.FindAll(officeart::kSp, &sps);
  std::vector<uint32_t> ids;
  for (const auto* sp : sps) ids.push_back(sp->U32(0));
  return ids;
}

}  // namespace

TEST(DocWriterDocument, AnEmptyPageHoldsOneParagraphMark) {
  WrittenDoc d([](DocWriter&) {});
  ASSERT_TRUE(d.ok());
  EXPECT_EQ(d.doc().Text(), u"\r");
  EXPECT_EQ(d.doc().StoryLength(0), 1u);
  EXPECT_EQ(d.doc().StoryLength(5), 0u);
  EXPECT_EQ(d.doc().Lcb(56), 0u);  // no text boxes
  EXPECT_EQ(d.doc().Fc(0), 0u);    // the style sheet
  EXPECT_EQ(d.doc().Lcb(0), 158u);
  EXPECT_EQ(d.doc().Lcb(1), 158u);
  EXPECT_EQ(d.doc().Lcb(31), 500u);  // document properties
  EXPECT_EQ(d.doc().Plc(6, 12).second.size(), 1u);  // one section
  // Without big paragraphs there is no "Data" stream.
  std::vector<std::u16string> streams = d.doc().Container().StreamPaths();
  std::sort(streams.begin(), streams.end());
  EXPECT_EQ(streams, (std::vector<std::u16string>{u"\x0001" u"CompObj", u"\x0005" u"DocumentSummaryInformation",
                                                  u"\x0005SummaryInformation", u"1Table", u"WordDocument"}));
}

TEST(DocWriterDocument, ADocumentWithoutPagesStillHasAParagraphAndASection) {
  WrittenDoc d([](DocWriter&) {}, false);
  ASSERT_TRUE(d.ok());
  EXPECT_EQ(d.doc().Text(), u"\r");
  EXPECT_EQ(d.doc().Plc(6, 12).second.size(), 1u);
}

TEST(DocWriterDocument, TextBoxTextFollowsTheMainTextAndEndsWithTheClosingMark) {
  WrittenDoc d([](DocWriter& w) {
    MSWordTextBox box = Box(2000, 2000, 6000, 3000);
    box.alignment = 1;
    int32_t id = w.BeginTextBox(&box);
    EXPECT_EQ(id, 1026);
    MSWordCharFormat f = Format();
    w.SetCharFormat(&f);
    MSWordParaFormat p = Frame(2000, 2000);
    ASSERT_TRUE(w.BeginParagraph(&p));
    w.WriteText(u"boxed");
    w.EndParagraph(false);
    w.EndTextBox();
  });
  ASSERT_TRUE(d.ok());
  uint32_t main = d.doc().StoryLength(0), boxes = d.doc().StoryLength(5);
  EXPECT_GT(boxes, 0u);
  EXPECT_EQ(d.doc().Text().size(), main + boxes + 1);  // the closing mark
  EXPECT_EQ(d.doc().Text()[main - 2], 8);              // the box's anchor, then the page's mark
  EXPECT_EQ(d.doc().Text().substr(main), u"boxed\r\r\r\r");
  auto [cps, entries] = d.doc().Plc(56, 22);
  ASSERT_EQ(entries.size(), 2u);  // the box and the final entry
  EXPECT_EQ(cps[0], 0);
  EXPECT_EQ(ole::GetU32(&entries[0][14]), 1026u);  // lid: the shape
  EXPECT_EQ(int32_t(ole::GetU32(&entries[1][0])), -1);
  auto [breakCps, breaks] = d.doc().Plc(75, 6);
  ASSERT_EQ(breaks.size(), 2u);
  EXPECT_EQ(int16_t(ole::GetU16(&breaks[0][0])), 0);
  EXPECT_EQ(int16_t(ole::GetU16(&breaks[1][0])), -1);
  auto [anchorCps, anchors] = d.doc().Plc(40, 26);
  ASSERT_EQ(anchors.size(), 1u);
  EXPECT_EQ(anchorCps[0], int32_t(main - 2));
  EXPECT_EQ(doctest::FindSprm(d.doc().ParagraphAt(int32_t(main))->sprms, 0x2461)->Int(), 1);
}

TEST(DocWriterDocument, WideTableRowsKeepTheirDefinitionInTheDataStream) {
  WrittenDoc d([](DocWriter& w) {
    MSWordTextBox box = Box(100, 1000, 12000, 2000);
    w.BeginTextBox(&box);
    w.BeginTable(100, 1000);
    w.BeginRow();
    for (int i = 0; i < 30; ++i) {
      MSWordTableCell cell;
      cell.left = 300 * i;
      cell.right = 300 * (i + 1);
      cell.shading = 0xFFFFFF;
      w.BeginCell();
      w.EndCell(&cell);
    }
    w.EndRow(400, true);
    w.EndTable();
    w.EndTextBox();
  });
  ASSERT_TRUE(d.ok());
  std::vector<uint8_t> data;
  EXPECT_TRUE(d.doc().Container().ReadStream(u"Data", &data));
  int32_t rowMark = d.doc().Find(std::u16string(31, u'\x07'));
  ASSERT_GE(rowMark, 0);
  const doctest::PropertyRun* row = d.doc().ParagraphAt(rowMark + 30);
  ASSERT_NE(row, nullptr);
  const doctest::Sprm* def = doctest::FindSprm(row->sprms, 0xD608);
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->operand[2], 30);
  // Shading lists are byte-sized: 22 cells at the most.
  EXPECT_EQ(doctest::FindSprm(row->sprms, 0xD612)->operand[0], 220);
}

TEST(DocWriterDocument, CloseTwiceWritesOnce) {
  oletest::TempFolder folder;
  std::string path = (folder / "twice.doc").string();
  DocWriter w;
  ASSERT_TRUE(w.Open(U16(path).c_str(), 0));
  BeginLetterPage(w);
  w.EndPage(true);
  ASSERT_TRUE(w.Close());
  EXPECT_TRUE(AntiwordOpens(path));  // a page and nothing on it
  std::ofstream(path, std::ios::app) << "marker";
  EXPECT_TRUE(w.Close());
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(bytes.substr(bytes.size() - 6), "marker");
}

// The writer object serves one document after another; nothing of the first reaches the second.
TEST(DocWriterDocument, ASecondDocumentStartsAfresh) {
  oletest::TempFolder folder;
  DocWriter w;
  std::string first = (folder / "first.doc").string(), second = (folder / "second.doc").string();
  ASSERT_TRUE(w.Open(U16(first).c_str(), 0));
  w.SetTitle(u"First");
  BeginLetterPage(w);
  MSWordImage a = Picture(), b = Picture();
  w.InsertImage(&a, nullptr);
  w.InsertImage(&b, nullptr);
  w.BeginPath();
  w.MoveTo(0, 0);
  for (int i = 1; i < 10000; ++i) w.LineTo(i, i % 2 * 50);
  w.PaintPath(false, nullptr);
  EXPECT_TRUE(w.Succeeded());  // a long path is written, not a failed document
  w.EndPage(true);
  ASSERT_TRUE(w.Close());

  ASSERT_TRUE(w.Open(U16(second).c_str(), 0));
  BeginLetterPage(w);
  MSWordImage c = Picture();
  EXPECT_EQ(w.InsertImage(&c, nullptr), 1026);
  w.EndPage(true);
  EXPECT_TRUE(w.Succeeded());
  ASSERT_TRUE(w.Close());
  EXPECT_TRUE(AntiwordOpens(first));
  EXPECT_TRUE(AntiwordOpens(second));
  doctest::DocFile doc;
  ASSERT_TRUE(doc.Open(second));
  EXPECT_EQ(ShapeIds(doc), (std::vector<uint32_t>{1024, 1026, 1025}));  // group, picture, background
  auto [cps, anchors] = doc.Plc(40, 26);
  ASSERT_EQ(anchors.size(), 1u);
  EXPECT_EQ(ole::GetU32(anchors[0].data()), 1026u);
  ole::CompoundFileReader reader;
  ASSERT_TRUE(reader.Open(second));
  std::vector<uint8_t> summary;
  reader.ReadStream(u"\x0005SummaryInformation", &summary);
  EXPECT_EQ(std::string(summary.begin(), summary.end()).find("First"), std::string::npos);
}

std::vector<std::string>& Logged() {
  static std::vector<std::string> lines;
  return lines;
}

void PaintZigzag(DocWriter& w, int points) {
  w.BeginPath();
  w.MoveTo(0, 0);
  for (int i = 1; i < points; ++i) w.LineTo(i, i % 2 * 50);
  w.PaintPath(false, nullptr);
}

// Paths too long for Word to draw whole cost a log line naming their page, never the document; a
// later document counts its own.
TEST(DocWriterDocument, LongPathsAreLoggedWithTheirPageAndTheDocumentSucceeds) {
  oletest::TempFolder folder;
  Logged().clear();
  SetEngineLogSink([](const char* line) { Logged().push_back(line); });
  DocWriter w;
  for (const char* name : {"first.doc", "second.doc"}) {
    std::string path = (folder / name).string();
    ASSERT_TRUE(w.Open(U16(path).c_str(), 0));
    BeginLetterPage(w);
    PaintZigzag(w, 9216);  // the longest drawn whole
    w.EndPage(false);
    BeginLetterPage(w);
    PaintZigzag(w, 20000);
    PaintZigzag(w, 70000);
    w.EndPage(false);
    BeginLetterPage(w);
    w.EndPage(true);
    EXPECT_TRUE(w.Succeeded());
    ASSERT_TRUE(w.Close());
    EXPECT_TRUE(AntiwordOpens(path));
  }
  SetEngineLogSink(nullptr);
  const std::string line =
      "Word document page 2: drawing simplified, 2 path(s) of more than 9216 points, which Word may draw in part; "
      "0 of them (more than 65535 points) written as several shapes, with 1 filled path(s) of more than 65535 "
      "points written as their box alone";
  EXPECT_EQ(Logged(), (std::vector<std::string>{line, line}));
}

TEST(DocWriterDocument, PicturesOtherThanJpegAndPngLeaveNoAnchor) {
  WrittenDoc d([](DocWriter& w) {
    MSWordImage dib = Picture(kPictureDib);
    EXPECT_EQ(w.InsertImage(&dib, nullptr), -1);
    MSWordImage none = Picture();
    none.data = nullptr;
    EXPECT_EQ(w.InsertImage(&none, nullptr), -1);
  });
  ASSERT_TRUE(d.ok());
  EXPECT_EQ(d.doc().Find(u"\x08"), -1);
  EXPECT_EQ(d.doc().Lcb(40), 0u);
}

TEST(DocWriterDocument, FontNamesAreBoundedAndSymbolFontsMarked) {
  std::string longName(100, 'N');
  WrittenDoc d([&](DocWriter& w) {
    Paragraph(w, u"long", 1440, Format(24, longName.c_str()));
    Paragraph(w, u"symbol", 2000, Format(24, "Wingdings 2"));
  });
  ASSERT_TRUE(d.ok());
  std::vector<uint8_t> fonts = d.doc().Table(15);
  ASSERT_GE(fonts.size(), 4u);
  uint32_t count = ole::GetU32(&fonts[0]);
  EXPECT_EQ(count, 5u);
  std::vector<std::u16string> names;
  size_t at = 4;
  for (uint32_t i = 0; i < count; ++i) {
    size_t size = size_t(fonts.at(at)) + 1;
    std::u16string name;
    for (size_t j = at + 40; j + 1 < at + size && fonts[j] | fonts[j + 1]; j += 2)
      name.push_back(char16_t(ole::GetU16(&fonts[j])));
    if (i == 4) {
      EXPECT_EQ(fonts[at + 1], 0x20);  // swiss
      EXPECT_EQ(ole::GetU16(&fonts[at + 2]), 400);
    }
    names.push_back(name);
    at += size;
  }
  EXPECT_EQ(at, fonts.size());
  EXPECT_EQ(names[3], std::u16string(65, u'N'));
  EXPECT_EQ(names[4], u" Wingdings 2");
}

TEST(DocWriterDocument, AFolderThatCannotTakeTheFileFailsOpen) {
  oletest::TempFolder folder;
  DocWriter w;
  std::string path = (folder / "missing" / "x.doc").string();
  EXPECT_FALSE(w.Open(U16(path).c_str(), 0));
  EXPECT_FALSE(w.ErrorText().empty());
  EXPECT_FALSE(w.Open(nullptr, 0));
  BeginLetterPage(w);  // calls after a failed Open do nothing
  Paragraph(w, u"x", 1440);
  w.EndPage(true);
  EXPECT_TRUE(w.Close());
  EXPECT_TRUE(folder.Files().empty());
}

// A full disk, simulated by a file-size limit in a child process: Close says so, and neither a
// partial document nor a temporary file is left.
TEST(DocWriterDocument, AWriteErrorFailsCloseAndLeavesNoFile) {
  oletest::TempFolder folder;
  std::string path = (folder / "full.doc").string();
  std::vector<uint8_t> big = oletest::Pattern(2 << 20, 5);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {256 * 1024, 256 * 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    DocWriter w;
    if (!w.Open(U16(path).c_str(), 0)) ::_exit(2);
    BeginLetterPage(w);
    MSWordImage image = Picture(kPictureJpeg);
    image.data = big.data();
    image.dataSize = int32_t(big.size());
    w.InsertImage(&image, nullptr);
    w.EndPage(true);
    ::_exit(w.Close() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_TRUE(folder.Files().empty());
}

// A frame reserved inside a line gets the text that arrives for it later, even when another
// box was filled in between.
TEST(DocWriterDocument, ReservedFramesGetTheirOwnText) {
  WrittenDoc d([](DocWriter& w) {
    w.BeginFlowRegion(1440, 1440, 10800, 5000);
    MSWordCharFormat f = Format();
    w.SetCharFormat(&f);
    MSWordParaFormat p = Frame(1440, 1440);
    w.BeginParagraph(&p);
    w.WriteText(u"line ");
    MSWordTextBox a = Box(5000, 1500, 8000, 2000);
    int32_t reserved = w.BeginTextBox(&a);
    w.EndParagraph(false);
    w.EndFlowRegion();
    MSWordTextBox b = Box(1440, 6000, 6000, 7000);
    w.BeginTextBox(&b);
    MSWordParaFormat q = Frame(1440, 6000);
    w.BeginParagraph(&q);
    w.WriteText(u"BBB");
    w.EndParagraph(false);
    w.EndTextBox();
    a.anchorId = reserved;
    EXPECT_EQ(w.BeginTextBox(&a), reserved);
    MSWordParaFormat r = Frame(5000, 1500);
    w.BeginParagraph(&r);
    w.WriteText(u"AAA");
    w.EndParagraph(false);
    w.EndTextBox();
  });
  ASSERT_TRUE(d.ok());
  // Each text box shape names, by its text id and client text box, the entry whose lid it is.
  auto [cps, entries] = d.doc().Plc(56, 22);
  ASSERT_EQ(entries.size(), 3u);
  std::vector<uint8_t> dgg = d.doc().Table(50);
  std::vector<officearttest::Record> records;
  std::string error;
  size_t afterGroup = 8 + ole::GetU32(&dgg.at(4));
  ASSERT_TRUE(officearttest::ParseRecords(dgg, afterGroup + 1, dgg.size(), &records, &error)) << error;
  std::vector<const officearttest::Record*> containers;
  records[0].FindAll(officeart::kSpContainer, &containers);
  int boxes = 0;
  for (const auto* c : containers) {
    const officearttest::Record* sp = c->Find(officeart::kSp);
    if (sp->instance != 202) continue;
    ++boxes;
    uint32_t spid = sp->U32(0);
    auto props = officearttest::ParseProperties(*c->Find(officeart::kOPT));
    int32_t number = officearttest::FindProperty(props, 0x0080)->value >> 16;
    EXPECT_EQ(int32_t(c->Find(officeart::kClientTextbox)->U32(0)) >> 16, number);
    ASSERT_GE(number, 1);
    EXPECT_EQ(ole::GetU32(&entries[size_t(number - 1)][14]), spid);
    std::u16string text = d.doc().Text().substr(d.doc().StoryLength(0) + size_t(cps[size_t(number - 1)]), 3);
    EXPECT_EQ(text, spid == 1026 ? u"AAA" : u"BBB");
  }
  EXPECT_EQ(boxes, 2);
}

TEST(DocWriterDocument, AParagraphJoinedAcrossManyRegionsStaysBounded) {
  WrittenDoc d([](DocWriter& w) {
    MSWordCharFormat f = Format();
    w.SetCharFormat(&f);
    for (int i = 0; i < 3000; ++i) {
      w.BeginFlowRegion(1440, 1440, 10800, 14400);
      MSWordParaFormat p = Frame(1440, 1440);
      p.leftIndent = 100 + i;
      p.spaceBefore = 50;
      w.BeginParagraph(&p);
      w.WriteText(u"x");
      w.EndParagraph(i < 2999);
      w.EndFlowRegion();
    }
  });
  ASSERT_TRUE(d.ok());
  EXPECT_NE(d.doc().Find(std::u16string(3000, u'x') + u"\r"), -1);
  const doctest::PropertyRun* para = d.doc().ParagraphAt(0);
  ASSERT_NE(para, nullptr);
  EXPECT_EQ(doctest::FindSprm(para->sprms, 0x845E)->Int(), 100);  // the first part's indent
  size_t bytes = 0;
  for (const doctest::Sprm& s : para->sprms) bytes += 2 + s.operand.size();
  EXPECT_LT(bytes, 4096u + 100);  // one part's properties past the bound at the most
}

// Word keeps no floating shapes in text-box text: a picture met in a box is anchored in the
// main text, where its page position holds.
TEST(DocWriterDocument, ShapesInsideATextBoxAreAnchoredInTheMainText) {
  WrittenDoc d([](DocWriter& w) {
    MSWordTextBox box = Box(2000, 2000, 6000, 4000);
    w.BeginTextBox(&box);
    MSWordImage image = Picture();
    EXPECT_EQ(w.InsertImage(&image, nullptr), 1027);
    Paragraph(w, u"in the box", 2000);
    w.EndTextBox();
  });
  ASSERT_TRUE(d.ok());
  uint32_t main = d.doc().StoryLength(0);
  std::u16string mainText = d.doc().Text().substr(0, main);
  EXPECT_EQ(std::count(mainText.begin(), mainText.end(), u'\x08'), 2);  // the box and the picture
  EXPECT_EQ(d.doc().Text().substr(main).find(u'\x08'), std::u16string::npos);
  auto [cps, anchors] = d.doc().Plc(40, 26);
  ASSERT_EQ(anchors.size(), 2u);
  for (int32_t cp : {cps[0], cps[1]}) EXPECT_EQ(d.doc().Text()[size_t(cp)], 8);
}

// Word keeps no text box in text-box text and no table in a table: the inner content flows on
// in the outer box or cell.
TEST(DocWriterDocument, NestedBoxesAndTablesFlowIntoTheOuterOne) {
  WrittenDoc d([](DocWriter& w) {
    MSWordTextBox outer = Box(1000, 1000, 9000, 5000);
    w.BeginTextBox(&outer);
    Paragraph(w, u"outer", 1000);
    MSWordTextBox inner = Box(2000, 2000, 4000, 3000);
    EXPECT_EQ(w.BeginTextBox(&inner), -1);
    Paragraph(w, u"inner", 2000);
    w.EndTextBox();
    w.BeginTable(1000, 3000);
    w.BeginRow();
    w.BeginCell();
    w.BeginTable(1000, 3000);
    w.BeginRow();
    w.BeginCell();
    w.BeginFlowRegion(1000, 3000, 2000, 3400);
    Paragraph(w, u"deep", 3000);
    w.EndFlowRegion();
    MSWordTableCell cell;
    cell.right = 1000;
    w.EndCell(&cell);
    w.EndRow(400, true);
    w.EndTable();
    w.EndCell(&cell);
    w.EndRow(400, true);
    w.EndTable();
    Paragraph(w, u"after", 4000);
    w.EndTextBox();
  });
  ASSERT_TRUE(d.ok());
  EXPECT_EQ(d.doc().Plc(40, 26).second.size(), 1u);  // one shape: the outer box
  std::u16string boxes = d.doc().Text().substr(d.doc().StoryLength(0));
  EXPECT_NE(boxes.find(u"outer\rinner\rdeep\r\r\x07\x07"), std::u16string::npos) << std::string(boxes.begin(), boxes.end());
  EXPECT_NE(boxes.find(u"after\r"), std::u16string::npos);
}
