#pragma once
// Synthetic pages for the layout tests. Everything is in twips (y down) on a page of a given size;
// text is measured with fonts of plain metrics (one advance for every character, another for the
// space), so that no font program is needed.
//
//   TestPage page;                                  // 12240 x 15840 twips, Word output
//   page.Add(MakeRun(u"Hello", 1440, 2000));        // at x 1440, baseline 2000, 12 points
//   page.Add(MakeRect(1440, 2050, 2000, 20, 0x000000));
//   page.Prepare();                                 // order numbers = slots
//   page.Root().MergeTextRecursive(false);
//   EXPECT_EQ(DumpTree(page.Root()), "...");
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "DocumentContext.h"
#include "LayoutPipeline.h"
#include "PDFFont.h"
#include "PDFImage.h"
#include "PDFObjectDomain.h"
#include "PDFShape.h"
#include "PDFTextRun.h"

// The kit's fonts live as long as the test program. Advance 500 and space 250 (per 1000 em),
// ascent 800, descent -200, family "Arial".
PDFFont* KitFont();
// A font of other metrics, kept by the kit.
PDFFont* KitFont(const SyntheticFontMetrics& metrics);

struct RunOptions {
  int size = 240;              // font size, twips
  PDFFont* font = nullptr;     // KitFont() when null
  int32_t colour = 0;          // text and fill colour
  int orientation = 0;         // 0 horizontal, 1 down the page, 2 up the page
  bool rotatedQuad = false;    // give the run a rotated quad equal to its quad
  bool isProtected = false;
};

// A run whose quad spans its measured width from the origin, from the font's ascent above the
// baseline to its descent below (along y for runs down or up the page).
PDFTextRun* MakeRun(const std::u16string& text, int x, int baseline, const RunOptions& options = {});
// The run's measured width in twips with its font.
int RunWidth(const std::u16string& text, const RunOptions& options = {});

// A rectangle path: filled in fill (-1: not filled), stroked in stroke (-1: not stroked) with a
// line of widthEMU. Its graphic state is set.
PDFShape* MakeRect(int x, int y, int w, int h, int32_t fill, int32_t stroke = -1, int32_t widthEMU = 0);
// The same rectangle drawn as a MoveTo, three LineTos and a ClosePath.
PDFShape* MakeRectPath(int x, int y, int w, int h, int32_t fill, int32_t stroke = -1, int32_t widthEMU = 0);
// A stroked straight line.
PDFShape* MakeLine(int x1, int y1, int x2, int y2, int32_t colour = 0, int32_t widthEMU = 635 * 20);
// An image over the rectangle, with a small picture record of its own.
PDFImage* MakeImage(int x, int y, int w, int h, bool grey = false);
// A sub-domain framed on the rectangle holding the objects.
PDFObjectDomain* MakeDomain(const PDFRect& rect, std::initializer_list<PDFObject*> children, int pageWidth = 12240,
                            int pageHeight = 15840);

// A page: a document context with the output type and a root domain framed on the page.
class TestPage {
 public:
  explicit TestPage(PDFDocumentOutputType type = PDFOUT_DOC, int width = 12240, int height = 15840);

  PDFObjectDomain& Root() { return *root_; }
  DocumentContext& Context() { return context_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  template <class T>
  T* Add(T* object) {
    root_->AddChild(object);
    return object;
  }
  void Add(std::initializer_list<PDFObject*> objects) {
    for (PDFObject* o : objects) root_->AddChild(o);
  }
  // Order numbers from the slots and the off-page test, as the pipeline starts.
  void Prepare() { root_->PrepareChildren(nullptr); }

 private:
  DocumentContext context_;
  std::unique_ptr<PDFObjectDomain> root_;
  int width_;
  int height_;
};

// The page as the pipeline takes it.
LayoutPage PageOf(TestPage& page);

// Links the runs into one chain, in the order given.
void Chain(std::initializer_list<PDFObject*> objects);

// The texts of the domain's chains of text runs, head first, each as its runs' texts joined by "|",
// in slot order of the heads (sub-domains not included).
std::vector<std::string> ChainTexts(PDFObjectDomain& domain);
// The same, joined without separators: the lines as a reader sees them.
std::vector<std::string> LineTexts(PDFObjectDomain& domain);

// A canonical text form of a domain tree, one object a line, indented by depth:
//   domain [l,t,r,b] flowing dropcap frame
//   line "Hello| |world" [sup] ... (a chain of text runs)
//   run "x" (a text run whose chain starts elsewhere: should not happen)
//   shape [l,t,r,b] fill=RRGGBB stroke=RRGGBB op=2
//   image [l,t,r,b]
//   table rows=2 cells=4 (its own objects, then each cell:)
//     cell 0.1 grid=0,1 span=1x2 continued fill=RRGGBB (then the cell's content)
// Run flags in brackets after the text: U underline, K strike, ^ superscript, _ subscript,
// B synthetic bold, S shadow, O oversized.
std::string DumpTree(PDFObjectDomain& domain);

std::string Utf8(const std::u16string& text);
