#pragma once
// A printer switched for the length of one print job. The switch is made on the document, so no
// other document or program sees it, and it is undone even when printing fails.
#include <string>

// Whatever has a printer that can be read and chosen.
class ActivePrinter {
 public:
  virtual ~ActivePrinter() = default;
  virtual std::u16string GetActivePrinter() = 0;
  virtual void SetActivePrinter(const std::u16string& name) = 0;
};

class WordActivePrinterScope {
 public:
  // When the current printer's name already holds printerName, nothing is changed now or later.
  // Otherwise the printer is set and read back; a read-back without printerName throws
  // std::runtime_error.
  WordActivePrinterScope(ActivePrinter& target, const std::u16string& printerName);
  // Restores the printer that was there before; errors are dropped.
  ~WordActivePrinterScope();
  WordActivePrinterScope(const WordActivePrinterScope&) = delete;
  WordActivePrinterScope& operator=(const WordActivePrinterScope&) = delete;

 private:
  ActivePrinter& target_;
  std::u16string previous_;
  bool switched_ = false;
};
