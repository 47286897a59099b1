#include "PDAnnot.h"

#include "../support/LayerFixtures.h"

#include <gtest/gtest.h>

#include <thread>

using namespace layer;

namespace {

// Two pages: the first has a link and a text annotation (plus a null entry), the second none. The
// catalogue's Dests tree has keys in PDFDocEncoding and UTF-16, split over kids, with one kid
// pointing back at the root.
std::string WriteAnnotated(fixtures::TempFolder& dir) {
  const std::string path = dir / "annots.pdf";
  PageSpec first, second;
  first.edit = [](QPDF& q, QPDFObjectHandle& page) {
    QPDFObjectHandle annots = QPDFObjectHandle::newArray();
    annots.appendItem(q.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] >>")));
    annots.appendItem(QPDFObjectHandle::newNull());
    annots.appendItem(QPDFObjectHandle::parse("<< /Subtype /Text /Rect [0 0 5 5] >>"));
    page.replaceKey("/Annots", annots);
  };
  WritePages(path, {first, second}, [](QPDF& q) {
    QPDFObjectHandle page2 = QPDFPageDocumentHelper(q).getAllPages()[1].getObjectHandle();
    QPDFObjectHandle leafA = q.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Limits [(Alpha) (Caf\\351)] /Names [(Alpha) 1 (Caf\\351) 2] >>"));
    QPDFObjectHandle leafB = q.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Limits [<FEFF00E9> <FEFF00E9>] /Names [<FEFF00E9> [null /XYZ 0 0 0]] >>"));
    leafB.getKey("/Names").getArrayItem(1).setArrayItem(0, page2);
    QPDFObjectHandle root = q.makeIndirectObject(QPDFObjectHandle::parse("<< >>"));
    QPDFObjectHandle kids = QPDFObjectHandle::newArray();
    kids.appendItem(leafA);
    kids.appendItem(root);  // a loop back to the root
    kids.appendItem(leafB);
    root.replaceKey("/Kids", kids);
    QPDFObjectHandle names = QPDFObjectHandle::newDictionary();
    names.replaceKey("/Dests", root);
    q.getRoot().replaceKey("/Names", names);
  });
  return path;
}

}  // namespace

TEST(PDAnnot, AnnotationsInOrderWithTheirSubtypes) {
  fixtures::TempFolder dir;
  DocHolder doc(OpenDoc(WriteAnnotated(dir)));
  PDPage page = PDDocAcquirePage(doc.get(), 0);
  ASSERT_EQ(PDPageGetNumAnnots(page), 3);
  EXPECT_STREQ(ASAtomGetString(PDAnnotGetSubtype(PDPageGetAnnot(page, 0))), "Link");
  EXPECT_EQ(CosObjGetType(PDAnnotGetCosObj(PDPageGetAnnot(page, 1))), CosNull);
  EXPECT_NE(PDFLTry([&] { PDAnnotGetSubtype(PDPageGetAnnot(page, 1)); }), kASErrNone);
  EXPECT_STREQ(ASAtomGetString(PDAnnotGetSubtype(PDPageGetAnnot(page, 2))), "Text");
  EXPECT_EQ(PDFLTry([&] { PDPageGetAnnot(page, 3); }), kASErrBadParm);
  PDPageRelease(page);
  page = PDDocAcquirePage(doc.get(), 1);
  EXPECT_EQ(PDPageGetNumAnnots(page), 0);
  PDPageRelease(page);
}

TEST(PDNameTree, LookupComparesBytesAndSurvivesLoops) {
  fixtures::TempFolder dir;
  DocHolder doc(OpenDoc(WriteAnnotated(dir)));
  PDNameTree tree = PDDocGetNameTree(doc.get(), ASAtomFromString("Dests"));
  ASSERT_TRUE(PDNameTreeIsValid(tree));
  EXPECT_EQ(CosObjGetType(PDNameTreeGetCosObj(tree)), CosDict);
  EXPECT_FALSE(PDNameTreeIsValid(PDDocGetNameTree(doc.get(), ASAtomFromString("AP"))));

  struct Case {
    std::string key;
    int expect;  // integer value, 0 absent, -1 the array
  } cases[] = {{"Alpha", 1},
               {std::string("Caf\xe9"), 2},          // PDFDocEncoding bytes as stored
               {"Caf\xc3\xa9", 0},                   // the same text in UTF-8 is another key
               {std::string("\xfe\xff\x00\xe9", 4), -1},
               {"alpha", 0},
               {"", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    CosObj v = PDNameTreeLookup(tree, c.key.data(), static_cast<int32_t>(c.key.size()));
    if (c.expect == 0) {
      EXPECT_EQ(CosObjGetType(v), CosNull);
    } else if (c.expect > 0) {
      EXPECT_EQ(CosIntegerValue(v), c.expect);
    } else {
      ASSERT_EQ(CosObjGetType(v), CosArray);
      EXPECT_EQ(PDPageNumFromCosObj(CosArrayGet(v, 0)), 1);
    }
  }
}

TEST(PDPageCos, InheritedResourcesAndPageNumbers) {
  fixtures::TempFolder dir;
  fixtures::PdfOptions o;
  o.pages = 2;
  o.inheritedMediaBox = true;  // resources on the page tree only
  fixtures::WritePdf(dir / "inherit.pdf", o);
  DocHolder doc(OpenDoc(dir / "inherit.pdf"));
  PDPage page = PDDocAcquirePage(doc.get(), 1);
  CosObj resources = PDPageGetCosResources(page);
  EXPECT_EQ(CosObjGetType(CosDictGetKeyString(resources, "Font")), CosDict);
  EXPECT_EQ(PDPageNumFromCosObj(PDPageGetCosObj(page)), 1);
  EXPECT_EQ(PDPageNumFromCosObj(resources), -1);
  EXPECT_EQ(PDPageNumFromCosObj(CosNewNull()), -1);
  PDPageRelease(page);
}

TEST(PDDocWarnings, EachDocumentKeepsItsOwn) {
  // A damaged file (a wrong cross-reference offset) is repaired with warnings; a sound one has none, also
  // when both are opened at once on two threads.
  fixtures::TempFolder dir;
  fixtures::PdfOptions o;
  fixtures::WritePdf(dir / "sound.pdf", o);
  std::string bytes = fixtures::ReadBytes(dir / "sound.pdf");
  const size_t at = bytes.rfind("startxref") + 10;
  bytes.replace(at, bytes.find('\n', at) - at, "12345");
  fixtures::WriteBytes(dir / "damaged.pdf", bytes);
  int64_t counts[2] = {-1, -1};
  std::vector<std::string> texts[2];
  auto read = [&](int i, const std::string& path) {
    for (int round = 0; round < 20; ++round) {
      DocHolder doc(OpenDoc(path));
      counts[i] = PDDocGetWarningCount(doc.get());
      texts[i] = PDDocTakeWarnings(doc.get());
    }
  };
  std::thread a(read, 0, dir / "damaged.pdf"), b(read, 1, dir / "sound.pdf");
  a.join();
  b.join();
  EXPECT_GT(counts[0], 0);
  EXPECT_FALSE(texts[0].empty());
  EXPECT_EQ(counts[1], 0);
  EXPECT_TRUE(texts[1].empty());
}
