// Character formats, text escaping, the spacing after runs and hyperlinks on text.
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
            "\\f1\\fs24\\cf1 |"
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
            "\\f1\\fs24\\cf1 ab\\expndtw20 c\\expndtw0 d\\expndtw20 e\\u-10179 ?\\u-8704 ?\\expndtw0 f");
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
            "{\\fldrslt \\f1\\fs24\\cf1 L\\b M}}\\f1\\fs24\\cf1 n"
            "{\\field{\\*\\fldinst HYPERLINK \\\\l \"bkmpage2\"}{\\fldrslt p}}\\par\n");
}

}  // namespace
