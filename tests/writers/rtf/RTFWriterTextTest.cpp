// Character formats, text escaping, the spacing after runs and hyperlinks on text.
#include <cctype>
#include <vector>

#include "RTFTestSupport.h"

namespace {

using rtf_test::Body;

TEST(RTFWriterText, FormatChangesWriteOnlyWhatDiffers) {
  const std::string face128 = std::string(128, 'F');
  const std::string body = Body(R"(
SetCharFormat {face="A"}
WriteText "|"
SetCharFormat {face="A" bold=1}
WriteText "|"
SetCharFormat {face="A"}
WriteText "|"
SetCharFormat {face="A" italic=1 underline=1 strikeout=1 smallCaps=1 allCaps=1 shadow=1}
WriteText "|"
SetCharFormat {face="A" superscript=1}
WriteText "|"
SetCharFormat {face="A" subscript=1}
WriteText "|"
SetCharFormat {face="A"}
WriteText "|"
SetCharFormat {face="A" baselineShift=6}
WriteText "|"
SetCharFormat {face="A" baselineShift=-4}
WriteText "|"
SetCharFormat {face="A" horizontalScale=80 color=0x0000FF size=20}
WriteText "|"
SetCharFormat {face="A" panose=00000000000000000001}
WriteText "|"
SetCharFormat {face=")" + face128 + R"("}
WriteText "|"
SetCharFormat {face=")" + face128 + R"("}
WriteText "|"
)");
  EXPECT_EQ(body,
            "\\f1\\fs24\\cf1\\kerning0 |"
            "\\b |"
            "\\b0 |"
            "\\i\\ul\\strike\\scaps\\caps\\shad |"
            "\\i0\\ul0\\strike0\\scaps0\\caps0\\shad0\\super |"
            "\\sub\\sub |"
            "\\nosupersub |"
            "\\up6 |"
            "\\up0\\dn4 |"
            "\\charscalex80\\fs20\\cf2\\dn0 |"
            "\\charscalex100\\f2\\fs24\\cf1 |"
            "\\f0 |"
            "|");
}

TEST(RTFWriterText, FontAndColourTablesListWhatTheFormatsUsed) {
  const std::string rtf = rtf_test::WriteRtf(R"(
SetCharFormat {face="A" family=2 fixedPitch=1 color=0x0000FF}
SetCharFormat {face="A" family=2 panose=020B0604020202020204 color=0x123456}
SetCharFormat {face="Ärial;x" family=9 color=-1}
)");
  EXPECT_NE(rtf.find("{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss\\fprq1 A;}"
                     "{\\f2\\fswiss{\\*\\panose 020B0604020202020204} A;}{\\f3 \\u196 ?rial\\'3bx;}}\r\n"
                     "{\\colortbl;\\red255\\green0\\blue0;\\red86\\green52\\blue18;}\r\n{\\*\\defchp }\r\n"),
            std::string::npos)
      << rtf;
}

TEST(RTFWriterText, CharactersAreEscapedForAnyReader) {
  const struct {
    const char* text;  // script form
    const char* rtf;
  } cases[] = {
      {R"("a{b}c\\d")", "a\\{b\\}c\\\\d"},
      {R"("tab\there\n")", "tab here "},
      {R"("é")", "\\u233 ?"},
      {R"("\u00AD")", "{\\-}"},
      {R"("\u7FFF\u8000")", "\\u32767 ?\\u-32768 ?"},
      {R"("가\uFFFF")", "\\u-21504 ?\\u-1 ?"},
      {R"("😀")", "\\u-10179 ?\\u-8704 ?"},
      {R"("\uD800x\uDC00")", "\\u-3 ?x\\u-3 ?"},
  };
  for (const auto& c : cases) EXPECT_EQ(Body(std::string("WriteText ") + c.text), c.rtf) << c.text;
}

TEST(RTFWriterText, TheLastCharacterOfEachTextCarriesTheSpacingAfterIt) {
  EXPECT_EQ(Body(R"(
SetCharFormat {face="A" trailingSpacing=20}
WriteText "abc"
WriteText "de"
WriteText "😀"
SetCharFormat {face="A"}
WriteText "f"
)"),
            "\\f1\\fs24\\cf1\\kerning0 ab\\expndtw20 c\\expndtw0 d\\expndtw20 e\\u-10179 ?\\u-8704 ?\\expndtw0 f");
}

// The \\kerning in force where each '@' of the text stands, as a reader follows it: a group keeps
// its own, and \\plain gives the reader's own back ("reader's").
std::vector<std::string> KerningAtEachMark(const std::string& rtf) {
  std::vector<std::string> found;
  std::vector<std::string> groups{"reader's"};
  for (size_t i = 0; i < rtf.size(); ++i) {
    const char c = rtf[i];
    if (c == '{') {
      groups.push_back(groups.back());
    } else if (c == '}') {
      if (groups.size() > 1) groups.pop_back();
    } else if (c == '@') {
      found.push_back(groups.back());
    } else if (c == '\\' && i + 1 < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[i + 1]))) {
      size_t end = i + 1;
      while (end < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[end]))) ++end;
      const std::string word = rtf.substr(i + 1, end - i - 1);
      const size_t numberStart = end;
      while (end < rtf.size() && (std::isdigit(static_cast<unsigned char>(rtf[end])) || rtf[end] == '-')) ++end;
      if (word == "plain") groups.back() = "reader's";
      if (word == "kerning") groups.back() = rtf.substr(numberStart, end - numberStart);
      i = end < rtf.size() && rtf[end] == ' ' ? end : end - 1;
    } else if (c == '\\') {
      ++i;  // an escaped character or a control symbol
    }
  }
  return found;
}

