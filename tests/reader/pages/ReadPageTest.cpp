/*
 * Writes small PDFs from content strings into a temporary folder, reads them back and checks the
 * objects, links, fonts and counters that come out. ReadDocument carries that path: it writes and
 * opens the pages, hands the document to its own PageReader, and gives access to the root domain
 * and the context's statistics. A test sets its options before it reads a page, and collects
 * object pointers afresh after each read, because a read replaces the root domain's children.
 * Expected positions are in twips, 20 to the point, measured down from the top of the page, so a
 * PDF height y on a 792 point page becomes (792 - y) * 20. The last tests cover the census of form
 * fields, PDF dates and the listing of document fonts.
 */
#include "PageReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <tuple>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "DocumentContext.h"
#include "FormFieldCensus.h"
#include "PDFClipContainer.h"
#include "PDFImage.h"
#include "PDFShape.h"
#include "PDFTextRun.h"
#include "ReaderFixtures.h"
#include "ReaderStatistics.h"

namespace {

const char* kHelvetica = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";

// A document made of the given pages, read by a page reader of its own.
class ReadDocument {
 public:
  // The edit function gets the whole QPDF document while it is being written, which is how tests
  // add what a PageSpec cannot express, such as an /AcroForm in the catalogue. The output type is
  // set first, so it is in place before the reader gets the document.
  explicit ReadDocument(const std::vector<layer::PageSpec>& pages, const std::function<void(QPDF&)>& edit = {},
                        PDFDocumentOutputType type = PDFOUT_NONE) {
    context.Options().outputType = type;
    layer::WritePages(dir_ / "doc.pdf", pages, edit);
    doc_ = layer::OpenDoc(dir_ / "doc.pdf");
    reader.SetDocument(doc_);
  }
  // The reader member is destroyed only after this body has run, so it must let go of the document
  // here, before PDDocClose ends it.
  ~ReadDocument() {
    reader.SetDocument(nullptr);
    PDDocClose(doc_);
  }
  PDFObjectDomain& Root() { return reader.RootDomain(); }
  int32_t Stat(int index) const { return context.Statistics()[index]; }
  // Looks at the root domain's direct children only and skips empty slots. Objects inside a
  // sub-domain, such as the run in a form field's box, are not found here or by Runs(); tests
  // reach those through the domain itself.
  std::vector<PDFObject*> Children(PDF_OBJECT_TYPE type) {
    std::vector<PDFObject*> found;
    for (int i = 0; i < Root().GetChildCount(); ++i)
      if (PDFObject* o = Root().GetChild(i); o != nullptr && o->GetType() == type) found.push_back(o);
    return found;
  }
  std::vector<PDFTextRun*> Runs() {
    std::vector<PDFTextRun*> runs;
    for (PDFObject* o : Children(PDFOBJ_TEXTRUN)) runs.push_back(static_cast<PDFTextRun*>(o));
    return runs;
  }

  // Must stay declared before the reader, which is built with its address. Members are destroyed
  // in reverse order, so the context also outlives the reader.
  DocumentContext context;
  PageReader reader{&context};

