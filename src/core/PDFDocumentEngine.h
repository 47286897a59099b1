#pragma once
// The document as the engine layers see it: options and statistics of their own, progress and the
// helper modules passed on to the document.
#include "DocumentContext.h"
#include "PDFDocument.h"
#include "PageReader.h"

class PDFDocument::EngineContext : public DocumentContext {
 public:
  explicit EngineContext(PDFDocument* document) : document_(document) {}
  bool ReportProgress(int done, int total, bool recognising) override {
    return document_->ReportProgress(done, total, recognising);
  }
  void BeginBusy() override { document_->BeginBusy(); }
  void EndBusy() override { document_->EndBusy(); }
  bool GetHelperModulePath(void* context, char16_t* path, int kind) override {
    return document_->GetHelperModulePath(context, path, kind);
  }

 private:
  PDFDocument* document_;
};