// The writer places each character by the spacing after the one before it; a reader that kerns pairs
// on top (LibreOffice does, unless the text says not to) sets the lines wider or narrower than they
// were drawn, and a line takes or gives up a word. Wherever text stands, no pair kerning is in force.
TEST(RTFWriterText, NoTextIsSetWithPairKerning) {
  // Text drawn in ink: a shape written before it leaves its own line and fill in force.
  const auto text = [](const std::string& format, const std::string& words) {
    return "SetLineStyle 0 0 1 2 524288 0 0 65536\nSetFillStyle 1 0 65536 0 0 2 - 0\nSetCharFormat {face=\"A\"" +
           format + "}\nWriteText \"" + words + "\"\n";
  };
  const std::string border = "leftWidth=15 topWidth=15 rightWidth=15 bottomWidth=15";
  const std::string rtf = rtf_test::WriteRtf(
      "BeginPage 12240 15840 1417 1417 720 1417\nBeginFlowRegion 1417 1417 11520 14423\nBeginParagraph {}\n" +
      text("", "@ running text ") + text(" link=\"http://example.com/\"", "@ a link") +
      text("", "@ after the link") + "EndParagraph 0\nEndFlowRegion\n" +
      "BeginTextBox {left=1417 top=5000 right=6000 bottom=6000}\nBeginParagraph {}\n" +
      text("", "@ in a text box") + "EndParagraph 0\nEndTextBox\n" +
      "BeginTextBox {left=1417 top=7000 right=6000 bottom=8000 fitToText=1}\nBeginTable 1417 7000\nBeginRow\n"
      "BeginCell\nBeginFlowRegion 0 0 1000 400\nBeginParagraph {}\n" +
      text("", "@ in a cell") + "EndParagraph 0\nEndFlowRegion\nEndCell {right=1500 " + border + "}\n" +
      "EndRow 400 1\nEndTable\nEndTextBox\n" +
      "BeginParagraph {left=1417 top=9000 right=6000 bottom=9300}\n" + text("", "@ in a frame") +
      "EndParagraph 0\nEndPage 0\n" +
      "BeginPage 12240 15840 1417 1417 720 1417\nBeginFlowRegion 1417 1417 11520 14423\nBeginParagraph {}\n" +
      text("", "@ on the next page") + "EndParagraph 0\nEndFlowRegion\nEndPage 1\n");
  EXPECT_EQ(KerningAtEachMark(rtf), std::vector<std::string>(7, "0")) << rtf;
}

// A paragraph's mark takes the formatting in force; a raised or lowered mark (a note's reference
// ending the paragraph) draws a reader's lines of the paragraph closer than their spacing.
TEST(RTFWriterText, AParagraphMarkIsNeitherSuperscriptNorSubscript) {
  const struct {
    const char* format;
    const char* rtf;
  } cases[] = {
      {"superscript=1", "\\pard \\ql a\\super 1\\nosupersub \\par\n\\pard \\ql \\super 2\\nosupersub \\par\n"},
      {"subscript=1", "\\pard \\ql a\\sub 1\\nosupersub \\par\n\\pard \\ql \\sub 2\\nosupersub \\par\n"},
      {"baselineShift=6", "\\pard \\ql a\\up6 1\\par\n\\pard \\ql 2\\par\n"},
  };
  for (const auto& c : cases) {
    const std::string format = std::string("SetCharFormat {face=\"A\" ") + c.format + "}\n";
    const std::string body = Body("SetCharFormat {face=\"A\"}\nBeginFlowRegion 0 0 1000 1000\n"
                                  "BeginParagraph {}\nWriteText \"a\"\n" + format + "WriteText \"1\"\nEndParagraph 0\n"
                                  "BeginParagraph {}\n" + format + "WriteText \"2\"\nEndParagraph 0\n");
    EXPECT_EQ(body.substr(body.find("\\pard")), c.rtf) << c.format;
  }
}

TEST(RTFWriterText, TextThatIsNeitherFilledNorStrokedIsLeftOut) {
  EXPECT_EQ(Body(R"(
SetLineStyle 0 0 1 2 524288 0 0 65536
SetFillStyle 0 0 65536 0 0 2 - 0
WriteText "hidden"
SetLineStyle 0 0 1 2 524288 1 0 65536
WriteText "outlined"
SetLineStyle 0 0 1 2 524288 0 0 65536
SetFillStyle 1 0 65536 0 0 2 - 0
WriteText "filled"
)"),
            "outlinedfilled");
}

TEST(RTFWriterText, LinkedTextBecomesAHyperlinkField) {
  EXPECT_EQ(Body(R"(
BeginFlowRegion 0 0 1000 1000
BeginParagraph {}
SetCharFormat {face="A" link="http://x.example/a?b=\"q\"{}é"}
WriteText "L"
SetCharFormat {face="A" bold=1 link="http://x.example/a?b=\"q\"{}é"}
WriteText "M"
SetCharFormat {face="A"}
WriteText "n"
SetCharFormat {face="A" link="bkm://bkmpage2"}
WriteText "p"
EndParagraph 0
)"),
            "\\pard \\ql {\\field{\\*\\fldinst HYPERLINK \"http://x.example/a?b=%22q%22\\{\\}\\u233 ?\"}"
            "{\\fldrslt \\f1\\fs24\\cf1\\kerning0 L\\b M}}\\f1\\fs24\\cf1\\kerning0 n"
            "{\\field{\\*\\fldinst HYPERLINK \\\\l \"bkmpage2\"}{\\fldrslt p}}\\par\n");
}

}  // namespace
