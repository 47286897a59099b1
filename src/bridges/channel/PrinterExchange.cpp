#include "PrinterExchange.h"

#include <errno.h>
#include <limits.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "PrinterProgressRecord.h"
#include "StopSignal.h"
#include "TextEncoding.h"

using win::Utf16ToUtf8;
using win::Utf8ToUtf16;
#include "UserCancelError.h"

namespace {

struct FileState {
  bool exists = false;
  struct stat info {};
};

FileState StateOf(const std::string& path) {
  FileState state;
  state.exists = ::stat(path.c_str(), &state.info) == 0;
  return state;
}

bool SameFile(const FileState& a, const FileState& b) {
  return a.exists && b.exists && a.info.st_dev == b.info.st_dev && a.info.st_ino == b.info.st_ino &&
         a.info.st_size == b.info.st_size && a.info.st_mtim.tv_sec == b.info.st_mtim.tv_sec &&
         a.info.st_mtim.tv_nsec == b.info.st_mtim.tv_nsec;
}

// A regular file that begins as a PDF and has its end-of-file marker near its end.
bool IsCompletePdf(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  char head[5] = {};
  bool ok = std::fread(head, 1, 5, file) == 5 && std::memcmp(head, "%PDF-", 5) == 0;
  if (ok) {
    std::fseek(file, 0, SEEK_END);
    long size = std::ftell(file);
    long from = size > 1024 ? size - 1024 : 0;
    std::fseek(file, from, SEEK_SET);
    std::string tail(size_t(size - from), '\0');
    ok = std::fread(tail.data(), 1, tail.size(), file) == tail.size() && tail.find("%%EOF") != std::string::npos;
  }
  std::fclose(file);
  return ok;
}

[[noreturn]] void Fail(const char* text) { throw std::runtime_error(text); }

[[noreturn]] void FailWaiting(const NamedPipe& pipe, const char* what) {
  switch (pipe.LastStatus()) {
    case PipeStatus::TimedOut:
      throw std::runtime_error(std::string("The printer side did not ") + what + " in time");
    case PipeStatus::Closed:
      Fail("The printer side ended the job before it finished");
    case PipeStatus::Refused:
      Fail("The printer side sent a damaged message");
    default:
      throw std::runtime_error(std::string("The virtual printer's connection failed: ") + std::strerror(errno));
  }
}

// The user stopped while the printer side worked: it raises the stop signal once the stop has
// taken effect. The program no longer wants records, which lets a writing printer side notice.
[[noreturn]] void StopDuringJob(PrinterPipes& pipes, StopSignal& signal, const PrinterExchangeHooks& hooks) {
  if (pipes.Progress().IsValid()) ::shutdown(pipes.Progress().GetHandle(), SHUT_RD);
  signal.Wait(hooks.stopSignalLimitMs);
  throw user_cancel_error();
}

}  // namespace

PrinterPipes::PrinterPipes(std::u16string_view printerName)
    : preprocess_(PrinterPipeName(printerName, PIPE_ROLE_PREPROCESS)),
      progress_(PrinterPipeName(printerName, PIPE_ROLE_PROGRESS)),
      printerClient_(PrinterPipeName(printerName, PIPE_ROLE_PRINTER_CLIENT)) {
  for (NamedPipeServer* server : {&preprocess_, &progress_, &printerClient_}) {
    if (server->IsListening()) continue;
    int error = server->CreateError();
    Close();
    if (error == EADDRINUSE) Fail("The virtual printer is busy with another job");
    throw std::runtime_error(std::string("The virtual printer's connection could not be made: ") +
                             std::strerror(error));
  }
}

void PrinterPipes::Close() {
  printerClient_.Close();
  progress_.Close();
  preprocess_.Close();
}

bool RunPrinterExchange(PrinterPipes& pipes, const std::u16string& outputPath, const PrinterExchangeHooks& hooks) {
  const std::string path = Utf16ToUtf8(outputPath);
  if (path.empty() || path.size() >= PATH_MAX || outputPath.find(u'\0') != std::u16string::npos)
    Fail("The output path is not usable");
  StopSignal signal(hooks.stopSignalName);
  signal.Drain();
  const FileState before = StateOf(path);
  PipeWait wait{hooks.waitLimitMs, hooks.stopRequested};
  for (NamedPipeServer* server : {&pipes.Preprocess(), &pipes.Progress(), &pipes.PrinterClient()})
    server->SetWait(wait);

  NamedPipeServer& preprocess = pipes.Preprocess();
  if (!preprocess.Connect()) {
    if (preprocess.LastStatus() == PipeStatus::Stopped) return false;
    FailWaiting(preprocess, "connect");
  }
  const bool stop = hooks.stopRequested && hooks.stopRequested();
  const uint8_t goOn = stop ? 0 : 1;
  if (preprocess.Write(&goOn, 1) != 1) FailWaiting(preprocess, "take the job");
  if (stop) {
    pipes.Close();
    return false;
  }
  if (preprocess.WriteString(outputPath.c_str()) != int(outputPath.size() * 2 + 2))
    FailWaiting(preprocess, "take the output path");

  NamedPipeServer& progress = pipes.Progress();
  if (!progress.Connect()) {
    if (progress.LastStatus() == PipeStatus::Stopped) StopDuringJob(pipes, signal, hooks);
    FailWaiting(progress, "report progress");
  }
  for (;;) {
    uint8_t bytes[PrinterProgressRecord::kSize];
    int got = progress.Read(bytes, sizeof bytes);
    if (got < 0 && progress.LastStatus() == PipeStatus::Stopped) StopDuringJob(pipes, signal, hooks);
    if (got == 0) Fail("The printer side ended the job before it finished");
    if (got < 0 && progress.LastStatus() == PipeStatus::Refused) Fail("The printer side sent a damaged progress record");
    if (got < 0) FailWaiting(progress, "report progress");
    auto record = PrinterProgressRecord::Decode({bytes, size_t(got)});
    if (!record) Fail("The printer side sent a damaged progress record");
    if (record->finished) break;
    if (hooks.pageProgress) hooks.pageProgress(record->page, record->pageCount);
    if (hooks.stopRequested && hooks.stopRequested()) StopDuringJob(pipes, signal, hooks);
  }

  NamedPipeServer& printerClient = pipes.PrinterClient();
  if (!printerClient.Connect()) {
    if (printerClient.LastStatus() == PipeStatus::Stopped) StopDuringJob(pipes, signal, hooks);
    FailWaiting(printerClient, "finish");
  }
  const FileState after = StateOf(path);
  if (!after.exists || !S_ISREG(after.info.st_mode) || SameFile(before, after) || !IsCompletePdf(path))
    Fail("The printer side did not write a complete PDF file");
  pipes.Close();
  return true;
}
