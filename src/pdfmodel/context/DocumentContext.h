#pragma once
// What the page model, the layout stages and the writers need of the document they work for: its
// options, its statistics block and its progress reporting. The document object fills one and
// hands it down; code below the document core never sees the document object itself.
#include "ConversionOptions.h"
#include "PDFStatistics.h"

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

 private:
  ConversionOptions options_;
  PDFStatisticsBlock statistics_;
};

// Statistics of a context that may be absent: counting through a null context counts nothing.
inline void CountStatistic(DocumentContext* context, int index) {
  if (context != nullptr) context->Count(index);
}
