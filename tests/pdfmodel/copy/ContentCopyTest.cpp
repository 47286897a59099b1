#include "ContentCopy.h"
#include "PDEForm.h"
#include "PDPageSetPDEContent.h"

#include "../../support/PdfFixtures.h"

#include <gtest/gtest.h>

#include <regex>

using namespace fixtures;

namespace {

// The fixtures are written once per test program run (reportlab takes a while to start).
const std::string& FixtureFolder() {
  static TempFolder folder;
  static const bool made = [] {
    return Run("/usr/bin/python3 " + Quote(FIXTURE_SCRIPT) + " " + Quote(folder / "")) == 0;
  }();
  EXPECT_TRUE(made);
  static const std::string path = folder / "";
  return path;
}

PDDoc Open(const std::string& path) {
  ASPathNameHolder name(std::u16string(path.begin(), path.end()).c_str());
  return PDDocOpenEx(name.get(), ASGetDefaultFileSys(), nullptr, nullptr, true);
}

void Save(PDDoc doc, const std::string& path) {
  ASPathNameHolder name(std::u16string(path.begin(), path.end()).c_str());
  PDDocSaveParamsRec params;
  params.saveFlags = PDSaveFull | PDSaveCollectGarbage;
  params.newPath = name.get();
  PDDocSaveWithParams(doc, &params);
}

struct Switches {
  bool paths = true, images = true, text = true, rotated = false;
};

// Elements of each kind in a tree, forms and containers included.
struct Kinds {
  int text = 0, paths = 0, images = 0, forms = 0, containers = 0;
  bool operator==(const Kinds&) const = default;
};

void CountKinds(PDEContent content, Kinds& k) {
  for (int32_t i = 0; i < PDEContentGetNumElems(content); ++i) {
    PDEElement e = PDEContentGetElem(content, i);
    switch (PDEObjectGetType(e)) {
      case kPDEText: ++k.text; break;
      case kPDEPath: ++k.paths; break;
      case kPDEImage: ++k.images; break;
      case kPDEForm: {
        ++k.forms;
        PDEContent inner = PDEFormGetContent(e);
        CountKinds(inner, k);
        PDERelease(inner);
        break;
      }
      case kPDEContainer:
        ++k.containers;
        CountKinds(PDEContainerGetContent(e), k);
        break;
      default: break;
    }
  }
}

Kinds KindsOf(PDEContent content) {
  Kinds k;
  CountKinds(content, k);
  return k;
}

// A one-page copy of the first page with the kinds the switches keep, as the page tools make it.
void CopyByKind(const std::string& in, const std::string& out, const Switches& s) {
  PDDoc source = Open(in);
  PDDoc target = PDDocCreate();
  PDPage from = PDDocAcquirePage(source, 0);
  ASFixedRect crop;
  PDPageGetCropBox(from, &crop);
  PDPage to = PDDocCreatePage(target, PDBeforeFirstPage, crop);
  PDEContent original = PDPageAcquirePDEContent(from, 0);
  PDEContent copy = PDPageAcquirePDEContent(to, 0);
  const ASFixedMatrix identity;
  const Kinds before = KindsOf(original);
  EXPECT_TRUE(CopyContentByKind(original, copy, &identity, s.paths, s.images, s.text, s.rotated));
  // Pruning works on clones: the source's tree, forms inside forms included, is as it was.
  EXPECT_TRUE(KindsOf(original) == before);
  const Kinds copied = KindsOf(copy);
  EXPECT_EQ(copied.forms, before.forms);
  EXPECT_EQ(copied.containers, before.containers);
  EXPECT_TRUE(s.paths || copied.paths == 0);
  EXPECT_TRUE(s.images || copied.images == 0);
  EXPECT_TRUE(s.text || s.rotated || copied.text == 0);
  PDPageSetPDEContent(to, 0);
  PDPageReleasePDEContent(to, 0);
  PDPageReleasePDEContent(from, 0);
  PDPageRelease(to);
  PDPageRelease(from);
  Save(target, out);
  PDDocClose(target);
  PDDocClose(source);
}

// What other programs see on the page: its text, images and drawn paths.
struct Seen {
  std::string text;
  int images = 0;
  int fills = 0, strokes = 0, glyphs = 0;
};

Seen Look(const std::string& path) {
  Seen seen;
  Run("pdftotext -layout " + Quote(path) + " -", &seen.text);
  seen.text = std::regex_replace(seen.text, std::regex("\\s+"), " ");
  seen.text = std::regex_replace(seen.text, std::regex("^ | $"), "");
  std::string list;
  Run("pdfimages -list " + Quote(path), &list);
  seen.images = std::max(0, static_cast<int>(std::count(list.begin(), list.end(), '\n')) - 2);
  std::string trace;
  Run("mutool trace " + Quote(path), &trace);
  auto count = [&](const std::string& tag) {
    int n = 0;
    for (size_t at = trace.find(tag); at != std::string::npos; at = trace.find(tag, at + 1)) ++n;
    return n;
  };
  seen.fills = count("<fill_path");
  seen.strokes = count("<stroke_path");
  seen.glyphs = count("<g ");
  return seen;
}

}  // namespace

TEST(CopyContentByKind, KeepsTheKindsAskedForAndLeavesTheSourceAsItWas) {
  const std::string in = FixtureFolder() + "kinds.pdf";
  const std::string before = ReadBytes(in);
  const Seen all = Look(in);
  ASSERT_EQ(all.images, 1);
  ASSERT_GT(all.fills, 0);
  ASSERT_GT(all.strokes, 0);
  struct Case {
    const char* name;
    Switches switches;
    const char* text;  // pdftotext's words, spaces squeezed
    int images;
    bool fills, strokes;
  } cases[] = {
      {"everything", {}, nullptr, 1, true, true},
      {"no text", {true, true, false, false}, "", 1, true, true},
      {"rotated text only", {true, true, false, true}, "Rotated words", 1, true, true},
      {"no paths", {false, true, true, false}, nullptr, 1, false, false},
      {"no images", {true, false, true, false}, nullptr, 0, true, true},
      {"nothing", {false, false, false, false}, "", 0, false, false},
  };
  TempFolder dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = dir / (std::string(c.name) + ".pdf");
    CopyByKind(in, out, c.switches);
    EXPECT_TRUE(QpdfCheckOk(out));
    const Seen seen = Look(out);
    EXPECT_EQ(seen.text, c.text ? std::string(c.text) : all.text);
    EXPECT_EQ(seen.images, c.images);
    EXPECT_EQ(seen.fills, c.fills ? all.fills : 0);
    EXPECT_EQ(seen.strokes, c.strokes ? all.strokes : 0);
  }
  EXPECT_EQ(ReadBytes(in), before);
}

TEST(CopyContentByKind, ContainersKeepTheirTagAndLoseTheirPropertyList) {
  const std::string in = FixtureFolder() + "kinds.pdf";
  TempFolder dir;
  CopyByKind(in, dir / "notext.pdf", Switches{true, true, false, false});
  std::string qdf;
  fixtures::Run("qpdf --qdf --object-streams=disable " + Quote(dir / "notext.pdf") + " -", &qdf);
  EXPECT_NE(qdf.find("/Figure BMC"), std::string::npos);
  EXPECT_EQ(qdf.find("MCID"), std::string::npos);
  // The text left out still moves the text position, so no text is shown.
  EXPECT_EQ(qdf.find("Horizontal"), std::string::npos);
}
