// The installed-font catalogue over a folder of fixture fonts (the system's fonts play no part).
#include <gtest/gtest.h>

#include <string>

#include "CFontEnumerator.h"
#include "FontTestSupport.h"
#include "FontWeightNames.h"

namespace {

class Catalogue : public testing::Test {
 protected:
  void SetUp() override { catalogue_.ScanFolders({FontFixturePath("installed")}); }

  const WINDOWS_FONT* Find(const char* name, int32_t weight, int32_t widthClass, bool italic, bool exact = false) {
    bool found = false;
    const char* family = catalogue_.FindFont(name, weight, widthClass, italic, false, false, exact, &found, &last_);
    EXPECT_EQ(found, family != nullptr) << name;
    return family ? &last_ : nullptr;
  }

  static std::string FileOf(const WINDOWS_FONT& f) { return f.path.substr(f.path.rfind('/') + 1); }

  CFontEnumerator catalogue_;
  WINDOWS_FONT last_;
};

// Which installed family has a character: fontconfig names the files, the catalogue the family.
TEST(CatalogueCharacters, TheFirstFaceThatHasTheCharacterNamesItsFamily) {
  CFontEnumerator catalogue;
  catalogue.ScanFolders({"/usr/share/fonts/truetype/dejavu"});
  EXPECT_EQ(catalogue.FindFamilyWithCharacter(0x1F600), "DejaVu Sans");
  EXPECT_EQ(catalogue.FindFamilyWithCharacter(0x10FFFD), "") << "a private-use character no face has";
  catalogue.ScanFolders({FontFixturePath("installed")});
  EXPECT_EQ(catalogue.FindFamilyWithCharacter(0x1F600), "") << "a new catalogue forgets the old answers";
}

TEST_F(Catalogue, OneRecordPerFaceAndWindowsAliases) {
  // Five files, six faces; Arial stands in for three Liberation Sans faces, Times New Roman for
  // one Liberation Serif face and Courier New for two Liberation Mono faces.
  ASSERT_EQ(catalogue_.GetCount(), 12u);
  int collectionFaces = 0;
  for (size_t i = 0; i < catalogue_.GetCount(); ++i) {
    const WINDOWS_FONT& f = catalogue_.GetFont(i);
    if (FileOf(f) == "pair.ttc" && f.familyName.rfind("Liberation", 0) == 0) collectionFaces |= 1 << f.faceIndex;
    EXPECT_FALSE(f.gdiName.empty());
    EXPECT_EQ(f.gdiName.find(' '), std::string::npos);
    EXPECT_EQ(f.unitsPerEm, 2048);
  }
  EXPECT_EQ(collectionFaces, 3);
}

TEST_F(Catalogue, FindsWindowsFamiliesThroughCompatibleFaces) {
  const WINDOWS_FONT* bold = Find("Arial", 700, 5, false);
  ASSERT_NE(bold, nullptr);
  EXPECT_EQ(bold->familyName, "Arial");
  EXPECT_EQ(bold->postScriptName, "Arial-BoldMT");
  EXPECT_EQ(FileOf(*bold), "sans-bold.ttf");
  EXPECT_EQ(bold->weight, 700);

  const WINDOWS_FONT* regular = Find("Arial", 400, 5, false);
  ASSERT_NE(regular, nullptr);
  EXPECT_EQ(regular->weight, 400);
  EXPECT_EQ(regular->postScriptName, "ArialMT");

  // No face of weight 900: the relaxed pass takes the nearest weight.
  const WINDOWS_FONT* black = Find("Arial", 900, 5, false);
  ASSERT_NE(black, nullptr);
  EXPECT_EQ(black->weight, 700);

  const WINDOWS_FONT* italic = Find("TimesNewRoman", 400, 5, true);
  ASSERT_NE(italic, nullptr);
  EXPECT_EQ(italic->familyName, "Times New Roman");
  EXPECT_TRUE(italic->slanted);
  EXPECT_EQ(FileOf(*italic), "serif-italic.ttf");

  const WINDOWS_FONT* mono = Find("Courier New", 400, 5, false, true);
  ASSERT_NE(mono, nullptr);
  EXPECT_EQ(mono->familyName, "Courier New");

  EXPECT_EQ(Find("Liberation Sans", 700, 5, false)->postScriptName, "LiberationSans-Bold");
  EXPECT_EQ(Find("NoSuchFamily", 400, 5, false), nullptr);
  bool found = true;
  EXPECT_EQ(catalogue_.FindFont("Arial", 700, 5, false, false, true, false, &found, nullptr), nullptr)
      << "stopping early tries the PostScript and full names only";
  EXPECT_FALSE(found);
}

TEST_F(Catalogue, FindsFilesByPostScriptName) {
  int32_t face = -1;
  const char* path = catalogue_.FindFileByPostScriptName("Arial-BoldMT", &face);
  ASSERT_NE(path, nullptr);
  EXPECT_NE(std::string(path).find("sans-bold.ttf"), std::string::npos);
  EXPECT_EQ(face, 0);
  path = catalogue_.FindFileByPostScriptName("LiberationMono", &face);
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(catalogue_.FindFileByPostScriptName("arial-boldmt", &face), nullptr);  // exact
}

TEST_F(Catalogue, ScanningAFilledCatalogueChangesNothing) {
  const size_t count = catalogue_.GetCount();
  catalogue_.ScanInstalledFonts();
  EXPECT_EQ(catalogue_.GetCount(), count);
  catalogue_.Clear();
  EXPECT_EQ(catalogue_.GetCount(), 0u);
}

TEST(CatalogueNames, StyleWordsOfPostScriptNamesAndWeightWords) {
  struct Case {
    const char* name;
    int32_t weight, widthClass;
    bool slanted;
  } cases[] = {
      {"Foo-BoldItalic", 700, 0, true}, {"Foo-Condensed", 400, 3, false}, {"Foo,Black", 900, 0, false},
      {"ArialMT", 400, 0, false},        {"Foo", 400, 0, false},
  };
  for (const Case& c : cases) {
    WINDOWS_FONT f;
    f.weight = 400;
    ApplyNameStyle(c.name, f);
    EXPECT_EQ(f.weight, c.weight) << c.name;
    EXPECT_EQ(f.widthClass, c.widthClass) << c.name;
    EXPECT_EQ(f.slanted, c.slanted) << c.name;
  }
  EXPECT_EQ(ProgramWeightFromText("405"), 400);
  EXPECT_EQ(CatalogueWeightFromText("405"), 0);
  EXPECT_EQ(CatalogueWeightFromText("extra bold"), 800);
  EXPECT_EQ(CharsetOfCodePageBit(2), 204);
  EXPECT_EQ(CharsetOfCodePageBit(12), 1);
}

}  // namespace