 private:
  fixtures::TempFolder dir_;
  PDDoc doc_ = nullptr;
};

// The upright rectangle around the object's four corners, in twips, with top smaller than bottom.
PDFRect Bounds(PDFObject* o) {
  PDFRect r;
  GetQuadRect(o->Quad(), &r);
  return r;
}

// Narrows each UTF-16 unit to one char, so the result is meaningful only for plain ASCII text.
// Tests that expect other characters compare the run's own u16string.
std::string TextOf(const std::vector<PDFTextRun*>& runs) {
  std::string text;
  for (PDFTextRun* r : runs)
    for (char16_t u : r->text) text += char(u);
  return text;
}

// A refused read still has to fill in a size: 11520 by 15840 twips is 576 by 792 points. That
// differs from the 612 point width of the readable page below, so the two results cannot be
// confused.
TEST(ReadPage, RefusedPagesKeepTheDefaultSize) {
  DocumentContext context;
  // This reader has never been given a document, so even page 0 is refused.
  PageReader alone(&context);
  int w = 0, h = 0;
  EXPECT_FALSE(alone.ReadPage(0, &w, &h, nullptr, nullptr));
  EXPECT_EQ(w, 11520);
  EXPECT_EQ(h, 15840);
  ReadDocument doc({layer::PageSpec("0 0 10 10 re f")});
  for (int index : {-1, 1}) {
    // Cleared so that each refused call has to write the default itself instead of leaving the
    // values of the call before.
    w = h = 0;
    EXPECT_FALSE(doc.reader.ReadPage(index, &w, &h, nullptr, nullptr));
    EXPECT_EQ(w, 11520);
    EXPECT_EQ(h, 15840);
  }
  // Counts the indexes -1 and 1. The refusal by the reader without a document went to its own
  // context and does not show here.
  EXPECT_EQ(doc.Stat(kStatPageRefused), 2);
  EXPECT_TRUE(doc.reader.ReadPage(0, &w, &h, nullptr, nullptr));
  EXPECT_EQ(w, 12240);
  EXPECT_EQ(h, 15840);
}

TEST(ReadPage, SizeFollowsTheChosenBoxAndLargePagesShrink) {
  // Sizes are the chosen box in points times 20. The first page would be 47640 by 23820 twips; the
  // width is twice the 23820 limit, so both sides are halved to 23820 by 11910. The second page
  // sits exactly on the limit and is not scaled. The crop box is 200 by 300 points, giving 4000 by
  // 6000 unless the media box is asked for, and a quarter turn swaps 6000 by 8000.
  struct Case {
    const char* mediaBox;
    const char* cropBox;  // "" for none
    int rotate;
    bool useMediaBox;
    int width, height;
    bool scaled;
  } cases[] = {
      {"[0 0 2382 1191]", "", 0, false, 23820, 11910, true},  // twice the limit wide: half size
      {"[0 0 1191 1191]", "", 0, false, 23820, 23820, false},
      {"[0 0 300 400]", "[50 60 250 360]", 0, false, 4000, 6000, false},
      {"[0 0 300 400]", "[50 60 250 360]", 0, true, 6000, 8000, false},
      {"[0 0 300 400]", "", 90, false, 8000, 6000, false},
  };
  for (const Case& c : cases) {
    layer::PageSpec page("0 0 10 10 re f");
    page.mediaBox = c.mediaBox;
    const std::string crop = c.cropBox;
    const int rotate = c.rotate;
    // Captures copies, since the function is stored in the page and runs later, when the document
    // is written.
    page.edit = [crop, rotate](QPDF&, QPDFObjectHandle& p) {
      if (!crop.empty()) p.replaceKey("/CropBox", QPDFObjectHandle::parse(crop));
      if (rotate != 0) p.replaceKey("/Rotate", QPDFObjectHandle::newInteger(rotate));
    };
    ReadDocument doc({page});
    // Set after the document is opened but before the page is read, so the expected sizes rely on
    // the option being looked up at the read.
    doc.context.Options().useMediaBox = c.useMediaBox;
    int w = 0, h = 0;
    ASSERT_TRUE(doc.reader.ReadPage(0, &w, &h, nullptr, nullptr)) << c.mediaBox;
    EXPECT_EQ(w, c.width) << c.mediaBox << " " << c.cropBox;
    EXPECT_EQ(h, c.height) << c.mediaBox << " " << c.cropBox;
    EXPECT_EQ(doc.Stat(kStatPageScaled), c.scaled ? 1 : 0) << c.mediaBox;
    EXPECT_EQ(doc.reader.PageZoom(), c.scaled ? 0.5 : 1.0);
  }
}

TEST(ReadPage, MostlyVerticalPagesAreReadTurned) {
  // Ten single-letter runs a page, so the counts are tenths of the text: seven down the page turn
  // it, six do not. This pins the deciding share above 60 and at or below 70 per cent.
  struct Case {
    int down, across;
    bool turned;
  } cases[] = {{7, 3, true}, {6, 4, false}, {0, 10, false}};
  for (const Case& c : cases) {
    std::string content = "BT /F1 12 Tf ";
    // The matrix 0 -1 1 0 sends the text's forward direction to (0, -1), which is down the page;
    // the identity matrix in the next loop leaves it running across.
    for (int i = 0; i < c.down; ++i) content += "0 -1 1 0 " + std::to_string(100 + 20 * i) + " 700 Tm (A) Tj ";
    for (int i = 0; i < c.across; ++i) content += "1 0 0 1 100 " + std::to_string(300 + 20 * i) + " Tm (B) Tj ";
    content += "ET";
    ReadDocument doc({layer::PageSpec(content, kHelvetica)});
    int w = 0, h = 0;
    ASSERT_TRUE(doc.reader.ReadPageObjects(0, &w, &h));
    // Turning shows up as a second pass over the page.
    EXPECT_EQ(doc.Stat(kStatPageSecondPass), c.turned ? 1 : 0) << c.down;
    const std::vector<PDFTextRun*> runs = doc.Runs();
    ASSERT_EQ(runs.size(), 10u);
    int horizontal = 0;
    for (PDFTextRun* r : runs) horizontal += r->orientation == 0 ? 1 : 0;
    // Turned by a quarter, the text running down the page reads across it, and the page is on its side.
    EXPECT_EQ(horizontal, c.turned ? c.down : c.across);
    // A turned letter page reports its former height of 792 points, 15840 twips, as its width.
    EXPECT_EQ(w, c.turned ? 15840 : 12240);
  }
}

// A rectangle drawn by the page itself and a picture drawn inside a scaled form must both come out
// in the page's twips. The form's matrix, the page's matrix and the flip from bottom-up to
// top-down all have to be applied for the picture to land right.
TEST(ReadPage, ObjectsLandInPageTwips) {
  // The samples only need to be valid data of 4 x 4 x 3 bytes; the test checks where the picture
  // lies, not its colours.
  std::string pixels(4 * 4 * 3, '\0');
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = char(i * 17);
  layer::PageSpec page = reader::ImagePage("10 20 100 50 re f 1 0 0 1 100 100 cm /Fm Do",
                                           {{"Im", "<< /Width 4 /Height 4 /ColorSpace /DeviceRGB /BitsPerComponent 8 >>",
                                             pixels}});
  // ImagePage already uses the edit hook to add its picture, so that hook is kept and called first
  // in the replacement. The code after it looks up the /XObject dictionary that it fills.
  auto images = page.edit;
  page.edit = [images](QPDF& q, QPDFObjectHandle& p) {
    images(q, p);
    QPDFObjectHandle form = QPDFObjectHandle::newStream(&q, "q 50 0 0 50 10 10 cm /Im Do Q");
    form.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    form.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    form.getDict().replaceKey("/Matrix", QPDFObjectHandle::parse("[2 0 0 2 0 0]"));
    form.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 100 100]"));
    form.getDict().replaceKey("/Resources", QPDFObjectHandle::parse("<< >>"));
    // The form names /Im in its own content, and names are looked up in the form's resources, so
    // it is given the page's /XObject dictionary.
    form.getDict().getKey("/Resources").replaceKey("/XObject", p.getKey("/Resources").getKey("/XObject"));
    p.getKey("/Resources").getKey("/XObject").replaceKey("/Fm", form);
  };
  ReadDocument doc({page});
  ASSERT_TRUE(doc.reader.ReadPageObjects(0, nullptr, nullptr));
  const std::vector<PDFObject*> shapes = doc.Children(PDFOBJ_SHAPE);
  const std::vector<PDFObject*> pictures = doc.Children(PDFOBJ_IMAGE);
  ASSERT_EQ(shapes.size(), 1u);
  ASSERT_EQ(pictures.size(), 1u);
  // The rectangle spans 10 to 110 points across and 20 to 70 points up, so its top edge comes from
  // the larger PDF height, 70.
  const PDFRect rect = Bounds(shapes[0]);
  EXPECT_EQ(rect.left, 200);
  EXPECT_EQ(rect.right, 2200);
  EXPECT_EQ(rect.top, (792 - 70) * 20);
  EXPECT_EQ(rect.bottom, (792 - 20) * 20);
  // 100 + 2 x 10 to 100 + 2 x 60 points both ways.
  const PDFRect picture = Bounds(pictures[0]);
  EXPECT_EQ(picture.left, 120 * 20);
  EXPECT_EQ(picture.right, 220 * 20);
  EXPECT_EQ(picture.top, (792 - 220) * 20);
  EXPECT_EQ(picture.bottom, (792 - 120) * 20);
}

