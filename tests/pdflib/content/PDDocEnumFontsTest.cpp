#include "PDDocEnumFonts.h"

#include "../support/LayerFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(PDDocEnumFonts, EachFontOnceFromPagesFormsPatternsAndType3Glyphs) {
  // Page 1: F1 and a form (its own F2, and itself again); page 2: F1 again, a Type 3 font whose
  // glyphs use F3, a tiling pattern with F4; a form that draws a form that draws the first.
  layer::PageSpec first("/Fm Do"), second("q Q");
  first.edit = [](QPDF& q, QPDFObjectHandle& page) {
    QPDFObjectHandle f1 = q.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"));
    QPDFObjectHandle form = QPDFObjectHandle::newStream(&q, "/F2 9 Tf");
    form.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    QPDFObjectHandle formResources = QPDFObjectHandle::parse(
        "<< /Font << /F2 << /Type /Font /Subtype /Type1 /BaseFont /Courier >> /X << /Subtype /Image >> >> /XObject << >> >>");
    formResources.getKey("/XObject").replaceKey("/Self", form);
    form.getDict().replaceKey("/Resources", formResources);
    page.getKey("/Resources").replaceKey("/Font", QPDFObjectHandle::newDictionary());
    page.getKey("/Resources").getKey("/Font").replaceKey("/F1", f1);
    page.getKey("/Resources").replaceKey("/XObject", QPDFObjectHandle::newDictionary());
    page.getKey("/Resources").getKey("/XObject").replaceKey("/Fm", form);
    q.getRoot().replaceKey("/SharedF1", f1);
  };
  second.edit = [](QPDF& q, QPDFObjectHandle& page) {
    QPDFObjectHandle f1 = q.getRoot().getKey("/SharedF1");
    QPDFObjectHandle type3 = QPDFObjectHandle::parse(
        "<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FontBBox [0 0 1 1] /CharProcs << >>"
        " /Encoding << >> /FirstChar 0 /LastChar 0 /Widths [0]"
        " /Resources << /Font << /F3 << /Type /Font /Subtype /TrueType /BaseFont /Arial >> >> >> >>");
    QPDFObjectHandle pattern = QPDFObjectHandle::newStream(&q, "");
    pattern.getDict().replaceKey("/PatternType", QPDFObjectHandle::newInteger(1));
    pattern.getDict().replaceKey("/Resources", QPDFObjectHandle::parse(
        "<< /Font << /F4 << /Type /Font /Subtype /Type1 /BaseFont /Symbol >> >> >>"));
    QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
    fonts.replaceKey("/F1", f1);
    fonts.replaceKey("/T3", type3);
    page.getKey("/Resources").replaceKey("/Font", fonts);
    page.getKey("/Resources").replaceKey("/Pattern", QPDFObjectHandle::newDictionary());
    page.getKey("/Resources").getKey("/Pattern").replaceKey("/P", pattern);
  };
  fixtures::TempFolder dir;
  layer::WritePages(dir / "fonts.pdf", {first, second});
  layer::DocHolder doc(layer::OpenDoc(dir / "fonts.pdf"));
  std::vector<std::string> names;
  auto collect = [](PDFont font, void* data) {
    char name[64];
    PDFontGetName(font, name, sizeof name);
    static_cast<std::vector<std::string>*>(data)->push_back(name);
    return true;
  };
  PDDocEnumFonts(doc.get(), 0, 1, collect, &names, nullptr, nullptr);
  EXPECT_EQ(names, (std::vector<std::string>{"Helvetica", "Courier", "", "Arial", "Symbol"}));
  // Told page by page: each font after the first page it is on, F1 with page 1 only.
  names.clear();
  PDDocEnumFontsByPage(
      doc.get(), 0, 1,
      [](int32_t page, void* data) {
        static_cast<std::vector<std::string>*>(data)->push_back("page " + std::to_string(page));
      },
      collect, &names);
  EXPECT_EQ(names, (std::vector<std::string>{"page 0", "Helvetica", "Courier", "page 1", "", "Arial", "Symbol"}));
  // The procedure stops the walk; a page range past the end is cut.
  names.clear();
  PDDocEnumFonts(doc.get(), 1, 9, [](PDFont, void* data) {
    static_cast<std::vector<std::string>*>(data)->push_back("x");
    return false;
  }, &names, nullptr, nullptr);
  EXPECT_EQ(names.size(), 1u);
}
