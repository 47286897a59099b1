#pragma once
// The program's side of one virtual-printer job: it serves three sockets, tells the printer side
// to go on and where to write the PDF, follows its progress records, and counts the job as done
// when the printer side connects to "Printer Client" with the PDF complete at that path.
#include <functional>
#include <string>
#include <string_view>

#include "PrinterPipes.h"
#include "VirtualPrinterName.h"

struct PrinterExchangeHooks {
  std::function<bool()> stopRequested;
  std::function<void(int page, int pageCount)> pageProgress;
  // For each connection and each message of the printer side.
  int waitLimitMs = 120000;
  // How long a stopped job waits for the printer side's stop signal.
  int stopSignalLimitMs = 30000;
  std::u16string stopSignalName = PRINTER_STOP_SIGNAL_NAME;
};

namespace win {
class OutputStaging;
}

// True when the PDF is complete at the output path; false when the user stopped before the
// printer side was told to go on. Throws user_cancel_error for a later stop, std::runtime_error
// when the printer side goes silent, goes away, sends a damaged record or leaves no complete PDF.
// The printer side writes into the staging folder's file, which replaces the output path only on
// success.
bool RunPrinterExchange(PrinterPipes& pipes, win::OutputStaging& output, const PrinterExchangeHooks& hooks);
// The same with a staging folder of its own.
bool RunPrinterExchange(PrinterPipes& pipes, const std::u16string& outputPath, const PrinterExchangeHooks& hooks);