// Two loops have to end: forms /Fa and /Fb that draw each other, and a stamp whose appearance
// draws itself. Each level draws one square before going deeper, so the number of shapes shows how
// far the reader followed them.
TEST(ReadPage, FormsAndAppearancesThatDrawThemselvesEnd) {
  layer::PageSpec page("/Fa Do");
  page.edit = [](QPDF& q, QPDFObjectHandle& p) {
    auto form = [&](const char* content) {
      // The form has to be an indirect object, because only a reference can lead back to a form
      // that is already being drawn.
      QPDFObjectHandle f = q.makeIndirectObject(QPDFObjectHandle::newStream(&q, content));
      f.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
      f.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
      f.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 500 500]"));
      return f;
    };
    QPDFObjectHandle a = form("0 0 10 10 re f /Fb Do");
    QPDFObjectHandle b = form("20 20 10 10 re f /Fa Do");
    QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
    xobjects.replaceKey("/Fa", a);
    xobjects.replaceKey("/Fb", b);
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/XObject", xobjects);
    // Both forms share one resource dictionary that names them both, and this closes the loop.
    a.getDict().replaceKey("/Resources", resources);
    b.getDict().replaceKey("/Resources", resources);
    p.replaceKey("/Resources", resources);
    // A stamp whose appearance draws itself.
    QPDFObjectHandle ap = form("30 30 10 10 re f /Self Do");
    QPDFObjectHandle apResources = QPDFObjectHandle::parse("<< /XObject << >> >>");
    apResources.getKey("/XObject").replaceKey("/Self", ap);
    ap.getDict().replaceKey("/Resources", apResources);
    QPDFObjectHandle annot = q.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Type /Annot /Subtype /Stamp /Rect [100 100 600 600] >>"));
    QPDFObjectHandle apDict = QPDFObjectHandle::newDictionary();
    apDict.replaceKey("/N", ap);
    annot.replaceKey("/AP", apDict);
    QPDFObjectHandle annots = QPDFObjectHandle::newArray();
    annots.appendItem(annot);
    p.replaceKey("/Annots", annots);
  };
  ReadDocument doc({page});
  ASSERT_TRUE(doc.reader.ReadPageObjects(0, nullptr, nullptr));
  const size_t shapes = doc.Children(PDFOBJ_SHAPE).size();
  // At least one square each from /Fa, /Fb and the stamp must survive, so refusing looping forms
  // outright would fail. The upper bound allows for both loops being followed to a fixed depth,
  // and the counter shows that the depth limit ended them.
  EXPECT_GE(shapes, 3u);
  EXPECT_LE(shapes, 70u);
  EXPECT_GE(doc.Stat(kStatFormTooDeep), 1);
}

// Five annotations, of which one link and one square may be seen. The /F values are the PDF
// annotation flags: 1 is invisible, 2 is hidden and 32 is no view, and each is expected in its own
// counter.
TEST(ReadPage, LinksAndAppearancesOfVisibleAnnotations) {
  layer::PageSpec page("0 0 m");
  page.edit = [](QPDF& q, QPDFObjectHandle& p) {
    QPDFObjectHandle annots = QPDFObjectHandle::newArray();
    auto add = [&](const std::string& text) {
      annots.appendItem(q.makeIndirectObject(QPDFObjectHandle::parse(&q, text)));
    };
    add("<< /Type /Annot /Subtype /Link /Rect [72 700 172 720] /A << /S /URI /URI (https://example.com/a) >> >>");
    add("<< /Type /Annot /Subtype /Link /F 2 /Rect [72 600 172 620] /A << /S /URI /URI (https://example.com/h) >> >>");
    add("<< /Type /Annot /Subtype /Link /F 1 /Rect [72 500 172 520] /A << /S /URI /URI (https://example.com/i) >> >>");
    QPDFObjectHandle square =
        q.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Annot /Subtype /Square /Rect [300 300 400 350] >>"));
    // Drawn in blue and filling its whole /BBox, so the shape's bounds show directly how the box
    // was mapped onto /Rect.
    QPDFObjectHandle ap = QPDFObjectHandle::newStream(&q, "0 0 1 rg 0 0 20 10 re f");
    ap.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 20 10]"));
    ap.getDict().replaceKey("/Resources", QPDFObjectHandle::parse("<< >>"));
    QPDFObjectHandle apDict = QPDFObjectHandle::newDictionary();
    apDict.replaceKey("/N", ap);
    square.replaceKey("/AP", apDict);
    annots.appendItem(square);
    // A shallow copy has its own dictionary but shares the appearance, so setting /F here leaves
    // the visible square as it is. If the flag were ignored, a second shape would appear on the
    // same spot.
    QPDFObjectHandle hidden = square.shallowCopy();
    hidden.replaceKey("/F", QPDFObjectHandle::newInteger(32));
    annots.appendItem(q.makeIndirectObject(hidden));
    p.replaceKey("/Annots", annots);
  };
  ReadDocument doc({page});
  ASSERT_TRUE(doc.reader.ReadPageObjects(0, nullptr, nullptr));
  // Only the link without flags is kept; its 72 to 172 points across become 1440 to 3440 twips.
  ASSERT_EQ(doc.Root().GetLinkCount(), 1);
  tLink link;
  ASSERT_TRUE(doc.Root().GetLink(0, &link));
  EXPECT_EQ(std::string(link.target), "https://example.com/a");
  EXPECT_EQ(link.left, 1440);
  EXPECT_EQ(link.right, 3440);
  EXPECT_EQ(link.top, (792 - 720) * 20);
  EXPECT_EQ(link.bottom, (792 - 700) * 20);
  EXPECT_EQ(doc.Stat(kStatAnnotHidden), 1);
  EXPECT_EQ(doc.Stat(kStatAnnotInvisible), 1);
  EXPECT_EQ(doc.Stat(kStatAnnotNoView), 1);
  // The square's appearance is stretched from its 20 x 10 box onto the 100 x 50 rectangle.
  const std::vector<PDFObject*> shapes = doc.Children(PDFOBJ_SHAPE);
  ASSERT_EQ(shapes.size(), 1u);
  const PDFRect r = Bounds(shapes[0]);
  EXPECT_EQ(r.left, 6000);
  EXPECT_EQ(r.right, 8000);
  EXPECT_EQ(r.top, (792 - 350) * 20);
  EXPECT_EQ(r.bottom, (792 - 300) * 20);
  // Colours are 0x00BBGGRR, so PDF's pure blue reads 0xFF0000.
  EXPECT_EQ(shapes[0]->GetFillColor(), 0xFF0000);
}

