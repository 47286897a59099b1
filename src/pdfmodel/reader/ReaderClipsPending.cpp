// Stand-ins for the clip reader's part until it is in: no clip is ever made (so there is nothing to
// attach), shadings draw nothing, and the page-picture steps leave the page as it is.
#include "PageReader.h"
#include "ReaderClipSeam.h"

void AttachClip(PDFObject*, PDFClipContainer*) {}

PDFClipContainer* PageReader::ReadClip(PDEElement, const ASFixedMatrix*, PDFClipContainer*, bool*) { return nullptr; }

PDFClipContainer* PageReader::ClipToRect(ASFixed, ASFixed, ASFixed, ASFixed, const ASFixedMatrix*, PDFClipContainer*) {
  return nullptr;
}

PDFClipContainer* PageReader::ClipToPath(PDEPath, const ASFixedMatrix*, PDFClipContainer*) { return nullptr; }

void PageReader::ReadShading(PDEShading, const ASFixedMatrix*, const PDFGraphicState*, ASFixed, ASFixed,
                             PDFClipContainer*, bool) {}

void PageReader::ReduceClipsToPage() {}
void PageReader::ShowClipGroups() {}
void PageReader::NormalizePageImages() {}
void PageReader::ClipPageObjects() {}
void PageReader::MergeImageStrips() {}
void PageReader::RasterizeDensePage() {}
