#include "WordAutomation.h"

#include "OfficeDocument.h"
#include "OfficeError.h"
#include "TextEncoding.h"

WordApplication::WordApplication(const OfficeOptions& options) : suite_(OfficeSuite::Acquire(options)) {}

WordApplication::~WordApplication() { Quit(); }

void WordApplication::Quit() { suite_.reset(); }

WordDocument::WordDocument(WordApplication* application, const std::u16string& path)
    : document_(std::make_unique<OfficeDocument>(application->suite(), path)) {}

WordDocument::~WordDocument() { Close(); }

bool WordDocument::SaveAsPdf(const std::u16string& outputPath, std::string& error) {
  return ExportPdfInPlace(*document_, win::Utf16ToUtf8(outputPath), error);
}

void WordDocument::PrintOut() { document_->Print(); }

void WordDocument::Close() {
  if (document_) document_->Close();
}

std::u16string WordDocument::GetActivePrinter() { return document_->PrinterName(); }

void WordDocument::SetActivePrinter(const std::u16string& name) { document_->SetPrinterName(name); }

WordPrintJob::WordPrintJob(const std::u16string& path, const OfficeOptions& options)
    : application_(std::make_unique<WordApplication>(options)) {
  try {
    document_ = std::make_unique<WordDocument>(application_.get(), path);
  } catch (...) {
    application_->Quit();
    throw;
  }
}

WordPrintJob::~WordPrintJob() {
  if (document_) document_->Close();
  document_.reset();
  if (application_) application_->Quit();
}

bool WordPrintJob::SaveAsPdf(const std::u16string& outputPath) {
  lastError_.clear();
  try {
    return document_->SaveAsPdf(outputPath, lastError_);
  } catch (const OfficeError& error) {
    lastError_ = error.what();
    return false;
  }
}

void WordPrintJob::PrintToVirtualPrinter(const std::u16string& printerName) {
  WordActivePrinterScope scope(*document_, printerName);
  document_->PrintOut();
}