// A page whose form fields are given as annotation dictionaries; the form's resources name /Helv.
std::function<void(QPDF&)> FormFields(const std::vector<std::string>& fields) {
  // Keeps its own copy of the strings, as callers pass temporary lists. It works on the first page
  // only.
  return [fields](QPDF& q) {
    QPDFObjectHandle page = q.getAllPages()[0];
    QPDFObjectHandle annots = QPDFObjectHandle::newArray();
    QPDFObjectHandle list = QPDFObjectHandle::newArray();
    for (const std::string& f : fields) {
      // One indirect object serves as both the form's field and the page's widget, so it goes into
      // /Fields and /Annots alike.
      QPDFObjectHandle field = q.makeIndirectObject(QPDFObjectHandle::parse(&q, f));
      annots.appendItem(field);
      list.appendItem(field);
    }
    page.replaceKey("/Annots", annots);
    // Supplies the font that the fields' /DA strings name, and a default /DA for a field that has
    // none, as in the huge comb field below.
    QPDFObjectHandle form = QPDFObjectHandle::parse(
        "<< /DR << /Font << /Helv << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> /DA (/Helv 0 Tf 0 g) >>");
    form.replaceKey("/Fields", list);
    q.getRoot().replaceKey("/AcroForm", form);
  };
}

// A field's box is a domain directly under the root.
std::vector<PDFObjectDomain*> Boxes(ReadDocument& doc) {
  std::vector<PDFObjectDomain*> boxes;
  for (PDFObject* o : doc.Children(PDFOBJ_DOMAIN)) boxes.push_back(static_cast<PDFObjectDomain*>(o));
  return boxes;
}

// For word processor output, text fields and check boxes become framed boxes that hold one empty
// run. Push buttons, read-only fields and choice fields get none.
TEST(ReadPage, FillableFieldsGetBoxesForWordProcessors) {
  const std::string common = "/Type /Annot /Subtype /Widget /DA (/Helv 0 Tf 0 g) ";
  // The text field's /Q 2 comes through as alignment 2, while the check box has no /Q and is still
  // centred, alignment 1. /Ff 65536 is the flag bit that makes a button a push button, and /Ff 1
  // makes a field read only.
  struct Case {
    std::string field;
    int boxes;
    int alignment;
  } cases[] = {
      {"<< " + common + "/FT /Tx /T (a) /Rect [100 700 300 720] /Q 2 >>", 1, 2},
      {"<< " + common + "/FT /Btn /T (b) /Rect [100 700 112 712] >>", 1, 1},  // a check box: centred
      {"<< " + common + "/FT /Btn /Ff 65536 /T (c) /Rect [100 700 200 720] >>", 0, 0},  // a push button
      {"<< " + common + "/FT /Tx /Ff 1 /T (d) /Rect [100 700 300 720] >>", 0, 0},      // read only
      {"<< " + common + "/FT /Ch /T (e) /Rect [100 700 300 720] >>", 0, 0},
  };
  for (const Case& c : cases) {
    ReadDocument doc({layer::PageSpec("0 0 m")}, FormFields({c.field}), PDFOUT_DOC);
    ASSERT_TRUE(doc.reader.ReadPageObjects(0, nullptr, nullptr)) << c.field;
    const std::vector<PDFObjectDomain*> boxes = Boxes(doc);
    ASSERT_EQ(int(boxes.size()), c.boxes) << c.field;
    if (c.boxes == 0) continue;
    EXPECT_TRUE(boxes[0]->HasFrame());
    EXPECT_EQ(boxes[0]->GetAlignment(), c.alignment);
    ASSERT_EQ(boxes[0]->GetChildCount(), 1) << c.field;
    // The run has no text; it is there to give the box a font and a size.
    auto* run = static_cast<PDFTextRun*>(boxes[0]->GetChild(0));
    EXPECT_TRUE(run->text.empty());
    EXPECT_EQ(run->fontSize, 10 * fixedOne);  // size 0 in the string: 10 points
    EXPECT_NE(run->font, nullptr);
  }
  // Other outputs make no boxes.
  ReadDocument html({layer::PageSpec("0 0 m")}, FormFields({cases[0].field}), PDFOUT_HTML);
  ASSERT_TRUE(html.reader.ReadPageObjects(0, nullptr, nullptr));
  EXPECT_TRUE(Boxes(html).empty());
}

