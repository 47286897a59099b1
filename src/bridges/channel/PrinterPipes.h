#pragma once
#include <string_view>

#include "NamedPipe.h"
#include "VirtualPrinterName.h"

// The three servers of a job, listening from creation (before anything is printed). While one
// job holds them a second gets a clear error instead of sharing the printer side.
class PrinterPipes {
 public:
  explicit PrinterPipes(std::u16string_view printerName = VIRTUAL_PRINTER_NAME);
  ~PrinterPipes() { Close(); }

  NamedPipeServer& Preprocess() { return preprocess_; }
  NamedPipeServer& Progress() { return progress_; }
  NamedPipeServer& PrinterClient() { return printerClient_; }

  // In the order Printer Client, Progress, Preprocess.
  void Close();

 private:
  NamedPipeServer preprocess_;
  NamedPipeServer progress_;
  NamedPipeServer printerClient_;
};
