#pragma once
// The clip paths in force for a page object: a page object of its own that owns them (shapes for
// path and rectangle clips, domains holding the text runs of a text clip) and is shared, counted,
// by every object drawn under that clip. Its region is the intersection of its children's.
#include <cstdint>
#include <vector>

#include "PDFObject.h"

class DocumentContext;

class PDFClipContainer : public PDFObject {
 public:
  explicit PDFClipContainer(DocumentContext* context) : context_(context) {}
  ~PDFClipContainer() override;

  // A copy with clones of every child chain; null when a clone or memory fails.
  PDFObject* Clone() override;
  // A container with the same signature and count whose children are pairwise equal.
  bool IsEqual(PDFObject* other) override;
  // Moves every child into page twips; text-clip domains are then fitted around their runs.
  void Transform(const ASFixedMatrix* m, double zoom) override;
  PDF_OBJECT_TYPE GetType() override { return PDFOBJ_CLIPCONTAINER; }

  // Room for n children (rounded up to a multiple of 4); unchanged when memory runs out.
  bool Reserve(int n);
  // Appends and adopts child; false (the caller keeps it) when memory runs out.
  bool AddObject(PDFObject* child);
  PDFObject* GetObject(int i) const;
  int GetCount() const { return static_cast<int>(children_.size()); }
  // Drops empty slots and frees deleted children.
  void RemoveDeleted();
  void RemoveAll();
  // Forgets the children without freeing them (they were handed to another owner).
  void ForgetAll() { children_.clear(); }

  void AddRef() { AddClipShare(); }
  void Release() { ReleaseClipShare(); }
  bool IsEmptyRegion() const { return emptyRegion_; }
  // Every live child is a shape without curves.
  bool IsPolygonal() const;
  int32_t GetSignature() const { return signature_; }
  DocumentContext* GetContext() const { return context_; }

  // Simplifies the children against the rectangle (left, the larger y, right, the smaller y) given
  // in page twips (usePagePoints) or PDF points: rectangles around other clips or around the page
  // go, overlapping paths become one intersection polygon, and a region found empty is flagged.
  void Reduce(int left, int high, int right, int low, bool usePagePoints);

 private:
  void DestroyChild(int i);
  // One even-odd shape of the same rectangle twice: a region that encloses nothing.
  bool CancellingRectangles(bool usePagePoints);
  void DropRectanglesAroundOtherClips(bool usePagePoints);
  void DropRectanglesAroundPage(int left, int high, int right, int low, bool usePagePoints);
  void IntersectPaths(bool usePagePoints);

  DocumentContext* context_;
  std::vector<PDFObject*> children_;
  int32_t signature_ = 0;
  bool emptyRegion_ = false;
};