// /Ff 16777216 is the comb flag, which splits a text field into /MaxLen equal cells, here five.
TEST(ReadPage, CombFieldsGetOneBoxPerCell) {
  ReadDocument doc({layer::PageSpec("0 0 m")},
                   FormFields({"<< /Type /Annot /Subtype /Widget /FT /Tx /Ff 16777216 /MaxLen 5 /T (pin) "
                               "/DA (/Helv 12 Tf 0 0 1 rg) /Rect [100.3 700 201 720] >>"}),
                   PDFOUT_RTF);
  ASSERT_TRUE(doc.reader.ReadPageObjects(0, nullptr, nullptr));
  const std::vector<PDFObjectDomain*> boxes = Boxes(doc);
  ASSERT_EQ(boxes.size(), 5u);
  // The twips edges are truncated fifths of the field's width.
  const int left = 2006, width = 4020 - 2006;
  // The field runs from 100.3 to 201 points, 2006 to 4020 twips, so the edges fall at 2006, 2408,
  // 2811, 3214, 3617 and 4020. Each edge is worked out from the full width, not by adding up a
  // rounded cell width, so neighbours share an edge and the last cell ends exactly at the field's
  // right side.
  for (int i = 0; i < 5; ++i) {
    const PDFRect r = boxes[i]->GetRect();
    EXPECT_EQ(r.left, left + width * i / 5) << i;
    EXPECT_EQ(r.right, left + width * (i + 1) / 5) << i;
    EXPECT_EQ(boxes[i]->GetAlignment(), 1);
    ASSERT_EQ(boxes[i]->GetChildCount(), 1);
    // The colour comes from the field's own /DA, where 0 0 1 rg is blue.
    EXPECT_EQ(static_cast<PDFTextRun*>(boxes[i]->GetChild(0))->textColor, 0xFF0000);
  }
  // A comb field claiming a billion cells gets a bounded number of boxes.
  ReadDocument huge({layer::PageSpec("0 0 m")},
                    FormFields({"<< /Type /Annot /Subtype /Widget /FT /Tx /Ff 16777216 /MaxLen 1000000000 /T (x) "
                                "/Rect [100 700 200 720] >>"}),
                    PDFOUT_RTF);
  ASSERT_TRUE(huge.reader.ReadPageObjects(0, nullptr, nullptr));
  // Without a bound, the field's own /MaxLen would decide how many boxes are made.
  EXPECT_LE(Boxes(huge).size(), 256u);
}

TEST(ReadPage, TextRunsTakeSizeDirectionAndColourFromTheirMatrixAndMode) {
  // Each letter becomes a run. The matrices expect orientation 0 for text running across, even
  // upside down, 1 for down, 2 for up, and 3 for mirrored or slanted text. The size is the length
  // of the matrix's first row: 8.66 and 5 give 9.9998, within the tolerance of 10. Mode 3 draws
  // nothing and gives no runs. Mode 2 with equal fill and stroke colours counts as plain filled
  // text; with different colours the stroke is kept and the run is marked oversized.
  struct Case {
    const char* content;
    size_t runs;
    double size;
    int orientation;
    bool oversized, filled, stroked;
  } cases[] = {
      {"BT /F1 1 Tf 10 0 0 10 100 700 Tm (Ab) Tj ET", 2, 10, 0, false, true, false},
      {"BT /F1 1 Tf 10 0 0 -10 100 700 Tm (Ab) Tj ET", 2, 10, 0, false, true, false},
      {"BT /F1 1 Tf -10 0 0 10 100 700 Tm (Ab) Tj ET", 2, 10, 3, true, true, false},
      {"BT /F1 1 Tf 0 10 -10 0 100 700 Tm (Ab) Tj ET", 2, 10, 2, true, true, false},
      {"BT /F1 1 Tf 0 -10 10 0 100 700 Tm (Ab) Tj ET", 2, 10, 1, true, true, false},
      {"BT /F1 1 Tf 8.66 5 -5 8.66 100 700 Tm (Ab) Tj ET", 2, 10, 3, true, true, false},
      {"BT /F1 12 Tf 3 Tr 100 700 Td (Ab) Tj ET", 0, 0, 0, false, false, false},
      {"BT /F1 12 Tf 2 Tr 1 0 0 rg 1 0 0 RG 100 700 Td (Ab) Tj ET", 2, 12, 0, false, true, false},
      {"BT /F1 12 Tf 2 Tr 1 0 0 rg 0 0 1 RG 100 700 Td (Ab) Tj ET", 2, 12, 0, true, true, true},
      {"BT /F1 12 Tf 1 Tr 100 700 Td (Ab) Tj ET", 2, 12, 0, true, false, true},
  };
  for (const Case& c : cases) {
    ReadDocument doc({layer::PageSpec(c.content, kHelvetica)});
    // Otherwise the pages whose only text runs up or down would count as mostly vertical and be
    // read turned, which changes the orientation under test.
    doc.context.Options().rotateVerticalText = false;
    ASSERT_TRUE(doc.reader.ReadPageObjects(0, nullptr, nullptr)) << c.content;
    const std::vector<PDFTextRun*> runs = doc.Runs();
    ASSERT_EQ(runs.size(), c.runs) << c.content;
    // Invisible text has passed once it gives no runs; the checks below need two.
    if (runs.empty()) continue;
    EXPECT_EQ(TextOf(runs), "Ab");
    EXPECT_NEAR(FixedToDouble(runs[0]->fontSize), c.size, 0.01) << c.content;
    EXPECT_EQ(runs[0]->orientation, c.orientation) << c.content;
    EXPECT_EQ(runs[0]->oversized != 0, c.oversized) << c.content;
    EXPECT_EQ(runs[0]->filled != 0, c.filled) << c.content;
    EXPECT_EQ(runs[0]->stroked != 0, c.stroked) << c.content;
    EXPECT_EQ(runs[1]->GetPrev(), runs[0]);  // one chain per run of the element
    if (c.orientation == 0) {
      EXPECT_EQ(runs[0]->horizontalScaling, 100 * fixedOne);
    }
  }
}

