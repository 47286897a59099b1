// The page reader's clip, shading and page-picture steps: the reader's state handed to the
// functions that do the work.
#include "ClipReading.h"
#include "ObjectClipping.h"
#include "PDFClipContainer.h"
#include "PDFObjectDomain.h"
#include "PDFTextRun.h"
#include "PageImages.h"
#include "PageReader.h"
#include "PageRendering.h"
#include "ReaderClipSeam.h"
#include "ShadingReading.h"

namespace {

ClipReader ClipReaderOf(PageReader* reader) {
  return ClipReader(
      reader->GetContext(), &reader->ClipDomain(), reader->ColorTransforms(),
      [reader](PDFObjectDomain* domain, PDEText text, const ASFixedMatrix* matrix) {
        const PDFRect frame = reader->RootDomain().GetRect();
        domain->SetPageFrame(frame, frame.right, frame.bottom, reader->PageZoom());
        reader->ReadText(domain, text, matrix, fixedOne, fixedOne, nullptr, true, true);
      },
      [reader] { reader->NextClipNumber(); }, &reader->ClipContainerIndex());
}

// A domain (the runs of a text clip) passes the colour on to its children; runs take it as
// their text colour too.
void ColourClipObject(PDFObject* object, int32_t colour) {
  object->SetFillColor(colour);
  if (object->GetType() != PDFOBJ_DOMAIN) return;
  auto* domain = static_cast<PDFObjectDomain*>(object);
  for (int i = 0; i < domain->GetChildCount(); ++i) {
    PDFObject* child = domain->GetChild(i);
    if (child == nullptr) continue;
    child->SetFillColor(colour);
    if (child->GetType() == PDFOBJ_TEXTRUN) static_cast<PDFTextRun*>(child)->textColor = colour;
  }
}

}  // namespace

void AttachClip(PDFObject* object, PDFClipContainer* clip) {
  if (object != nullptr) object->SetClip(clip);
}

PDFClipContainer* PageReader::ReadClip(PDEElement element, const ASFixedMatrix* matrix, PDFClipContainer* outer,
                                       bool* hasText) {
  return ClipReaderOf(this).ReadClip(element, matrix, outer, hasText);
}

PDFClipContainer* PageReader::ClipToRect(ASFixed x1, ASFixed y1, ASFixed x2, ASFixed y2, const ASFixedMatrix* matrix,
                                         PDFClipContainer* outer) {
  return ClipReaderOf(this).ClipToRect(x1, y1, x2, y2, matrix, outer);
}

PDFClipContainer* PageReader::ClipToPath(PDEPath path, const ASFixedMatrix* matrix, PDFClipContainer* outer) {
  return ClipReaderOf(this).ClipToPath(path, matrix, outer);
}

void PageReader::ReadShading(PDEShading shading, const ASFixedMatrix* matrix, const PDFGraphicState* gs,
                             ASFixed fillAlpha, ASFixed strokeAlpha, PDFClipContainer* clip, bool opaqueContext) {
  ShadingPlace place;
  place.matrix = matrix;
  place.gs = gs;
  place.fillAlpha = fillAlpha;
  place.strokeAlpha = strokeAlpha;
  place.clip = clip;
  place.opaqueContext = opaqueContext;
  place.pageBox = pageBox_;
  if (PDFObject* object = ApproximateShading(shading, place, &images_, transforms_, context_)) AppendToRoot(object);
}

void PageReader::ReduceClipsToPage() {
  ASFixedPoint corners[2] = {{pageBox_.left, pageBox_.top}, {pageBox_.right, pageBox_.bottom}};
  PDFPoint twips[2];
  for (int i = 0; i < 2; ++i) {
    ASFixedMatrixTransform(&corners[i], &twipsMatrix_, &corners[i]);
    twips[i] = FixedPointToTwips(corners[i].h, corners[i].v, pageZoom_);
  }
  ReduceClipContainers(&clipDomain_, PDFRect{twips[0].x, twips[0].y, twips[1].x, twips[1].y}, context_);
}

// A debug view: the page's content gives way to the clip paths themselves, one colour per clip
// container (0x00BBGGRR), so that what clips what can be seen in the output.
void PageReader::ShowClipGroups() {
  static constexpr int32_t kColours[8] = {0x000000, 0xFF0000, 0x00FF00, 0xFFFF00,
                                          0x0000FF, 0xFF00FF, 0x00FFFF, 0xC0C0C0};
  rootDomain_.Clear(true);
  rootDomain_.RemoveNonTextObjects();
  int container = 0;
  for (int i = 0; i < clipDomain_.GetChildCount(); ++i) {
    PDFObject* o = clipDomain_.GetChild(i);
    if (o == nullptr || o->GetType() != PDFOBJ_CLIPCONTAINER) continue;
    auto* clip = static_cast<PDFClipContainer*>(o);
    const int32_t colour = kColours[container++ % 8];
    for (int k = 0; k < clip->GetCount(); ++k) {
      PDFObject* object = clip->GetObject(k);
      if (object == nullptr) continue;
      ColourClipObject(object, colour);
      if (!rootDomain_.AddChild(object)) delete object;  // out of memory: the view loses it
    }
    clip->ForgetAll();
  }
}

void PageReader::NormalizePageImages() { ::NormalizePageImages(&rootDomain_, &images_, pageZoom_, context_); }

void PageReader::ClipPageObjects() { ::ClipPageObjects(&rootDomain_, &images_, context_); }

void PageReader::MergeImageStrips() { ::MergeImageStrips(&rootDomain_, &images_, context_); }

// The stages after this one compute the content margins again.
void PageReader::RasterizeDensePage() {
  ::RasterizeDensePage(&rootDomain_, doc_, pageIndex_, pageWidth_, pageHeight_, &rotation_, &images_, context_, {});
}

void PageReader::RasterizeDenseDrawing() {
  ::RasterizeDensePage(&rootDomain_, doc_, pageIndex_, pageWidth_, pageHeight_, &rotation_, &images_, context_, {},
                       true);
}
