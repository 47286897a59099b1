#pragma once
// One document open in the suite: hidden, read-only, never saved over. For this folder's sources
// only (it brings the UNO headers with it).
#include <com/sun/star/lang/XComponent.hpp>
#include <memory>
#include <string>

#include "OfficeFileCheck.h"
#include "OfficeSuite.h"

class OfficeDocument {
 public:
  // Throws OfficeError when the file is missing or the suite cannot open it.
  OfficeDocument(std::shared_ptr<OfficeSuite> suite, const std::u16string& path);
  ~OfficeDocument();  // closes
  OfficeDocument(const OfficeDocument&) = delete;
  OfficeDocument& operator=(const OfficeDocument&) = delete;

  // Without saving; errors are dropped (the suite may be gone).
  void Close();
  // Writes a copy with the filter ("writer_pdf_Export", "MS Word 97", ...) over the file at path.
  void StoreCopy(const std::string& path, const char* filterName);
  // The import filter the suite chose for the file.
  std::string FilterName();
  // The PDF export filter that fits the kind of document.
  const char* PdfFilter();
  // Closes the document and throws OfficeError unless the suite read the file as a document of the
  // kind: a Word file as text (as plain text only when it is a .txt), an Excel file as a
  // spreadsheet that was not imported from text.
  void RefuseUnexpectedReading(OfficeFileKind kind, const std::string& path);
  // Shows a text document as it reads with its tracked changes made: deleted text gone, inserted
  // text plain, no change marks. Only this hidden, read-only copy's view changes.
  void HideRevisions();
  std::u16string PrinterName();
  void SetPrinterName(const std::u16string& name);
  // Prints every page and returns once the whole document went to the printer.
  void Print();

  OfficeSuite& suite() { return *suite_; }
  const com::sun::star::uno::Reference<com::sun::star::lang::XComponent>& component() const { return component_; }

 private:
  std::shared_ptr<OfficeSuite> suite_;
  com::sun::star::uno::Reference<com::sun::star::lang::XComponent> component_;
};

enum class PdfExport { Done, NotPdf, Failed };

// Exports the document as PDF to a private file beside outputPath, checks that it begins with %PDF
// and renames it into place. Anything but Done leaves a file that was at outputPath before
// untouched, with the reason in error. Failures of the suite itself pass on as OfficeError.
PdfExport ExportPdfInPlace(OfficeDocument& document, const std::string& outputPath, std::string& error);
