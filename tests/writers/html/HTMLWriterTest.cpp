// The HTML page writer: its exact texts, point and colour forms, escaping, the SPAN elements a
// line needs for its changes of format, and a file that tidy and Python's parser accept.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "HTMLWriter.h"
#include "PdfFixtures.h"
#include "ShellCommand.h"

namespace {

// Binary mode keeps every byte as the writer put it, which the exact comparisons below depend on.
std::string ReadAll(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The defaults, Times New Roman at 20 half-points (10pt) in black, are those of the page's own p
// rule, so a line in this format needs no font or colour in its style.
MSWordCharFormat Format(const char* face = "Times New Roman", int size = 20, int32_t color = 0) {
  MSWordCharFormat f;
  std::strncpy(f.faceName, face, sizeof f.faceName - 1);
  f.size = size;
  f.color = color;
  return f;
}

// What a writer puts into its file between Open and Close, without the document's frame.
class Written {
 public:
  Written() { EXPECT_TRUE(writer.Open(path_.c_str())); }
  // Closes the writer first so that buffered text reaches the file, so call it once, after the
  // last write. It checks the opening and closing texts and cuts them off; 8 is the length of the
  // closing tag with its newline.
  std::string Text() {
    writer.Close();
    std::string all = ReadAll(path_);
    const std::string start = "<!DOCTYPE HTML PUBLIC \"-//-//W3C//DTD HTML 4.0//EN\">\n<HTML>\n";
    EXPECT_EQ(all.substr(0, start.size()), start);
    EXPECT_EQ(all.substr(all.size() - 8), "</HTML>\n");
    return all.substr(start.size(), all.size() - start.size() - 8);
  }

 private:
  // Members are built in the order they stand: the folder, the path in it, then the writer that
  // the constructor opens on that path. Keep this order; it also destroys the writer before the
  // folder.
  fixtures::TempFolder dir_;
  std::string path_ = dir_ / "w.html";

 public:
  HTMLWriter writer;
};

TEST(HTMLWriterForms, PointsAndColours) {
  // Lengths are in twips, 20 to a point: 251 gives 12.55 and 250 gives 12.5, without a trailing
  // zero. The values -10 and -1 check that the minus sign survives when the whole part is 0, and
  // INT32_MAX that the largest input does not overflow.
  const std::pair<int32_t, const char*> points[] = {
      {240, "12pt"},  {250, "12.5pt"},  {251, "12.55pt"}, {-30, "-1.5pt"},   {-10, "-0.5pt"},
      {0, "0pt"},     {-1, "-0.05pt"},  {-250, "-12.5pt"}, {-251, "-12.55pt"}, {2, "0.1pt"},
      {INT32_MAX, "107374182.35pt"}};
  for (const auto& [twips, text] : points) EXPECT_EQ(HTMLWriter::FormatPoints(twips), text) << twips;
  // Red is in the lowest byte: 0x00332211 has red 11, green 22 and blue 33, which HTML writes in
  // the opposite order.
  EXPECT_EQ(HTMLWriter::FormatColor(true, 0x00332211), "color:#112233");
  // With false the colour value is ignored.
  EXPECT_EQ(HTMLWriter::FormatColor(false, 0x00332211), "color:transparent");
}

TEST(HTMLWriterFile, DocumentFrameHeadBodyPictureAndBoxes) {
  Written w;
  w.writer.BeginHead();
  w.writer.WriteMeta("creation-date", "01/02/2026 03:04:05");
  w.writer.WriteTitle(u"A & B");
  w.writer.EndHead();
  w.writer.BeginBody();
  // The first four numbers are left, top, width and height in twips, so 1440 becomes 72pt and 360
  // becomes 18pt. The 100 and 50 go unchanged into the WIDTH and HEIGHT attributes.
  w.writer.WriteImage(1440, 2880, 720, 360, 100, 50, "doc7.png");
  // A width of 3 twips would be 0.15pt, but 0.5pt is expected: thin boxes are widened so that
  // rules stay visible. The border is off, so its colour and its width of 20 do not appear.
  w.writer.WriteBox(100, 200, 3, 400, true, 0x0000FF, false, 0x00FF00, 20);
  // The opposite case: the fill is off and its colour gives way to transparent, while the border
  // of 20 twips becomes 1pt solid in green.
  w.writer.WriteBox(0, 0, 1000, 1000, false, 0x0000FF, true, 0x00FF00, 20);
  w.writer.WriteRaw("<!-- raw -->\n");
  w.writer.EndBody();
  EXPECT_EQ(w.Text(),
            "<HEAD>\n<META name=\"creation-date\" content=\"01/02/2026 03:04:05\">\n<TITLE>A &amp; B</TITLE>\n"
            "</HEAD>\n"
            "<BODY bgcolor=\"#ffffff\" text=\"#000000\" topmargin=0 leftmargin=0 marginheight=0 marginwidth=0>\n"
            "<STYLE>p{margin:0pt;border:0pt;padding:0pt;vertical-align:baseline;background-color:transparent;"
            "position:absolute;font-family:Times New Roman;font-size:10pt;z-index:3}img{color:#000000;"
            "background-color:transparent;position:absolute;z-index:2}</STYLE>\n"
            "<IMG WIDTH=100 HEIGHT=50 style=\"left:72pt;top:144pt;width:36pt;height:18pt;\" SRC=\"doc7.png\">\n"
            "<SPAN STYLE=\"position:absolute;font-size:0;left:5pt;top:10pt;width:0.5pt;height:20pt;"
            "background-color:#ff0000;border-style:none;border-width:0pt;border-color:transparent;\"></SPAN>\n"
            "<SPAN STYLE=\"position:absolute;font-size:0;left:0pt;top:0pt;width:50pt;height:50pt;"
            "background-color:transparent;border-style:solid;border-width:1pt;border-color:#00ff00;\"></SPAN>\n"
            "<!-- raw -->\n</BODY>\n");
}

// The arguments of one WriteRun call. Neighbouring runs of equal format are expected to come out
// as one stretch of text.
struct TextRun {
  MSWordCharFormat format;
  std::u16string text;
};

// Works on its own copy, so the format passed in stays as it was and can serve as the base of
// several others. The lambdas given here capture nothing, which lets them convert to a plain
// function pointer.
MSWordCharFormat With(MSWordCharFormat f, void (*change)(MSWordCharFormat&)) {
  change(f);
  return f;
}

TEST(HTMLWriterLines, SpansOnlyWhereTheFormatChanges) {
  const MSWordCharFormat plain = Format();
  const MSWordCharFormat red = Format("Times New Roman", 20, 0x0000FF);
  const MSWordCharFormat bold = With(plain, [](MSWordCharFormat& f) { f.bold = 1; });
  // Built on bold, so that going from one to the other changes italic alone and opens only that
  // tag.
  const MSWordCharFormat boldItalic = With(bold, [](MSWordCharFormat& f) { f.italic = 1; });
  // 40 twips, seen below as 2pt of word or letter spacing, depending on whether the run begins
  // with a space.
  const MSWordCharFormat spaced = With(plain, [](MSWordCharFormat& f) { f.trailingSpacing = 40; });
  const MSWordCharFormat arial = Format("Arial", 24);
  const MSWordCharFormat caps = With(plain, [](MSWordCharFormat& f) { f.allCaps = 1; });
  // line is the format given to BeginLine and so sets the paragraph's own style; the runs are then
  // measured against it. A direction of 0 adds no writing mode, 1 gives tb-rl and 2 gives bt-rl.
  struct Case {
    const char* name;
    MSWordCharFormat line;
    int direction;
    std::vector<TextRun> runs;
    const char* expected;
  } cases[] = {
      {"one format, no span", plain, 0, {{plain, u"Hel"}, {plain, u"lo"}}, "<p style=\"left:72pt;top:36pt;\">Hello</p>\n"},
      {"black run in a red line: no colour, the line's shows", red, 0, {{red, u"a"}, {plain, u"b"}},
       "<p style=\"left:72pt;top:36pt;color:#ff0000\">a<SPAN style=\"\">b</SPAN></p>\n"},
      {"leading space with trailing spacing: word spacing", plain, 0, {{spaced, u" x"}},
       "<p style=\"left:72pt;top:36pt;\"><SPAN style=\"word-spacing:2pt;\"> x</SPAN></p>\n"},
      {"spacing without a space: letter spacing, kept while it fits", plain, 0,
       {{spaced, u"a"}, {spaced, u"b"}, {plain, u"c"}},
       "<p style=\"left:72pt;top:36pt;\"><SPAN style=\"letter-spacing:2pt;\">ab</SPAN>c</p>\n"},
      {"other face and size, then back", plain, 0, {{arial, u"A"}, {plain, u"t"}},
       "<p style=\"left:72pt;top:36pt;\"><SPAN style=\"font-family:Arial;font-size:12pt;\">A</SPAN>t</p>\n"},
      {"a line in another face and size", arial, 0, {{arial, u"A"}},
       "<p style=\"left:72pt;top:36pt;font-family:Arial;font-size:12pt;\">A</p>\n"},
      {"bold and italic open and close; the end closes what is on", plain, 0,
       {{bold, u"b"}, {boldItalic, u"bi"}, {plain, u"p"}, {boldItalic, u"z"}},
       "<p style=\"left:72pt;top:36pt;\"><b>b<i>bi</b></i>p<b><i>z</b></i></p>\n"},
      {"capitals", plain, 0, {{caps, u"ab\u00e9C"}}, "<p style=\"left:72pt;top:36pt;\">AB&#233;C</p>\n"},
      {"vertical writing modes", plain, 1, {{plain, u"v"}},
       "<p style=\"writing-mode: tb-rl;left:72pt;top:36pt;\">v</p>\n"},
      {"upwards", plain, 2, {{plain, u"v"}}, "<p style=\"writing-mode: bt-rl;left:72pt;top:36pt;\">v</p>\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new file for each case, so no open tag or remembered format reaches the next one.
    Written w;
    // 1440 and 720 twips are the 72pt and 36pt at the start of each expected text.
    EXPECT_TRUE(w.writer.BeginLine(1440, 720, c.direction, c.line));
    for (const TextRun& r : c.runs) w.writer.WriteRun(r.format, r.text.c_str());
    w.writer.EndLine();
    EXPECT_EQ(w.Text(), c.expected);
  }
}

TEST(HTMLWriterLines, EscapingOneReferencePerCharacter) {
  const std::pair<std::u16string, const char*> cases[] = {
      {u"a<b", "a&lt;b"},
      {u"\"&/>", "&quot;&amp;&frasl;&gt;"},
      {u"\u00e9\t\u20ac", "&#233;&#9;&#8364;"},
      {u"\U0001F600!", "&#128512;!"},             // a surrogate pair is one character
      {u"x\xD800y\xDC00", "x&#65533;y&#65533;"},  // halves of pairs name nothing
      {std::u16string(5000, u'z') + u"<", nullptr},
  };
  for (const auto& [text, expected] : cases) {
    Written w;
    w.writer.WriteEscaped(text.c_str());
    const std::string out = w.Text();
    if (expected != nullptr) {
      EXPECT_EQ(out, expected);
    } else {  // a long run is written whole
      EXPECT_EQ(out, std::string(5000, 'z') + "&lt;");
    }
  }
}

TEST(HTMLWriterFile, FullDiskFailsTheClose) {
  HTMLWriter writer;
  // Linux lets /dev/full be opened, but writes that reach it fail for lack of space. A text this
  // short can wait in a buffer until the end, so Close has to report the failure.
  ASSERT_TRUE(writer.Open("/dev/full"));
  writer.BeginBody();
  EXPECT_FALSE(writer.Close());
  // The same writer is used again after the failed Close, and a failed Open must not leave it
  // counting as open.
  EXPECT_FALSE(writer.Open("/nonexistent-folder/x.html"));
  EXPECT_FALSE(writer.IsOpen());
}

TEST(HTMLWriterFile, TidyAndPythonAcceptAPage) {
  fixtures::TempFolder dir;
  const std::string path = dir / "page.html";
  {
    HTMLWriter w;
    ASSERT_TRUE(w.Open(path.c_str()));
    w.BeginHead();
    w.WriteMeta("creation-date", "01/02/2026 03:04:05");
    // An accented letter, angle brackets and a slash, so the title goes through the escaping too.
    w.WriteTitle(u"T\u00eftle <1/2>");
    w.EndHead();
    w.BeginBody();
    MSWordCharFormat line = Format("Arial", 24, 0x00112233);
    // Differs from the line in weight and spacing only; the negative value draws the letters
    // closer together.
    MSWordCharFormat b = line;
    b.bold = 1;
    b.trailingSpacing = -20;
    // Starts from the defaults and not from line, so face, size and colour change along with the
    // underline within one paragraph.
    MSWordCharFormat u = Format();
    u.underline = 1;
    w.BeginLine(1440, 1440, 0, line);
    w.WriteRun(line, u"R\u00e9sum\u00e9 & \"q\" ");
    w.WriteRun(b, u"bold");
    w.WriteRun(u, u" under\U0001F600");
    w.EndLine();
    // A filled black bar of 100pt by 1pt, without a border.
    w.WriteBox(0, 0, 2000, 20, true, 0, false, -1, 0);
    w.EndBody();
    // The file must be closed before tidy and Python read it below.
    EXPECT_TRUE(w.Close());
  }
  std::string log;
  // tidy: 0 clean, 1 warnings only (HTML 4's proprietary body margins, an empty box), 2 errors.
  EXPECT_LE(testsupport::Run("tidy -q -e " + testsupport::Quote(path), &log), 1) << log;
  ASSERT_EQ(testsupport::Run("/usr/bin/python3 " HTML_TEST_DIR "/check_html.py " + testsupport::Quote(path), &log), 0)
      << log;
  // The parser gives back the text with its references resolved, so the escaped characters must
  // return as they went in, and the tags between the runs must add or lose no space.
  EXPECT_EQ(log, "== page.html\nR\u00e9sum\u00e9 & \"q\" bold under\U0001F600\n");
}

}  // namespace
