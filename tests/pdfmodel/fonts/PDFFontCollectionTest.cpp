// The document's font collection: each dictionary loaded once, names kept for form fields.
#include <gtest/gtest.h>

#include "DocumentContext.h"
#include "FakeFontSource.h"
#include "PDFFontCollection.h"
#include "PDFFontFileCollection.h"

namespace {

TEST(PDFFontCollection, EachDictionaryOnceAndNamesForForms) {
  DocumentContext doc;
  PDFFontFileCollection files;
  PDFFontCollection fonts;
  fonts.SetFontFileCollection(&files);
  FakeFontSource a, b, direct;
  b.objectId = 13;
  b.baseName = "Times-Roman";
  direct.objectId = -1;
  direct.baseName = "Courier";
  PDFFont* fa = fonts.FindOrCreate(a, &doc);
  ASSERT_NE(fa, nullptr);
  EXPECT_EQ(fonts.FindOrCreate(a, &doc), fa);
  EXPECT_NE(fonts.FindOrCreate(b, &doc), fa);
  PDFFont* fd = fonts.FindOrCreate(direct, &doc);
  EXPECT_EQ(fonts.Find(direct), fd);
  FakeFontSource otherDirect;
  otherDirect.objectId = -1;
  otherDirect.baseName = "Courier-Bold";
  EXPECT_EQ(fonts.Find(otherDirect), nullptr) << "direct dictionaries match by base name only";
  EXPECT_EQ(fonts.GetCount(), 3);
  EXPECT_EQ(fonts.GetFontAt(3), nullptr);

  EXPECT_EQ(fonts.FindByName("Helv"), nullptr);
  EXPECT_EQ(fonts.GetCount(), 3) << "looking up a name never loads";
  auto named = std::make_shared<FakeFontSource>();
  named->objectId = 20;
  fonts.AddNamedFont("Helv", named, &doc);
  EXPECT_NE(fonts.FindByName("Helv"), nullptr);
  EXPECT_EQ(fonts.GetCount(), 4);

  FakeFontSource broken;
  broken.objectId = 30;
  broken.metrics.reset();
  EXPECT_EQ(fonts.FindOrCreate(broken, &doc), nullptr);
  EXPECT_EQ(fonts.GetCount(), 4) << "a font that fails to load is not kept";
  fonts.Clear();
  EXPECT_EQ(fonts.GetCount(), 0);
  EXPECT_EQ(fonts.FindByName("Helv"), nullptr);
}

}  // namespace
