#pragma once
// Excel's part of the office suite: the application, one workbook opened hidden and read-only,
// and the route that prints all its sheets. The suite stands in for Excel.
#include <memory>
#include <string>

#include "OfficeSuite.h"

class OfficeDocument;

class ExcelApplication {
 public:
  // Throws OfficeError when the suite is missing or does not start.
  explicit ExcelApplication(const OfficeOptions& options = OfficeOptions());
  ~ExcelApplication();
  void Quit();
  std::shared_ptr<OfficeSuite> suite() const { return suite_; }

 private:
  std::shared_ptr<OfficeSuite> suite_;
};

class ExcelWorkbook {
 public:
  // Opens hidden and read-only; throws OfficeError when the file is no workbook the suite can open.
  ExcelWorkbook(ExcelApplication* application, const std::u16string& path);
  ~ExcelWorkbook();
  // Every sheet to the named printer; the workbook's own printer is restored after.
  void PrintToVirtualPrinter(const std::u16string& printerName);
  void Close();

 private:
  std::unique_ptr<OfficeDocument> document_;
};

// The whole print route: start, open, print every sheet, close, quit; on a failure the steps begun
// are undone in reverse and the error passes on.
void ExcelPrinter(const std::u16string& path, const std::u16string& printerName,
                  const OfficeOptions& options = OfficeOptions());