// A ToUnicode pair is one character beyond U+FFFF and stays the run's text; half a pair names no
// character and is read as an uncertain space.
TEST(ReadPage, CharactersBeyondTheFirstPlaneStayWholeAndHalfPairsBecomeSpaces) {
  layer::PageSpec page("BT /F1 12 Tf 100 700 Td (ABCD) Tj ET", kHelvetica);
  page.edit = [](QPDF& q, QPDFObjectHandle& p) {
    // Code 41 maps to the pair D835 DC5D, which is U+1D45D, and 42 to D83D DE00, which is U+1F600.
    // Code 43 has only the first half of a pair, and 44 is an ordinary D that shows reading goes
    // on after it.
    QPDFObjectHandle map = QPDFObjectHandle::newStream(
        &q, "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
            "1 begincodespacerange <00> <FF> endcodespacerange\n"
            "4 beginbfchar <41> <D835DC5D> <42> <D83DDE00> <43> <D835> <44> <0044> endbfchar\n"
            "endcmap CMapName currentdict /CMap defineresource pop end end\n");
    p.getKey("/Resources").getKey("/Font").getKey("/F1").replaceKey("/ToUnicode", q.makeIndirectObject(map));
  };
  ReadDocument doc({page});
  ASSERT_TRUE(doc.reader.ReadPageObjects(0, nullptr, nullptr));
  const std::vector<PDFTextRun*> runs = doc.Runs();
  ASSERT_EQ(runs.size(), 4u);
  const std::u16string expected[] = {u"\U0001D45D", u"\U0001F600", u" ", u"D"};
  for (size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i]->text, expected[i]) << i;
    // Only the space that stands in for the half pair is marked as protected.
    EXPECT_EQ(runs[i]->isProtected != 0, i == 2) << i;
    // A whole pair is two UTF-16 units in the text but still counts as one character.
    EXPECT_EQ(runs[i]->CharacterCount(), 1) << i;
  }
  EXPECT_EQ(doc.Stat(kStatTextSurrogate), 2);
  EXPECT_EQ(doc.Stat(kStatTextLigature), 0) << "a pair is one character, not a ligature";
}

// Each run of a text element keeps its own spacing and font.
TEST(ReadPage, RunsOfOneTextElementKeepTheirOwnStateAndFont) {
  // In /F2 the /Differences array renames codes 65 and 66, so A and B read as U+E001 and U+0416,
  // while the same letters in /F1 stay A and B.
  const char* fonts =
      "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"
      " /F2 << /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding << /Type /Encoding"
      " /BaseEncoding /WinAnsiEncoding /Differences [65 /uniE001 /uni0416] >> >> >> >>";
  ReadDocument doc({layer::PageSpec("BT /F1 10 Tf 100 700 Td 0.3 Tc (Ab) Tj 0 Tc /F2 10 Tf (AB) Tj /F1 10 Tf (AB) Tj ET",
                                    fonts)});
  ASSERT_TRUE(doc.reader.ReadPageObjects(0, nullptr, nullptr));
  const std::vector<PDFTextRun*> runs = doc.Runs();
  ASSERT_EQ(runs.size(), 6u);
  const std::u16string expected[] = {u"A", u"b", u"\uE001", u"\u0416", u"A", u"B"};
  for (size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i]->text, expected[i]) << i;
    // The spacing of 0.3 is in force only for the first string; 0 Tc resets it before the font
    // changes, so the later runs must not inherit it.
    EXPECT_NEAR(FixedToDouble(runs[i]->characterSpacing), i < 2 ? 0.3 : 0, 0.001) << i;
  }
}

// Two direct fonts of one name but different encodings each keep their own.
TEST(ReadPage, DirectFontsOfOneNameKeepTheirOwnEncodings) {
  // The two fonts have the same /BaseFont and no object number, so only the encoding tells them
  // apart.
  const char* fonts =
      "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"
      " /F2 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /Type /Encoding"
      " /BaseEncoding /WinAnsiEncoding /Differences [65 /uni0416] >> >> >> >>";
  // Going back to /F1 for the third letter catches a font kept by name, which would still carry
  // the encoding of /F2.
  ReadDocument doc({layer::PageSpec("BT /F1 10 Tf 100 700 Td (A) Tj /F2 10 Tf (A) Tj /F1 10 Tf (A) Tj ET", fonts)});
  ASSERT_TRUE(doc.reader.ReadPageObjects(0, nullptr, nullptr));
  const std::vector<PDFTextRun*> runs = doc.Runs();
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0]->text, u"A");
  EXPECT_EQ(runs[1]->text, u"\u0416");
  EXPECT_EQ(runs[2]->text, u"A");
}

