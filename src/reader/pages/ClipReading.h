#pragma once
// The clip paths of content elements into shared clip containers: each container holds the
// enclosing clip's paths (cloned) and the element's own, and equal containers are interned in the
// page's clip domain, so that objects drawn under the same clip share one container.
#include <cstdint>
#include <functional>

#include "ASFixed.h"
#include "ClipIndex.h"
#include "PDEContent.h"
#include "PDEText.h"
#include "PageGeometry.h"

class DocumentContext;
class PDFClipContainer;
class PDFColorTransformCollection;
class PDFObjectDomain;

// Frames domain (new and empty) on the page and reads the runs of a text element used as a clip into it.
using ClipTextReader = std::function<void(PDFObjectDomain* domain, PDEText text, const ASFixedMatrix* matrix)>;

class ClipReader {
 public:
  // clipDomain owns every container made; countClip is called once per container asked for; index
  // (kept by the caller across readers of the same domain, or null for one of this reader's own)
  // files the domain's containers for finding equal ones.
  ClipReader(DocumentContext* context, PDFObjectDomain* clipDomain, PDFColorTransformCollection* transforms,
             ClipTextReader readText, std::function<void()> countClip, ClipIndex* index = nullptr)
      : context_(context), clipDomain_(clipDomain), transforms_(transforms), readText_(std::move(readText)),
        countClip_(std::move(countClip)), index_(index != nullptr ? index : &ownIndex_) {}
  ClipReader(const ClipReader&) = delete;
  ClipReader& operator=(const ClipReader&) = delete;

  // The container for the element's clip (matrix: the enclosing content's), or null when it has none
  // or it cannot be read completely. *hasText is set when the clip holds text.
  PDFClipContainer* ReadClip(PDEElement element, const ASFixedMatrix* matrix, PDFClipContainer* outer, bool* hasText);
  // The outer clip and a rectangle (a form's box).
  PDFClipContainer* ClipToRect(ASFixed x1, ASFixed y1, ASFixed x2, ASFixed y2, const ASFixedMatrix* matrix,
                               PDFClipContainer* outer);
  // The outer clip and a path used as a clip (a shading pattern's fill).
  PDFClipContainer* ClipToPath(PDEPath path, const ASFixedMatrix* matrix, PDFClipContainer* outer);
  // The container equal to c already in the clip domain (c is then freed), or c appended; null for
  // a null or childless c, or when it cannot be kept.
  PDFClipContainer* InternClipContainer(PDFClipContainer* c);

  bool AddPathToClip(PDFClipContainer* container, PDEPath path, const ASFixedMatrix* matrix);
  bool AddRectToClip(PDFClipContainer* container, ASFixed x1, ASFixed y1, ASFixed x2, ASFixed y2,
                     const ASFixedMatrix* matrix);
  bool AddTextToClip(PDFClipContainer* container, PDEText text, const ASFixedMatrix* matrix);
  bool AddClipElements(PDFClipContainer* container, PDEContainer elements, const ASFixedMatrix* matrix,
                       bool* hasText, int* expected, int depth = 0);

 private:
  PDFClipContainer* NewContainerWithOuter(PDFClipContainer* outer, int extra);

  DocumentContext* context_;
  PDFObjectDomain* clipDomain_;
  PDFColorTransformCollection* transforms_;
  ClipTextReader readText_;
  std::function<void()> countClip_;
  ClipIndex ownIndex_;
  ClipIndex* index_;
};

// Simplifies every container of the clip domain against the page rectangle (page twips).
void ReduceClipContainers(PDFObjectDomain* clipDomain, const PDFRect& page, DocumentContext* context);
