/*
 * Keeps one document open in the office suite for export or printing. WordPrintJob takes hold of
 * the suite first, then opens the document on it, and lets them go in the reverse order. SaveAsPdf
 * reports an ordinary failure as false, so the caller can still use PrintToVirtualPrinter on the
 * same open document. Paths arrive as UTF-16 and become UTF-8 for the file checks and the export.
 */
#include "WordAutomation.h"

#include "EngineLog.h"
#include "OfficeDocument.h"
#include "OfficeError.h"
#include "TextEncoding.h"

WordApplication::WordApplication(const OfficeOptions& options) : suite_(OfficeSuite::Acquire(options)) {}

WordApplication::~WordApplication() { Quit(); }

void WordApplication::Quit() { suite_.reset(); }

WordDocument::WordDocument(WordApplication* application, const std::u16string& path) {
  const std::string file = win::Utf16ToUtf8(path);
  // A throw from here on leaves ~WordDocument unrun, but document_ still frees what was opened.
  CheckOfficeFile(file, OfficeFileKind::Word);
  document_ = std::make_unique<OfficeDocument>(application->suite(), path);
  document_->RefuseUnexpectedReading(OfficeFileKind::Word, file);
  // Word's ShowRevisions = false: the document is exported and printed as it reads.
  document_->HideRevisions();
}

WordDocument::~WordDocument() { Close(); }

PdfExport WordDocument::SaveAsPdf(const std::u16string& outputPath, std::string& error) {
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
  // The reset closes again through ~WordDocument, so OfficeDocument::Close must bear a second
  // call.
  if (document_) document_->Close();
  document_.reset();
  if (application_) application_->Quit();
}

bool WordPrintJob::SaveAsPdf(const std::u16string& outputPath) {
  EngineLogLine("[print word document] trying to save as pdf...");
  lastError_.clear();
  try {
    switch (document_->SaveAsPdf(outputPath, lastError_)) {
      case PdfExport::Done:
        return true;
      case PdfExport::NotPdf:
        // The percent sign is an argument because the text is a printf-style format.
        EngineLogLine("[save as pdf] the file doesn't begin with \"%cPDF\"", '%');
        return false;
      case PdfExport::Failed:
        break;
    }
  } catch (const OfficeStopped&) {
    // Without this a stop could be taken for a failed export, and the caller would print after
    // all.
    throw;
  } catch (const OfficeError& error) {
    lastError_ = error.what();
  }
  EngineLogLine("[print word document] ... falling back to print because save as pdf failed with error:\n%s",
                lastError_.c_str());
  return false;
}

void WordPrintJob::PrintToVirtualPrinter(const std::u16string& printerName) {
  WordActivePrinterScope scope(*document_, printerName);
  document_->PrintOut();
}