// Fonts written straight into the resources (no object number) are told apart by dictionary, on
// one page and across pages that each have their own.
TEST(ReadPage, DirectFontDictionariesKeepTheirOwnFonts) {
  const char* twoFonts =
      "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"
      " /F2 << /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >> >> >>";
  ReadDocument doc({layer::PageSpec("BT /F1 12 Tf 100 700 Td (Ab) Tj /F2 12 Tf (Cd) Tj ET", twoFonts),
                    layer::PageSpec("BT /F2 12 Tf 100 700 Td (Ab) Tj /F1 12 Tf (Cd) Tj ET", twoFonts)});
  // One row a page: the pages use their two fonts in opposite order. Four runs come out, two
  // letters to a font, so i / 2 picks the column.
  const char* expected[][2] = {{"Helvetica", "Times-Roman"}, {"Times-Roman", "Helvetica"}};
  // Page 0 is read again after page 1, so fonts remembered from either page must not be mistaken
  // for those of the other.
  for (int page : {0, 1, 0}) {
    ASSERT_TRUE(doc.reader.ReadPageObjects(page, nullptr, nullptr));
    const std::vector<PDFTextRun*> runs = doc.Runs();
    ASSERT_EQ(runs.size(), 4u);
    for (size_t i = 0; i < runs.size(); ++i) {
      ASSERT_NE(runs[i]->font, nullptr);
      EXPECT_EQ(runs[i]->font->GetBaseName(), expected[page][i / 2]) << "page " << page << " run " << i;
    }
  }
}

TEST(ReadPage, AnotherPageAfterAFailedOneReadsNormally) {
  std::vector<layer::PageSpec> pages{layer::PageSpec("0 0 10 10 re f"), layer::PageSpec("20 20 10 10 re f")};
  ReadDocument doc(pages);
  ASSERT_TRUE(doc.reader.ReadPageObjects(0, nullptr, nullptr));
  // The document has two pages, so index 7 is refused after a good read.
  EXPECT_FALSE(doc.reader.ReadPageObjects(7, nullptr, nullptr));
  EXPECT_EQ(doc.Root().GetChildCount(), 0);  // nothing of the earlier page is left behind
  ASSERT_TRUE(doc.reader.ReadPageObjects(1, nullptr, nullptr));
  ASSERT_EQ(doc.Children(PDFOBJ_SHAPE).size(), 1u);
  // The second page's square starts at 20 points, 400 twips; the first page's would start at 0.
  EXPECT_EQ(Bounds(doc.Children(PDFOBJ_SHAPE)[0]).left, 400);
}

}  // namespace

// The debug view of clip groups: the drawn content gives way to the clip paths, one colour per
// clip container; the runs of a text clip take their container's colour as their text colour.
TEST(ReadPage, ClipGroupViewShowsTheClipPathsInTheirContainersColours) {
  // Three groups, each with its own clip: a rectangle around a square and some text, another
  // rectangle around a square, and text used as a clip by mode 7 around a third square. The drawn
  // content is grey, so it can be told from the view's colours.
  const std::string content =
      "q 72 72 200 200 re W n 0.5 0.5 0.5 rg 100 100 50 50 re f BT /F1 12 Tf 80 80 Td (In) Tj ET Q "
      "q 300 300 100 100 re W n 0.5 0.5 0.5 rg 310 310 20 20 re f Q "
      "q BT /F1 30 Tf 7 Tr 100 500 Td (Clip) Tj ET 0.5 0.5 0.5 rg 90 490 200 50 re f Q";
  ReadDocument doc({layer::PageSpec(content, kHelvetica)});
  ASSERT_TRUE(doc.reader.ReadPageObjects(0, nullptr, nullptr));
  ASSERT_EQ(doc.Children(PDFOBJ_SHAPE).size(), 3u);
  ASSERT_FALSE(doc.Runs().empty());

  // Works on the page that has just been read and changes the root domain in place, so pointers
  // collected earlier are not used again.
  doc.reader.ShowClipGroups();
  EXPECT_TRUE(doc.Runs().empty()) << "the drawn text is gone";
  std::set<int32_t> colours;
  bool textClip = false;
  for (int i = 0; i < doc.Root().GetChildCount(); ++i) {
    PDFObject* o = doc.Root().GetChild(i);
    ASSERT_NE(o, nullptr);
    // A grey of 0.5 in each channel is 0x808080, the fill of the drawn content.
    EXPECT_NE(o->GetFillColor(), 0x808080) << "a drawn object stayed";
    colours.insert(o->GetFillColor());
    // A text clip appears as a domain holding its runs, a rectangle clip as a plain object. The
    // fill colour has to agree on the domain and on each run.
    if (o->GetType() != PDFOBJ_DOMAIN) continue;
    auto* domain = static_cast<PDFObjectDomain*>(o);
    std::vector<PDFTextRun*> runs;
    for (int k = 0; k < domain->GetChildCount(); ++k)
      if (PDFObject* c = domain->GetChild(k); c != nullptr && c->GetType() == PDFOBJ_TEXTRUN) {
        runs.push_back(static_cast<PDFTextRun*>(c));
        EXPECT_EQ(runs.back()->textColor, o->GetFillColor());
        EXPECT_EQ(c->GetFillColor(), o->GetFillColor());
      }
    textClip |= TextOf(runs) == "Clip";
  }
  EXPECT_TRUE(textClip);
  // Three clips, three colours from the view's table.
  EXPECT_EQ(colours.size(), 3u);
  for (int32_t c : colours) EXPECT_TRUE(c == 0x000000 || c == 0xFF0000 || c == 0x00FF00) << std::hex << c;
  // Once the paths are shown in the root domain, the containers are expected to be empty.
  for (int i = 0; i < doc.reader.ClipDomain().GetChildCount(); ++i) {
    if (PDFObject* o = doc.reader.ClipDomain().GetChild(i); o != nullptr && o->GetType() == PDFOBJ_CLIPCONTAINER)
      EXPECT_EQ(static_cast<PDFClipContainer*>(o)->GetCount(), 0);
  }
}

