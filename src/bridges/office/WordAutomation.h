#pragma once
// Word's part of the office suite: the application, one document opened hidden and read-only,
// and the print job that exports or prints it. The suite stands in for Word.
#include <memory>
#include <string>

#include "ActivePrinterScope.h"
#include "OfficeSuite.h"

class OfficeDocument;
enum class PdfExport;

class WordApplication {
 public:
  // Throws OfficeError when the suite is missing or does not start.
  explicit WordApplication(const OfficeOptions& options = OfficeOptions());
  ~WordApplication();
  // Lets go of the suite; it ends when nothing else holds it.
  void Quit();
  std::shared_ptr<OfficeSuite> suite() const { return suite_; }

 private:
  std::shared_ptr<OfficeSuite> suite_;
};

class WordDocument : public ActivePrinter {
 public:
  // Opens hidden and read-only; throws OfficeError when it cannot.
  WordDocument(WordApplication* application, const std::u16string& path);
  ~WordDocument() override;
  // Exports a PDF to a private file and renames it to outputPath only when it begins with %PDF.
  PdfExport SaveAsPdf(const std::u16string& outputPath, std::string& error);
  void PrintOut();
  void Close();
  std::u16string GetActivePrinter() override;
  void SetActivePrinter(const std::u16string& name) override;
  OfficeDocument& document() { return *document_; }

 private:
  std::unique_ptr<OfficeDocument> document_;
};

class WordPrintJob {
 public:
  // Starts the suite and opens the document; when opening fails the suite is let go and the
  // error passes on.
  explicit WordPrintJob(const std::u16string& path, const OfficeOptions& options = OfficeOptions());
  ~WordPrintJob();  // closes the document without saving, then quits
  // True only when the output now holds a fresh file that begins with %PDF. A failure is no
  // error: it is logged, the reason is kept in LastError and the caller prints instead. A stop
  // passes on as OfficeStopped.
  bool SaveAsPdf(const std::u16string& outputPath);
  // Prints the whole document on the named printer, restoring the document's own printer after.
  void PrintToVirtualPrinter(const std::u16string& printerName);
  const std::string& LastError() const { return lastError_; }

 private:
  std::unique_ptr<WordApplication> application_;
  std::unique_ptr<WordDocument> document_;
  std::string lastError_;
};
