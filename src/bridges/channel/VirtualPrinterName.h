#pragma once
// The one name that joins the program and the virtual printer: the sockets, the stop signal and
// the spooler's queue are all named from it.
#include <string>

inline constexpr char16_t VIRTUAL_PRINTER_NAME[] = u"DarevaDava PDF Printer (demo)";

// A spooler queue name cannot hold blanks or brackets; the full name is the queue's description.
inline constexpr char VIRTUAL_PRINTER_QUEUE[] = "DarevaDava_PDF_Printer_demo";

inline constexpr char16_t PRINTER_STOP_SIGNAL_NAME[] = u"Vozivo ZAR Odizu Helper Stop Signal";

// The three roles of the exchange, in the order the printer side connects to them.
inline constexpr char16_t PIPE_ROLE_PREPROCESS[] = u"Preprocess";
inline constexpr char16_t PIPE_ROLE_PROGRESS[] = u"Progress";
inline constexpr char16_t PIPE_ROLE_PRINTER_CLIENT[] = u"Printer Client";

// "<printer name> <role>": the socket name of one role.
inline std::u16string PrinterPipeName(std::u16string_view printerName, std::u16string_view role) {
  std::u16string name(printerName);
  name += u' ';
  name += role;
  return name;
}
