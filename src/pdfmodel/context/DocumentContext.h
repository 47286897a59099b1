#pragma once
// What the page model, the layout stages and the writers need of the document they work for: its
// options, its statistics block and its progress reporting. The document object fills one and
// hands it down; code below the document core never sees the document object itself.
#include <cstdint>
#include <vector>

#include "ConversionOptions.h"
#include "PDFStatistics.h"

// A rectangle (page twips) that the analysis marks for the export's debug highlighting, with its
// colour (0x00BBGGRR).
struct tHighlightedRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t colour = 0;
};

class DocumentContext {
 public:
  DocumentContext() { ResetStatistics(); }
  DocumentContext(const DocumentContext&) = delete;
  DocumentContext& operator=(const DocumentContext&) = delete;
  virtual ~DocumentContext() = default;

  ConversionOptions& Options() { return options_; }
  const ConversionOptions& Options() const { return options_; }
  int32_t* Statistics() { return statistics_; }
  const int32_t* Statistics() const { return statistics_; }
  void Count(int index) { CountStatistic(statistics_, index); }
  void CountMax(int index, int32_t value) { CountStatisticMax(statistics_, index, value); }
  void ResetStatistics();

  // Progress of a long operation: false asks it to stop. Reports are suppressed (true) while busy.
  virtual bool ReportProgress(int done, int total, bool recognising) { return true; }
  virtual void BeginBusy() {}
  virtual void EndBusy() {}
  // The file of an outside module (kind 0 recognition, 1 and 2 glyph recognition); none here.
  virtual bool GetHelperModulePath(void* context, char16_t* path, int kind) { return false; }

  // Debug hooks, silent here: a rectangle to highlight, a line of trace before each page, and a
  // mark after each stage and each page.
  virtual void HighlightRect(const tHighlightedRect& rect) {}
  virtual void TraceMessage(const char* text) {}
  virtual void TraceStage(const char* text) {}

  // The highlighted rectangles of the running conversion; emptied when it starts and before each
  // reading of a page.
  std::vector<tHighlightedRect>& Highlights() { return highlights_; }
  void ClearHighlights() {
    highlights_.clear();
    highlights_.shrink_to_fit();
  }

 private:
  ConversionOptions options_;
  PDFStatisticsBlock statistics_;
  std::vector<tHighlightedRect> highlights_;
};

// Statistics of a context that may be absent: counting through a null context counts nothing.
inline void CountStatistic(DocumentContext* context, int index) {
  if (context != nullptr) context->Count(index);
}
