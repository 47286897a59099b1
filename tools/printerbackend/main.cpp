// The spooler backend of the virtual printer. For each job it connects to the sockets of the
// program that printed, in the order Preprocess, Progress, Printer Client: it takes the go-on
// byte and the output path, reports every page, writes the job's PDF at that path (complete
// before the finished record) and connects to Printer Client when done. A Word document printed
// with its links recoloured gets its links and colours back first.
//
// Run as the superuser by the spooler, it speaks only to a program of the job's own user and
// writes the file as that user. Exit codes follow the spooler's backend convention.
#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <qpdf/QPDF.hh>

#include <cstring>
#include <iostream>
#include <iterator>
#include <string>

#include "FileReplace.h"
#include "NamedPipe.h"
#include "PrintedLinks.h"
#include "PrinterProgressRecord.h"
#include "StopSignal.h"
#include "TextEncoding.h"
#include "VirtualPrinterName.h"

namespace {

constexpr int kBackendOk = 0;
constexpr int kBackendFailed = 1;
constexpr int kBackendCancel = 5;
constexpr int kWaitMs = 60000;

int Cancel(const std::string& why) {
  std::cerr << "ERROR: " << why << std::endl;
  return kBackendCancel;
}

std::u16string PipeName(const char16_t* role) { return PrinterPipeName(VIRTUAL_PRINTER_NAME, role); }

bool ReadAll(int fd, std::string& out) {
  char buffer[65536];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) return true;
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    out.append(buffer, size_t(got));
  }
}

int CountPages(const std::string& pdf) {
  try {
    QPDF document;
    document.setSuppressWarnings(true);
    document.processMemoryFile("job", pdf.data(), pdf.size());
    return int(document.getAllPages().size());
  } catch (const std::exception&) {
    return -1;
  }
}

// As the superuser: only the job's user's program is served, and as that user.
bool BecomeJobUser(const char* userName, uid_t programUid) {
  if (::geteuid() != 0) return programUid == ::geteuid();
  passwd entry{}, *user = nullptr;
  char text[4096];
  if (getpwnam_r(userName, &entry, text, sizeof text, &user) != 0 || !user || user->pw_uid != programUid)
    return false;
  if (user->pw_uid == 0) return true;
  return ::initgroups(user->pw_name, user->pw_gid) == 0 && ::setgid(user->pw_gid) == 0 &&
         ::setuid(user->pw_uid) == 0 && ::setuid(0) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 1) {
    std::cout << "direct vozivo-pdf \"Unknown\" \"" << win::Utf16ToUtf8(VIRTUAL_PRINTER_NAME) << "\"" << std::endl;
    return kBackendOk;
  }
  if (argc < 6 || argc > 7) {
    std::cerr << "Usage: " << argv[0] << " job-id user title copies options [file]" << std::endl;
    return kBackendFailed;
  }
  ::signal(SIGPIPE, SIG_IGN);
  std::string pdf;
  int input = argc == 7 ? ::open(argv[6], O_RDONLY | O_CLOEXEC) : 0;
  if (input < 0 || !ReadAll(input, pdf)) return Cancel("cannot read the job");
  const int pages = CountPages(pdf);

  PipeWait wait{kWaitMs, {}};
  NamedPipeClient preprocess(PipeName(PIPE_ROLE_PREPROCESS), wait);
  if (!preprocess.IsValid()) return Cancel("no program is waiting for this job");
  if (!BecomeJobUser(argv[2], preprocess.PeerUid())) return Cancel("the waiting program is not the job's user's");
  uint8_t goOn = 0;
  if (preprocess.Read(&goOn, 1) != 1) return Cancel("the program did not say whether to go on");
  if (goOn == 0) return kBackendOk;
  auto path = preprocess.ReadString();
  if (!path || path->empty()) return Cancel("the program sent no usable output path");
  // A Word document printed with its links recoloured gets them back; without them it still prints.
  if (pages >= 0) {
    const JobLinksOutcome links = RestoreLinksOfJob(pdf, win::Utf16ToUtf8(*path));
    if (!links.note.empty()) std::cerr << (links.failed ? "WARNING: " : "NOTICE: ") << links.note << std::endl;
  }

  NamedPipeClient progress(PipeName(PIPE_ROLE_PROGRESS), wait);
  if (!progress.IsValid()) return Cancel("the program stopped waiting for progress");
  // A job that is not a PDF ends here: the program sees the connection end before "finished".
  if (pages < 0) return Cancel("the job is not a PDF document");
  StopSignal stopSignal;
  for (int page = 1; page <= pages; ++page) {
    auto record = PrinterProgressRecord{0, page, pages}.Encode();
    if (progress.Write(record.data(), record.size()) != int(record.size())) {
      // The program no longer takes records: the user stopped.
      stopSignal.Signal();
      return kBackendCancel;
    }
  }
  // Whole or not at all: the path never holds half a file.
  if (!win::ReplaceFileWhole(win::Utf16ToUtf8(*path), pdf, 0644))
    return Cancel(std::string("cannot write the PDF file: ") + std::strerror(errno));
  auto finished = PrinterProgressRecord{1, pages, pages}.Encode();
  if (progress.Write(finished.data(), finished.size()) != int(finished.size())) {
    stopSignal.Signal();
    return kBackendCancel;
  }
  NamedPipeClient printerClient(PipeName(PIPE_ROLE_PRINTER_CLIENT), wait);
  if (!printerClient.IsValid()) return Cancel("the program stopped waiting for the end of the job");
  return kBackendOk;
}
