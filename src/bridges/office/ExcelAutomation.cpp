/*
 * Prints a workbook by joining a shared suite handle, a checked document and a scope that switches
 * the printer. ExcelPrinter runs the steps in order, and the destructors of the application and
 * the workbook call the same closing methods, so an exception part way still closes what was
 * opened.
 */
#include "ExcelAutomation.h"

#include "ActivePrinterScope.h"
#include "OfficeDocument.h"
#include "TextEncoding.h"

namespace {

class DocumentPrinter : public ActivePrinter {
 public:
  explicit DocumentPrinter(OfficeDocument& document) : document_(document) {}
  std::u16string GetActivePrinter() override { return document_.PrinterName(); }
  void SetActivePrinter(const std::u16string& name) override { document_.SetPrinterName(name); }

 private:
  OfficeDocument& document_;
};

}  // namespace

ExcelApplication::ExcelApplication(const OfficeOptions& options) : suite_(OfficeSuite::Acquire(options)) {}

ExcelApplication::~ExcelApplication() { Quit(); }

// Gives up this object's share; an open workbook holds one of its own.
void ExcelApplication::Quit() { suite_.reset(); }

ExcelWorkbook::ExcelWorkbook(ExcelApplication* application, const std::u16string& path) {
  const std::string file = win::Utf16ToUtf8(path);
  CheckOfficeFile(file, OfficeFileKind::Excel);
  document_ = std::make_unique<OfficeDocument>(application->suite(), path);
  document_->RefuseUnexpectedReading(OfficeFileKind::Excel, file);
}

ExcelWorkbook::~ExcelWorkbook() { Close(); }

void ExcelWorkbook::PrintToVirtualPrinter(const std::u16string& printerName) {
  DocumentPrinter printer(*document_);
  // Declared after printer so that it is destroyed first, while the adapter it works through still
  // exists.
  WordActivePrinterScope scope(printer, printerName);
  document_->Print();
}

void ExcelWorkbook::Close() {
  if (document_) document_->Close();
}

void ExcelPrinter(const std::u16string& path, const std::u16string& printerName, const OfficeOptions& options) {
  ExcelApplication application(options);
  ExcelWorkbook workbook(&application, path);
  workbook.PrintToVirtualPrinter(printerName);
  workbook.Close();
  application.Quit();
}
