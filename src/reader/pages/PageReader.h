#pragma once
// What reading pages keeps per document: the page's root domain and clip domain, the image list,
// the fonts and font programs, the page matrices and counters. ReadPage turns one page into page
// objects in the root domain (a second time turned by a quarter when most of its text runs
// vertically) and runs the layout pipeline over them; the reader's own steps in the pipeline are
// this class's hooks. Page objects, clip containers and images share one lifetime: they are
// released together at the start of the next page, so nothing a caller holds after ReadPage
// outlives the next call.
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ASFixed.h"
#include "ClipIndex.h"
#include "CosObj.h"
#include "PDAnnot.h"
#include "PDDoc.h"
#include "PDEContent.h"
#include "PDEForm.h"
#include "PDEImage.h"
#include "PDEText.h"
#include "PDFFontCollection.h"
#include "PDFFontFileCollection.h"
#include "PDFImageList.h"
#include "PDFObjectDomain.h"
#include "PageMargins.h"
#include "PageReaderHooks.h"

class DocumentContext;
class PDFClipContainer;
class PDFColorTransformCollection;
class PDFGraphicState;
class PDFImage;
class PDFShape;
class PDFTextRun;

class PageReader : public PageReaderHooks {
 public:
  // context: the document's options and statistics (kept, not owned).
  explicit PageReader(DocumentContext* context);
  PageReader(const PageReader&) = delete;
  PageReader& operator=(const PageReader&) = delete;
  ~PageReader() override;

  // The open document whose pages are read, or null; what was read of another is released.
  void SetDocument(PDDoc doc);
  PDDoc GetDocument() const { return doc_; }
  DocumentContext* GetContext() const { return context_; }

  // Reads page pageIndex (zero-based) into the root domain and lays it out. Every pointer may be
  // null; the size is 11520 x 15840 twips until known. False when the page cannot be read; the next
  // page is read as if nothing had happened.
  bool ReadPage(int pageIndex, int* outWidth, int* outHeight, const PageMargins* defaultMargins,
                PageMargins* outMargins);
  // The same reading without the layout: the page's objects as read, moved into page twips.
  bool ReadPageObjects(int pageIndex, int* outWidth, int* outHeight);
  // Releases fonts, font programs, both domains (root first) and the image list.
  void ClearPageCaches();
  // Loads every font the document's pages use into the font collection before any page is read;
  // false when the PDF library fails while listing them.
  bool AddDocumentFonts();

  PDFObjectDomain& RootDomain() { return rootDomain_; }
  PDFObjectDomain& ClipDomain() { return clipDomain_; }
  ClipIndex& ClipContainerIndex() { return clipIndex_; }
  PDFImageList& Images() { return images_; }
  PDFFontCollection& Fonts() { return fonts_; }
  PDFColorTransformCollection* ColorTransforms() const { return transforms_; }
  const ASFixedMatrix& PageMatrix() const { return pageMatrix_; }
  const ASFixedMatrix& TwipsMatrix() const { return twipsMatrix_; }
  const ASFixedMatrix& Rotation() const { return rotation_; }
  double PageZoom() const { return pageZoom_; }
  const ASFixedRect& PageBox() const { return pageBox_; }
  int PageIndex() const { return pageIndex_; }
  int PageWidth() const { return pageWidth_; }
  int PageHeight() const { return pageHeight_; }
  // Numbers the clip containers of a pass.
  int32_t NextClipNumber() { return ++clipCounter_; }

  // ----- Content walk -----
  void ReadContent(PDEContent content, const ASFixedMatrix* matrix, ASFixed fillAlpha, ASFixed strokeAlpha,
                   PDFClipContainer* clip, bool opaqueContext, int blendMode);
  void ReadForm(PDEForm form, const ASFixedMatrix* matrix, const PDFGraphicState* gs, ASFixed fillAlpha,
                ASFixed strokeAlpha, PDFClipContainer* clip, bool opaqueContext);
  bool ReadPath(PDEPath path, const ASFixedMatrix* matrix, const PDFGraphicState* gs, ASFixed fillAlpha,
                ASFixed strokeAlpha, bool force, PDFClipContainer* clip, bool opaqueContext, int blendMode);
  void ReadImage(PDEImage image, const ASFixedMatrix* matrix, const PDFGraphicState* gs, ASFixed fillAlpha,
                 ASFixed strokeAlpha, PDFClipContainer* clip, bool opaqueContext);
  // Text elements into one-character runs, linked per run of the element; asClip for text used as
  // a clip (read whatever its render mode, without colours).
  void ReadText(PDFObjectDomain* domain, PDEText text, const ASFixedMatrix* matrix, ASFixed fillAlpha,
                ASFixed strokeAlpha, PDFClipContainer* clip, bool opaqueContext, bool asClip);
  // What every character of one run of a text element shares, read once for the run.
  struct TextRunSource {
    PDEText text = nullptr;
    const ASFixedMatrix* matrix = nullptr;
    PDFFont* font = nullptr;
    PDEFont libraryFont = nullptr;
    const PDETextState* state = nullptr;  // null when the run's text state could not be read
    const PDFGraphicState* gs = nullptr;
    ASFixed fillAlpha = fixedOne;
    ASFixed strokeAlpha = fixedOne;
    PDFClipContainer* clip = nullptr;
    bool opaqueContext = true;
    bool asClip = false;
  };
  PDFTextRun* BuildTextRun(const TextRunSource& source, int charIndex);

