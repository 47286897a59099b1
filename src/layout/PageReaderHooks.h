#pragma once
// The page reader's own steps inside the layout pipeline. The reader implements them; each does
// nothing by default, so that a page built in memory can run the whole pipeline.
struct PageMargins;

class PageReaderHooks {
 public:
  virtual ~PageReaderHooks() = default;

  // Adds the root domain's shapes, path segments and images to the before- or after-layout counters.
  virtual void CountPageObjects(bool afterLayout) {}
  // A dense page of graphics alone becomes its picture before any stage works on its shapes.
  virtual void RasterizeDenseDrawing() {}
  virtual void ReduceClipsToPage() {}
  // Debug colouring of the clip groups (only when the option is on).
  virtual void ShowClipGroups() {}
  // Deletes what lies outside the target rectangle (only when one is set).
  virtual void ApplyTargetRect() {}
  virtual void ReservedPageStage() {}
  virtual void NormalizePageImages() {}
  virtual void ClipPageObjects() {}
  // Joins images drawn in strips (only when the option is on).
  virtual void MergeImageStrips() {}
  virtual void DumpDomain(const char* label) {}
  // With margins, the content margins of the page (widened to the reader's defaults) into them.
  virtual void GetContentBounds(int width, int height, PageMargins* margins) {}
  virtual void RasterizeDensePage() {}
  // Called between the stages with the name of the stage just run.
  virtual void TraceStage(const char* label) {}
};
