#include "PrinterExchange.h"

#include <errno.h>
#include <limits.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "PrinterProgressRecord.h"
#include "OutputStaging.h"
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
// taken effect. The program no longer wants records, which lets a writing printer side notice. A
// printer side that had already sent its last record finishes instead: its "Printer Client"
// connection ends the wait as well.
[[noreturn]] void StopDuringJob(PrinterPipes& pipes, StopSignal& signal, const PrinterExchangeHooks& hooks) {
  constexpr int kSliceMs = 50;
  if (pipes.Progress().IsValid()) ::shutdown(pipes.Progress().GetHandle(), SHUT_RD);
  for (int waited = 0; waited < hooks.stopSignalLimitMs; waited += kSliceMs)
    if (signal.Wait(kSliceMs) || pipes.PrinterClient().ClientWaiting()) break;
  throw user_cancel_error();
}

// Accepts a client of pipe; a stop while waiting is the job's stop.
void Accept(NamedPipeServer& pipe, PrinterPipes& pipes, StopSignal& signal, const PrinterExchangeHooks& hooks,
            const char* what) {
  if (pipe.Connect()) return;
  if (pipe.LastStatus() == PipeStatus::Stopped) StopDuringJob(pipes, signal, hooks);
  FailWaiting(pipe, what);
}

// Reports each page until the finished record; a stop is looked at after each record.
void FollowProgress(PrinterPipes& pipes, StopSignal& signal, const PrinterExchangeHooks& hooks) {
  NamedPipeServer& progress = pipes.Progress();
  for (;;) {
    uint8_t bytes[PrinterProgressRecord::kSize];
    int got = progress.Read(bytes, sizeof bytes);
    if (got < 0 && progress.LastStatus() == PipeStatus::Stopped) StopDuringJob(pipes, signal, hooks);
    if (got == 0) Fail("The printer side ended the job before it finished");
    if (got < 0 && progress.LastStatus() != PipeStatus::Refused) FailWaiting(progress, "report progress");
    auto record = got < 0 ? std::nullopt : PrinterProgressRecord::Decode({bytes, size_t(got)});
    if (!record) Fail("The printer side sent a damaged progress record");
    if (record->finished) return;
    if (hooks.pageProgress) hooks.pageProgress(record->page, record->pageCount);
    if (hooks.stopRequested && hooks.stopRequested()) StopDuringJob(pipes, signal, hooks);
  }
}


}  // namespace

bool RunPrinterExchange(PrinterPipes& pipes, win::OutputStaging& output, const PrinterExchangeHooks& hooks) {
  const std::string& path = output.FilePath();
  const std::u16string pathText = Utf8ToUtf16(path);
  if (path.empty() || path.size() >= PATH_MAX) Fail("The output path is not usable");
  StopSignal signal(hooks.stopSignalName);
  signal.Drain();
  const FileState before = StateOf(path);
  PipeWait wait{hooks.waitLimitMs, hooks.stopRequested};
  for (NamedPipeServer* server : {&pipes.Preprocess(), &pipes.Progress(), &pipes.PrinterClient()})
    server->SetWait(wait);

  // Nothing has started while the printer side has not connected: a stop simply ends the job.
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
  if (preprocess.WriteString(pathText.c_str()) != int(pathText.size() * 2 + 2))
    FailWaiting(preprocess, "take the output path");

  Accept(pipes.Progress(), pipes, signal, hooks, "report progress");
  FollowProgress(pipes, signal, hooks);
  Accept(pipes.PrinterClient(), pipes, signal, hooks, "finish");

  const FileState after = StateOf(path);
  if (!after.exists || !S_ISREG(after.info.st_mode) || SameFile(before, after) || !IsCompletePdf(path))
    Fail("The printer side did not write a complete PDF file");
  pipes.Close();
  // A stop that came after the last record still keeps the user's file as it was.
  if (hooks.stopRequested && hooks.stopRequested()) throw user_cancel_error();
  output.Commit();
  return true;
}

bool RunPrinterExchange(PrinterPipes& pipes, const std::u16string& outputPath, const PrinterExchangeHooks& hooks) {
  const std::string path = Utf16ToUtf8(outputPath);
  if (path.empty() || path.size() >= PATH_MAX || outputPath.find(u'\0') != std::u16string::npos)
    Fail("The output path is not usable");
  win::OutputStaging output(path);
  return RunPrinterExchange(pipes, output, hooks);
}