  // ----- Annotations and form fields -----
  bool ReadFormFields(PDPage page);
  void AddResourceFonts(CosObj dict);
  void ReadAnnotations(PDPage page, const ASFixedMatrix* M, const ASFixedMatrix* twips, int W, int H);
  void BuildFieldBox(CosObj annot, const ASFixedMatrix* M, const ASFixedMatrix* twips, int W, int H, int first,
                     int end);

  // The image's data replaced by data, its matrix by matrix (mapped into twips at once).
  bool ReplaceImageData(PDFImage* image, const ASFixedMatrix* matrix, PDF_IMAGE_DATA* data);

  // ----- Clips, shadings and page pictures (the clip reader's part) -----
  PDFClipContainer* ReadClip(PDEElement element, const ASFixedMatrix* matrix, PDFClipContainer* outer, bool* hasText);
  PDFClipContainer* ClipToRect(ASFixed x1, ASFixed y1, ASFixed x2, ASFixed y2, const ASFixedMatrix* matrix,
                               PDFClipContainer* outer);
  PDFClipContainer* ClipToPath(PDEPath path, const ASFixedMatrix* matrix, PDFClipContainer* outer);
  void ReadShading(PDEShading shading, const ASFixedMatrix* matrix, const PDFGraphicState* gs, ASFixed fillAlpha,
                   ASFixed strokeAlpha, PDFClipContainer* clip, bool opaqueContext);

  // ----- The reader's steps in the layout pipeline -----
  void CountPageObjects(bool afterLayout) override;
  void ReduceClipsToPage() override;
  void ShowClipGroups() override;
  void ApplyTargetRect() override;
  void NormalizePageImages() override;
  void ClipPageObjects() override;
  void MergeImageStrips() override;
  void GetContentBounds(int width, int height, PageMargins* margins) override;
  void RasterizeDensePage() override;
  void RasterizeDenseDrawing() override;
  // Passes the stage marks on to the document's trace hook.
  void TraceStage(const char* label) override;

 private:
  enum class PassResult { kRead, kFailed };
  struct PageSize {
    int width = 11520;
    int height = 15840;
  };

  bool ReadPasses(int pageIndex, PageSize* size);
  PassResult ReadPass(int pageIndex, PageSize* size);
  // The page matrix, the twips matrix, the zoom and the page frame of both domains from the box.
  void SettlePageGeometry(ASFixedRect box, const ASFixedMatrix& flipped, PageSize* size);
  void ClearPass();
  bool NeedsTurnedPass(ASFixedMatrix* rotation) const;
  void ReadShadingPattern(PDEPath path, const ASFixedMatrix* matrix, const ASFixedMatrix* elementMatrix,
                          const PDFGraphicState* gs, ASFixed fillAlpha, ASFixed strokeAlpha, PDFClipContainer* clip,
                          bool opaqueContext, bool* drawn);
  void AppendToRoot(PDFObject* object);
  // The document's font for a font dictionary, remembered by object number (also when it cannot be
  // loaded, so that it is not tried again for every run).
  PDFFont* FontFor(CosObj fontDict);
  PDFFont* DirectFontFor(CosObj fontDict);
  bool EnterForm(CosObj form);
  void LeaveForm();
  void CountGraphicState(const PDFGraphicState& gs);
  void ReadAnnotation(PDPage page, int32_t index, const ASFixedMatrix* M, const ASFixedMatrix* twips, int W, int H);
  bool ReadAppearance(CosObj annot, bool textLike, const ASFixedMatrix* M, const ASFixedMatrix* twips, int W, int H);

  DocumentContext* context_;
  PDDoc doc_ = nullptr;
  int32_t pageCount_ = 0;
  PDFColorTransformCollection* transforms_ = nullptr;  // none yet: colours convert without profiles

  // Destroyed in reverse: the domains (root first, whose objects give their clip shares back to
  // the clip domain's containers), then the fonts, then the image list.
  PDFImageList images_;
  PDFFontFileCollection fontFiles_;
  PDFFontCollection fonts_;
  PDFObjectDomain clipDomain_;
  PDFObjectDomain rootDomain_;
  ClipIndex clipIndex_;  // the clip domain's containers, for finding equal ones

  ASFixedMatrix pageMatrix_;
  ASFixedMatrix twipsMatrix_;
  ASFixedMatrix rotation_;
  double pageZoom_ = 1.0;
  ASFixedRect pageBox_;
  int32_t clipCounter_ = 0;
  int32_t textRunCounter_ = 0;
  int pageIndex_ = -1;
  int pageWidth_ = 0;
  int pageHeight_ = 0;
  const PageMargins* defaultMargins_ = nullptr;
  // Forms and appearances being read, innermost last: what keeps a form from drawing itself.
  std::vector<int32_t> formStack_;
  int contentDepth_ = 0;
  std::unordered_map<int32_t, PDFFont*> fontsById_;
  std::vector<std::pair<CosObj, PDFFont*>> directFonts_;
  // Resource font dictionaries whose fonts were registered by name for this page.
  std::set<int32_t> enumeratedFontDicts_;
};