// The census of a form's field tree counts every field once, also when kids loop back.
TEST(FormFields, CensusCountsEveryFieldOnceAndStopsAtLoops) {
  ReadDocument doc({layer::PageSpec("")}, [](QPDF& q) {
    // Indirect, so that the field can be listed among its own /Kids.
    QPDFObjectHandle loop = q.makeIndirectObject(QPDFObjectHandle::parse("<< /T (loop) /FT /Ch >>"));
    loop.replaceKey("/Kids", QPDFObjectHandle::newArray({loop}));
    // Six fields in three trees: a alone, b with the kids c and d where d has the kid e, and the
    // loop. The field c has no /FT and is counted all the same.
    QPDFObjectHandle fields = QPDFObjectHandle::newArray(
        {QPDFObjectHandle::parse("<< /T (a) /FT /Tx >>"),
         QPDFObjectHandle::parse("<< /T (b) /Kids [ << /T (c) >> << /T (d) /FT /Btn /Kids [ << /T (e) >> ] >> ] >>"),
         loop});
    q.getRoot().replaceKey("/AcroForm", QPDFObjectHandle::parse("<< >>"));
    q.getRoot().getKey("/AcroForm").replaceKey("/Fields", fields);
  });
  const CosObj fields =
      CosDictGetKeyString(CosDictGetKeyString(CosDocGetRoot(PDDocGetCosDoc(doc.reader.GetDocument())), "AcroForm"),
                          "Fields");
  ASSERT_EQ(CosArrayLength(fields), 3);
  for (int32_t i = 0; i < CosArrayLength(fields); ++i) EXPECT_TRUE(CountFormFields(CosArrayGet(fields, i), {}, &doc.context));
  EXPECT_EQ(doc.Stat(kStatFormFieldCounted), 6);   // a, b, c, d, e, loop
  EXPECT_EQ(doc.Stat(kStatFormFieldWithKids), 3);  // b, d, loop
  // The looping field is counted on the first visit; meeting it again as its own kid adds here and
  // ends the descent.
  EXPECT_EQ(doc.Stat(kStatFormFieldLoop), 1);
  EXPECT_EQ(FormFieldTypeCode("Sig"), 4);
  // An unknown type name gives 0.
  EXPECT_EQ(FormFieldTypeCode("Widget"), 0);
}

TEST(FormFields, PdfDatesInLocalTime) {
  const char* zone = std::getenv("TZ");
  // Copied at once, because a later setenv may invalidate the pointer that getenv returned. The
  // pointer itself is afterwards only compared with null.
  const std::string saved = zone != nullptr ? zone : "";
  // Results are in local time, so the zone is fixed for the expected hours to hold on any machine;
  // tzset makes the C library take up the change.
  setenv("TZ", "UTC", 1);
  tzset();
  // An offset of +02'00' is two hours ahead of UTC, so 12:34:56 becomes 10:34:56. Parts left out
  // after the year fall back to the first of January at midnight. The fourth date is one second
  // before 1970 and is refused with a counter of its own, apart from text that is no date.
  struct Case {
    const char* text;
    bool ok;
    PdfLocalTime time;
  } cases[] = {
      {"D:20240131123456Z", true, {2024, 1, 31, 12, 34, 56}},
      {"D:20240131123456+02'00'", true, {2024, 1, 31, 10, 34, 56}},
      {"D:1999", true, {1999, 1, 1, 0, 0, 0}},
      {"D:19691231235959Z", false, {}},
      {"yesterday", false, {}},
  };
  DocumentContext context;
  for (const Case& c : cases) {
    PdfLocalTime t;
    EXPECT_EQ(ParsePdfDate(&t, c.text, &context), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(std::tie(t.year, t.month, t.day, t.hour, t.minute, t.second),
              std::tie(c.time.year, c.time.month, c.time.day, c.time.hour, c.time.minute, c.time.second))
        << c.text;
  }
  EXPECT_EQ(context.Statistics()[kStatDateBefore1970], 1);
  EXPECT_EQ(context.Statistics()[kStatDateUnreadable], 1);
  // A zone that was unset is removed again instead of being set to an empty string, which is a
  // different setting. The checks above use EXPECT, which does not leave the function, so a failed
  // one still gets here.
  if (zone != nullptr) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

// The fonts of every page, listed before any page is read, are the fonts the pages' text then takes.
TEST(ReadPage, DocumentFontsListedBeforeReadingServeEveryPage) {
  auto indirectFonts = [](QPDF& q, QPDFObjectHandle& page) {
    QPDFObjectHandle fonts = page.getKey("/Resources").getKey("/Font");
    // Gives each font an object number by replacing the direct dictionary with a reference. The
    // loop runs over a set of keys returned by value, so changing the dictionary meanwhile does
    // not disturb it.
    for (const std::string& key : fonts.getKeys()) fonts.replaceKey(key, q.makeIndirectObject(fonts.getKey(key)));
  };
  layer::PageSpec helvetica("BT /F1 10 Tf 100 700 Td (A) Tj ET", kHelvetica);
  layer::PageSpec times("BT /F1 10 Tf 100 700 Td (B) Tj ET",
                        "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >> >> >>");
  helvetica.edit = times.edit = indirectFonts;
  ReadDocument doc({helvetica, times});
  ASSERT_TRUE(doc.reader.AddDocumentFonts());
  ASSERT_EQ(doc.reader.Fonts().GetCount(), 2);
  // Compared by address: a run must point to the very font object that was listed, not to an equal
  // one made during the read.
  const std::set<PDFFont*> listed = {doc.reader.Fonts().GetFontAt(0), doc.reader.Fonts().GetFontAt(1)};
  for (int page = 0; page < 2; ++page) {
    SCOPED_TRACE(page);
    ASSERT_TRUE(doc.reader.ReadPageObjects(page, nullptr, nullptr));
    const std::vector<PDFTextRun*> runs = doc.Runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(listed.count(runs[0]->font), 1u);
  }
  // Reading both pages has added no second entry for a font already listed.
  EXPECT_EQ(doc.reader.Fonts().GetCount(), 2);
}
