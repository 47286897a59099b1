// Pages, paragraphs, text boxes, tables, paths and pictures.
#include "../../../fuzz/writers/RtfFuzzEntry.h"
#include "RTFTestSupport.h"

namespace {

using rtf_test::Body;

TEST(RTFWriterLayout, PagesAreSectionsOnTheNearestPaper) {
  EXPECT_EQ(Body(R"(
BeginPage 30000 20000 1417 1417 720 1417
EndPage 0
BeginPage 16838 11906 1 2 3 4
EndPage 1
)"),
            // The paper is looked up for the whole page; the size written is capped.
            "\\sectd\\paperw23820\\paperh20000\\margl1417\\margr720\\margt1417\\margb1417\\psz24\\lndscpsxn\n"
            "\\plain\n{\\*\\bkmstart bkmpage0}\\pard {\\*\\bkmend bkmpage0}\\sect\n\\plain\n"
            "\\sectd\\pgwsxn16838\\pghsxn11906\\marglsxn1\\margrsxn3\\margtsxn2\\margbsxn4\\psz9\\lndscpsxn\n"
            "\\plain\n{\\*\\bkmstart bkmpage1}{\\*\\bkmend bkmpage1}\n\\plain\n");
}

TEST(RTFWriterLayout, FlowingParagraphsCarryIndentsSpacingAndAlignment) {
  EXPECT_EQ(Body(R"(
BeginFlowRegion 0 0 10000 10000
BeginParagraph {firstLineIndent=-200 leftIndent=300 rightIndent=-5 lineSpacing=280 spaceBefore=60 alignment=3}
EndParagraph 1
BeginParagraph {lineSpacing=300 lineSpacingBase=2 alignment=7}
EndParagraph 0
BeginParagraph {alignment=-1 leftIndent=0}
EndFlowRegion
EndParagraph 1
)"),
            "\\pard \\qj\\fi-200\\li300\\sl-280\\slmult0\\sb60 "
            "\\pard \\sl36000\\slmult1 \\par\n"
            "\\pard \\par\n");
}

TEST(RTFWriterLayout, PositionedParagraphsAreFramesOnThePage) {
  rtf_test::WriteRtf("");  // the temporary folder exists
  const std::string path = (rtf_test::TempDir() / "frames.rtf").string();
  RTFWriter w;
  ASSERT_TRUE(w.Open(std::u16string(path.begin(), path.end()).c_str(), 0));
  w.BeginPage(12240, 15840, 0, 0, 0, 0);
  const struct {
    MSWordParaFormat format;
    bool started;
  } cases[] = {
      {{100, 200, 900, 500}, true},
      {{100, 200, 900, 500, 0, 0, 0, 0, 0, 0, 0, 1}, true},
      {{100, 200, 900, 500, 0, 0, 0, 0, 0, 0, 0, 2}, true},
      {{100, 200, 900, 500, 0, 0, 0, 0, 0, 0, 0, 3}, false},  // no such direction
      {{-100, 200, -5, 500}, false},                          // left of the page
      {{13000, 200, 14000, 500}, false},                      // right of the page
      {{100, 15900, 900, 16000}, false},                      // below it
  };
  for (const auto& c : cases) {
    EXPECT_EQ(w.BeginParagraph(&c.format), c.started) << c.format.left << " " << c.format.textDirection;
    if (c.started) w.EndParagraph(true);
  }
  w.EndPage(true);
  ASSERT_TRUE(w.Close());
  const std::string body = rtf_test::BodyOf(rtf_test::ReadFile(path));
  const char* frame = "\\pvpg\\phpg\\posx100\\posy200\\dxfrtext144\\dfrmtxtx144\\dfrmtxty0\\frmtx";
  EXPECT_NE(body.find(std::string("\\pard ") + frame + "lrtb \\par\r\n"), std::string::npos) << body;
  EXPECT_NE(body.find(std::string("\\pard ") + frame + "tbrl\\fittext300 \\par\r\n"), std::string::npos);
  EXPECT_NE(body.find(std::string("\\pard ") + frame + "btlr\\fittext300 \\par\r\n\\pard \\pard \\pard \\pard "),
            std::string::npos);
}

TEST(RTFWriterLayout, TextBoxesAreShapesWithTheirTextInside) {
  EXPECT_EQ(Body(R"(
BeginTextBox {left=100 top=200 right=300 bottom=400 marginLeft=1 marginTop=2 marginRight=3 marginBottom=4 hasBorder=1 borderColor=0x0000FF borderWidth=2 hasFill=1 fillColor=0x00FF00 hasShadow=1 shadowColor=0x808080 shadowOffsetX=5 alignment=1 fitToText=1}
EndTextBox
BeginTextBox {alignment=3}
BeginParagraph {}
WriteText "in"
EndParagraph 1
EndTextBox
)"),
            "{\\shp{\\*\\shpinst\\shpleft100\\shpright300\\shptop200\\shpbottom400\\shpbxpage\\shpbypage\\shpwr3"
            "\\shpfblwtxt1{\\sp{\\sn shapeType}{\\sv 202}}{\\sp{\\sn txflTextFlow}{\\sv 0}}"
            "{\\sp{\\sn dxTextLeft}{\\sv 635}}{\\sp{\\sn dxTextRight}{\\sv 1905}}{\\sp{\\sn dyTextTop}{\\sv 1270}}"
            "{\\sp{\\sn dyTextBottom}{\\sv 2540}}{\\sp{\\sn fFitShapeToText}{\\sv 1}}{\\sp{\\sn fLine}{\\sv 1}}"
            "{\\sp{\\sn lineColor}{\\sv 255}}{\\sp{\\sn lineWidth}{\\sv 1270}}{\\sp{\\sn lineEndCapStyle}{\\sv 0}}"
            "{\\sp{\\sn lineJoinStyle}{\\sv 0}}{\\sp{\\sn lineMiterLimit}{\\sv 655360}}{\\sp{\\sn fillColor}{\\sv 65280}}"
            "{\\sp{\\sn fShadow}{\\sv 1}}{\\sp{\\sn shadowOffsetX}{\\sv 3175}}{\\shptxt\\plain\n\\f0\\fs20\\fcs0\\qc"
            "\\par}}}\\plain\n"
            // The box's border and fill become the current styles: this text is invisible.
            "{\\shp{\\*\\shpinst\\shpleft0\\shpright0\\shptop0\\shpbottom0\\shpbxpage\\shpbypage\\shpwr3\\shpfblwtxt1"
            "{\\sp{\\sn shapeType}{\\sv 202}}{\\sp{\\sn txflTextFlow}{\\sv 0}}{\\sp{\\sn dxTextLeft}{\\sv 0}}"
            "{\\sp{\\sn dxTextRight}{\\sv 0}}{\\sp{\\sn dyTextTop}{\\sv 0}}{\\sp{\\sn dyTextBottom}{\\sv 0}}"
            "{\\sp{\\sn fLine}{\\sv 0}}{\\sp{\\sn fFilled}{\\sv 0}}{\\shptxt\\plain\n"
            "\\pard \\ql \\par\n}}}\\plain\n");
}

// A drop capital's frame pushes the lines beside it aside; other frames stand over the text.
TEST(RTFWriterLayout, ABoxThatTextGoesAroundWrapsItOnBothSides) {
  const std::string body = Body(R"(
BeginTextBox {left=100 top=200 right=300 bottom=400 wrapsText=1}
EndTextBox
)");
  EXPECT_EQ(body.find("{\\shp{\\*\\shpinst\\shpleft100\\shpright300\\shptop200\\shpbottom400\\shpbxpage\\shpbypage"
                      "\\shpwr2\\shpwrk0\\shpfblwtxt0{"),
            0u)
      << body;
}

// The paragraph that a section break ends is read into the next section, and a shape in it with
// it: a shape written after the page's last paragraph gets a paragraph of its own on its page.
TEST(RTFWriterLayout, AShapeAfterThePagesLastParagraphStaysOnItsPage) {
  const std::string body = Body(R"(
BeginPage 12240 15840 1440 1440 1440 1440
BeginFlowRegion 1440 1440 10800 14400
BeginParagraph {}
WriteText "a"
EndParagraph 0
EndFlowRegion
BeginTextBox {left=1440 top=2000 right=5000 bottom=9000}
EndTextBox
EndPage 0
BeginPage 12240 15840 1440 1440 1440 1440
BeginTextBox {left=1440 top=2000 right=5000 bottom=9000}
EndTextBox
BeginFlowRegion 1440 1440 10800 14400
BeginParagraph {}
WriteText "b"
EndParagraph 0
EndFlowRegion
EndPage 0
)");
  const size_t first = body.find("}\\sect\n");
  ASSERT_NE(first, std::string::npos) << body;
  EXPECT_NE(body.rfind("\\pard\\plain\\fs2\\sl-20\\slmult0 {\\shp", first), std::string::npos) << body;
  EXPECT_NE(body.rfind("}}}\\plain\n\\par\n\\pard {\\*\\bkmend bkmpage0}\\sect", first), std::string::npos) << body;
  // A shape followed by a paragraph on its page needs none: it is written inside that paragraph, as a
  // shape standing between two paragraphs took a line of its own and pushed the text after it down.
  const std::string second = body.substr(first);
  EXPECT_EQ(second.find("\\slmult0\\par"), std::string::npos) << second;
  EXPECT_NE(second.find("\\pard \\ql {\\shp"), std::string::npos) << second;
  // On the last page too, where the document's closing paragraph takes the same line (a column
  // frame beside a full last column took a page more); a paragraph left open for text to come is
  // ended first, with its own properties.
  const std::string last = Body(R"(
BeginPage 12240 15840 1440 1440 1440 1440
BeginFlowRegion 1440 1440 10800 14400
BeginParagraph {}
WriteText "a"
EndParagraph 1
EndFlowRegion
BeginTextBox {left=1440 top=2000 right=5000 bottom=9000}
EndTextBox
EndPage 1
)");
  EXPECT_NE(last.find("}}}\\plain\n\\par\n\\pard\\plain\\fs2\\sl-20\\slmult0\\par\n{\\*\\bkmend bkmpage0}"),
            std::string::npos)
      << last;
}

// A shape held for the next paragraph of running text is placed from that paragraph's top (the
// region's, for its first paragraph, set where the text before ends), so that it moves with it;
// one that no paragraph of running text takes stays placed on the page, and so does a box the lines
// beside it go around (a drop capital), which must push aside just the lines it stood beside.
TEST(RTFWriterLayout, AShapeHeldForAParagraphIsPlacedFromIt) {
  const std::string body = Body(R"(
BeginPage 12240 15840 1440 1440 1440 1440
BeginFlowRegion 1440 1000 10800 14400
BeginTextBox {left=6000 top=1200 right=9000 bottom=2000}
EndTextBox
BeginTextBox {left=1440 top=1500 right=2000 bottom=2400 wrapsText=1}
EndTextBox
BeginParagraph {top=1440}
EndParagraph 0
BeginPath
MoveTo 2000 3000
LineTo 3000 3500
PaintPath 0 -
BeginParagraph {top=2500}
EndParagraph 0
EndFlowRegion
InsertImage {left=100 top=5000 right=200 bottom=5100 pixelWidth=1 pixelHeight=1 format=2 data=hex:89504E470D0A1A0A0000000D4948445200000001000000010806000000} -
EndPage 1
)");
  EXPECT_NE(body.find("\\shpleft6000\\shpright9000\\shptop200\\shpbottom1000\\shpbxpage\\shpbypara\\shpwr3"),
            std::string::npos)
      << body;
  EXPECT_NE(body.find("\\shpleft2000\\shptop500\\shpright3000\\shpbottom1000\\shpbxpage\\shpbypara\\shpwr3"),
            std::string::npos)
      << body;
  EXPECT_NE(body.find("\\shpbxpage\\shpbypage\\shpwr3\\shpfblwtxt1\\shpleft100\\shptop5000"), std::string::npos)
      << body;
  EXPECT_NE(body.find("\\shpleft1440\\shpright2000\\shptop1500\\shpbottom2400\\shpbxpage\\shpbypage\\shpwr2"),
            std::string::npos)
      << body;
}

TEST(RTFWriterLayout, AFrameReservedInsideAParagraphLeavesNothingOpen) {
  const std::string rtf = rtf_test::WriteRtf(R"(
BeginFlowRegion 0 0 1000 1000
BeginParagraph {}
WriteText "a"
BeginTextBox {left=10 top=10 right=20 bottom=20}
WriteText "b"
EndParagraph 0
EndFlowRegion
BeginTextBox {left=10 top=10 right=20 bottom=20}
BeginFlowRegion 10 10 20 20
BeginParagraph {}
SetFillStyle 1 0 65536 0 0 2 - 0
WriteText "c"
EndParagraph 0
EndFlowRegion
EndTextBox
)");
  EXPECT_TRUE(RtfGroupsBalance(rtf));
  const std::string body = rtf_test::BodyOf(rtf);
  EXPECT_EQ(body.find("\\pard \\ql ab\\par\r\n{\\shp"), 0u) << body;
  EXPECT_NE(body.find("\\pard \\ql c\\par\r\n}}}"), std::string::npos) << body;
}

TEST(RTFWriterLayout, RowDefinitionsFollowTheirCells) {
  EXPECT_EQ(Body(R"(
BeginTable 100 200
BeginRow
BeginCell
EndCell {left=0 right=1000 leftWidth=10 leftColor=0x0000FF shading=0x00FF00 rowSpan=2}
BeginCell
EndCell {left=1000 right=2000 mergeContinuation=1}
EndRow 300 0
BeginRow
EndRow 300 0
BeginRow
BeginCell
BeginFlowRegion 0 0 1000 300
BeginParagraph {}
WriteText "x"
EndParagraph 0
EndFlowRegion
EndCell {left=0 right=1000}
EndRow 250 1
EndTable
)"),
            // Empty cells are empty paragraphs of the table.
            "\\pard\\intbl \\cell\n\\pard\\intbl \\cell\n"
            "\\pard\\plain\\intbl\\trowd\\trgaph0\\tphpg\\tpvpg\\irow0\\irowband0\\trrh-300\\tposx100\\tposy200\\trleft0\n"
            "\\clbrdrl\\brdrs\\brdrcf1\\brdrw10\n\\clbrdrt\\brdrnone\n\\clbrdrr\\brdrnone\n\\clbrdrb\\brdrnone\n"
            "\\clcbpat2\\clcbpatraw2\\clvmgf\\cellx1000\n"
            "\\clbrdrl\\brdrnone\n\\clbrdrt\\brdrnone\n\\clbrdrr\\brdrnone\n\\clbrdrb\\brdrnone\n"
            "\\clshdrawnil\\clvmrg\\cellx2000\n"
            "\\row\n"
            "\\plain\\pard\\intbl \\ql x\\par\n\\cell\n"
            "\\pard\\plain\\intbl\\trowd\\trgaph0\\tphpg\\tpvpg\\irow1\\irowband1\\trrh-250\\tposx100\\tposy200\\trleft0\n"
            "\\clbrdrl\\brdrnone\n\\clbrdrt\\brdrnone\n\\clbrdrr\\brdrnone\n\\clbrdrb\\brdrnone\n"
            "\\clshdrawnil\\cellx1000\n"
            "\\lastrow\\row\\pard\n\\plain\n");
}

const char kDefaultLine[] = "{\\sp{\\sn fLine}{\\sv 1}}{\\sp{\\sn lineWidth}{\\sv 9525}}";

TEST(RTFWriterLayout, PathsAreFreeformShapesWithMergedSegments) {
  const struct {
    const char* script;
    const char* shape;  // "" for none
  } cases[] = {
      // A lone line outside a path is a shape of its own, behind the text.
      {"MoveTo 10 20\nLineTo 110 70",
       "{\\shp{\\*\\shpinst\\shpleft10\\shptop20\\shpright110\\shpbottom70\\shpbxpage\\shpbypage\\shpwr3"
       "\\shpfblwtxt1{\\sp{\\sn shapeType}{\\sv 0}}{\\sp{\\sn geoRight}{\\sv 100}}{\\sp{\\sn geoBottom}{\\sv 50}}"
       "{\\sp{\\sn shapePath}{\\sv 4}}{\\sp{\\sn pVerticies}{\\sv 8;2;(0,0);(100,50)}}"
       "{\\sp{\\sn pSegmentInfo}{\\sv 2;3;16384;1;32768}}\n"
       "{\\sp{\\sn fLine}{\\sv 1}}{\\sp{\\sn lineWidth}{\\sv 9525}}{\\sp{\\sn fBehindDocument}{\\sv 1}}}}\n"},
      {"BeginPath\nMoveTo 0 0\nCurveTo 1 1 2 2 3 3\nCurveTo 4 4 5 5 6 6\nPaintPath 0 -",
       "{\\sp{\\sn pVerticies}{\\sv 8;7;(0,0);(1,1);(2,2);(3,3);(4,4);(5,5);(6,6)}}"
       "{\\sp{\\sn pSegmentInfo}{\\sv 2;3;16384;8194;32768}}"},
      {"BeginPath\nMoveTo 5 5\nLineTo 10 5\nLineTo 20 5\nLineTo 30 10\nClosePath\nMoveTo 5 15\nLineTo 10 15\n"
       "PaintPath 0 \"http://p/\"",
       "{\\sp{\\sn pihlShape}{\\sv {\\*\\hl{\\hlfr http://p/}{\\hlsrc http://p/}}}}{\\sp{\\sn fIsButton}{\\sv 1}}"
       "{\\sp{\\sn pVerticies}{\\sv 8;6;(0,0);(5,0);(15,0);(25,5);(0,10);(5,10)}}"
       "{\\sp{\\sn pSegmentInfo}{\\sv 2;6;16384;3;24577;16384;1;32768}}"},
      {"BeginPath\nMoveTo 1 1\nPaintPath 0 -", ""},
      {"BeginPath\nClosePath\nLineTo 1 1\nPaintPath 0 -", ""},
  };
  for (const auto& c : cases) {
    const std::string body = Body(c.script);
    if (*c.shape == 0)
      EXPECT_EQ(body, "") << c.script;
    else
      EXPECT_NE(body.find(c.shape), std::string::npos) << c.script << "\n" << body;
  }
}

TEST(RTFWriterLayout, FillPicturesAreWrittenOnlyAsJpegOrPng) {
  const std::string jpeg = Body("SetFillStyle 1 0x00FF00 0x8000 4 5 1 hex:FFD8FFE0 *\nMoveTo 0 0\nLineTo 1 1");
  EXPECT_NE(jpeg.find("{\\sp{\\sn fillType}{\\sv 3}}{\\sp{\\sn fillBlip}{\\sv{\\pict\\picw4\\pich5\\jpegblip FFD8FFE0}}}"
                      "{\\sp{\\sn fillColor}{\\sv 65280}}{\\sp{\\sn fillOpacity}{\\sv 32768}}"),
            std::string::npos)
      << jpeg;
  const std::string dib = Body("SetFillStyle 1 0x00FF00 65536 4 5 0 hex:28000000 *\nMoveTo 0 0\nLineTo 1 1");
  EXPECT_EQ(dib.find("fillBlip"), std::string::npos) << dib;
  EXPECT_NE(dib.find("{\\sp{\\sn fillColor}{\\sv 65280}}"), std::string::npos) << dib;
}

TEST(RTFWriterLayout, PicturesAreJpegOrPngShapes) {
  EXPECT_EQ(Body("InsertImage {left=10 top=20 right=30 bottom=40 pixelWidth=2 pixelHeight=3 format=2 flipV=1 "
                 "rotation=65536 transparentColor=0xFFFFFF zOrder=3 data=hex:89504E470D0A1A0A00} -"),
            std::string("{\\shp{\\*\\shpinst\\shpbxpage\\shpbypage\\shpwr3\\shpfblwtxt1\\shpleft10\\shptop20"
                        "\\shpright31\\shpbottom41\\shpz3{\\sp{\\sn shapeType}{\\sv 75}}"
                        "{\\sp{\\sn fBehindDocument}{\\sv 1}}{\\sp{\\sn fFlipV}{\\sv 1}}{\\sp{\\sn rotation}{\\sv -65536}}"
                        "{\\sp{\\sn pictureTransparent}{\\sv 16777215}}") +
                kDefaultLine + "{\\sp{\\sn pib}{\\sv{\\pict\\picw2\\pich3\\pngblip 89504E470D0A1A0A00}}}}}\n");
  EXPECT_EQ(Body("InsertImage {right=9 bottom=9 format=1 zOrder=-1 inFront=1 data=hex:FFD8FF00} \"http://i/\""),
            std::string("{\\shp{\\*\\shpinst\\shpbxpage\\shpbypage\\shpwr3\\shpfblwtxt0\\shpleft0\\shptop0"
                        "\\shpright10\\shpbottom10{\\sp{\\sn shapeType}{\\sv 75}}"
                        "{\\sp{\\sn pihlShape}{\\sv {\\*\\hl{\\hlfr http://i/}{\\hlsrc http://i/}}}}"
                        "{\\sp{\\sn fIsButton}{\\sv 1}}{\\sp{\\sn fBehindDocument}{\\sv 0}}") +
                kDefaultLine + "{\\sp{\\sn pib}{\\sv{\\pict\\picw0\\pich0\\jpegblip FFD8FF00}}}}}\n");
}

TEST(RTFWriterLayout, PicturesOfAnyOtherKindAreRefused) {
  const char* refused[] = {
      "{format=0 data=hex:424D3600000000000000}",  // a bitmap: no picture type RTF readers share
      "{format=3 data=hex:474946383961}",          // GIF
      "{format=1 data=hex:89504E470D0A1A0A00}",    // PNG bytes called JPEG
      "{format=2 data=hex:89504E47}",              // too short to be a PNG
      "{format=2}",                                // no bytes
      "{format=7 data=hex:FFD8FF00}",
      "-",
  };
  for (const char* image : refused) {
    EXPECT_EQ(Body(std::string("InsertImage ") + image + " -"), "") << image;
    WriterScript script = ParseWriterScript(std::string("InsertImage ") + image + " -");
    RTFWriter closed;  // the answer does not depend on an open output
    MSWordImage record = script[0].image;
    record.data = script[0].imageData.empty() ? nullptr : script[0].imageData.data();
    EXPECT_EQ(closed.InsertImage(script[0].nullRecord ? nullptr : &record, nullptr), -1) << image;
  }
}

TEST(RTFWriterLayout, TextShapesAreTextEffectsOnThePage) {
  const std::string body = Body(R"(
BeginPage 12240 15840 0 0 0 0
WriteTextShape 100 200 900 400 {face="Ärial" bold=1 shadow=1 shadowColor=0x808080 shadowOffsetX=12700} 5898240 4 "T{x}é" "http://l/"
WriteTextShape -100 200 -50 400 {} 0 1 "off the page" -
WriteTextShape 100 200 900 400 {} 0 1 - -
EndPage 1
)");
  EXPECT_NE(body.find("\\pard\\plain\\fs2\\sl-20\\slmult0 {\\shp{\\*\\shpinst\\shpleft100\\shptop200\\shpright900\\shpbottom400\\shpbxpage\\shpbypage"
                      "\\shpwr3\\shpfblwtxt1\\shpz4{\\sp{\\sn shapeType}{\\sv 136}}{\\sp{\\sn fGtext}{\\sv 1}}"
                      "{\\sp{\\sn gtextSize}{\\sv 786432}}{\\sp{\\sn gtextFBold}{\\sv 1}}{\\sp{\\sn gtextFShadow}{\\sv 1}}"
                      "{\\sp{\\sn fShadow}{\\sv 1}}{\\sp{\\sn shadowOffsetX}{\\sv 12700}}{\\sp{\\sn rotation}{\\sv 5898240}}"
                      "{\\sp{\\sn fLine}{\\sv 1}}{\\sp{\\sn lineWidth}{\\sv 9525}}"
                      "{\\sp{\\sn pihlShape}{\\sv {\\*\\hl{\\hlfr http://l/}{\\hlsrc http://l/}}}}"
                      "{\\sp{\\sn fIsButton}{\\sv 1}}{\\sp{\\sn gtextFont}{\\sv \\u196 ?rial}}"
                      "{\\sp{\\sn gtextUNICODE}{\\sv T\\{x\\}\\u233 ?}}}}\\par\n{\\*\\bkmend"),
            std::string::npos)
      << body;
}

}  // namespace
