#include "ActivePrinterScope.h"

#include <stdexcept>

WordActivePrinterScope::WordActivePrinterScope(ActivePrinter& target, const std::u16string& printerName)
    : target_(target), previous_(target.GetActivePrinter()) {
  if (previous_.find(printerName) != std::u16string::npos) return;
  switched_ = true;
  try {
    target_.SetActivePrinter(printerName);
    if (target_.GetActivePrinter().find(printerName) == std::u16string::npos)
      throw std::runtime_error("The virtual PDF printer could not be chosen for printing. Please check that it is installed.");
  } catch (...) {
    // A half-made switch is undone before the failure leaves.
    try {
      target_.SetActivePrinter(previous_);
    } catch (...) {
    }
    throw;
  }
}

WordActivePrinterScope::~WordActivePrinterScope() {
  if (!switched_) return;
  try {
    target_.SetActivePrinter(previous_);
  } catch (...) {
    // Restoring is best effort; the document is closed without saving anyway.
  }
}
