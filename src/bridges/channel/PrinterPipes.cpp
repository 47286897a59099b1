/*
 * Creates the three servers of a job from one printer name and gives them up together if one of
 * them is not listening. A printer name is thus held by one job as a whole or not at all.
 */
#include "PrinterPipes.h"

#include <errno.h>

#include <cstring>
#include <stdexcept>
#include <string>

PrinterPipes::PrinterPipes(std::u16string_view printerName)
    : preprocess_(PrinterPipeName(printerName, PIPE_ROLE_PREPROCESS)),
      progress_(PrinterPipeName(printerName, PIPE_ROLE_PROGRESS)),
      printerClient_(PrinterPipeName(printerName, PIPE_ROLE_PRINTER_CLIENT)) {
  for (NamedPipeServer* server : {&preprocess_, &progress_, &printerClient_}) {
    if (server->IsListening()) continue;
    int error = server->CreateError();
    // The destructor does not run when the constructor throws, so the servers that did start are
    // closed here.
    Close();
    if (error == EADDRINUSE) throw std::runtime_error("The virtual printer is busy with another job");
    throw std::runtime_error(std::string("The virtual printer's connection could not be made: ") +
                             std::strerror(error));
  }
}

void PrinterPipes::Close() {
  printerClient_.Close();
  progress_.Close();
  preprocess_.Close();
}
