/*
 * Turns a fatal signal or an uncaught C++ exception into a text report on disk, then launches a
 * sender program with it. InstallCrashHandler fills g while the process is still healthy, gives
 * the calling thread an alternate stack and registers FaultHandler and TerminateHandler. Both
 * handlers fill a CrashInfo and call WriteCrashReport, where the first thread to claim
 * g_reportingThread goes on. WriteReport loads the memory map before it writes a section, because
 * the module name, the code bytes and the stack dump are looked up in g_mappings. Large buffers
 * are static, which spares the small signal stack.
 */
#include "CrashReporter.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cxxabi.h>
#include <exception>
#include <fcntl.h>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <string>
#include <typeinfo>
#include <unistd.h>

#include "CrashReportBuffer.h"
#include "KnownFolders.h"

namespace {

using namespace crash_text;

constexpr size_t kPath = 4096;
constexpr int kMaxExtraFiles = 8;
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Everything the report needs from the C library is prepared here before any fault.
struct Prepared {
  char exePath[kPath] = "Unknown";
  char exeFolder[kPath] = "";
  char baseName[256] = "Unknown";
  char reportFolder[kPath] = "";
  char reportPath[kPath] = "";
  char logPath[kPath] = "";
  char sender[kPath] = "";
  char userName[256] = "Unknown";
  char extraFiles[kMaxExtraFiles][kPath] = {};
  int extraFileCount = 0;
  long processors = 0;
  long utcOffset = 0;
  // Set by the setters below so that PrepareTexts keeps a caller's path instead of the default,
  // whichever of the two runs first.
  bool logPathSet = false;
  bool senderSet = false;
};
Prepared g;

CrashReportBuffer g_out;
char g_maps[1 << 20];
char g_where[1024];
// Kernel id of the thread that writes the report, 0 while there is none. It is never reset, so a
// process writes at most one report.
std::atomic<long> g_reportingThread{0};

// Fills g with calls that may allocate or take locks, which is why they run before a fault. With
// the data home /data and the executable /opt/app.bin, the report path becomes
// /data/app/ERRORLOG.TXT and the default sender /opt/ErrorReport.
void PrepareTexts() {
  const std::string exe = win::GetExecutablePath().string();
  if (!exe.empty()) {
    Copy(g.exePath, sizeof g.exePath, exe.c_str());
    Copy(g.exeFolder, sizeof g.exeFolder, g.exePath);
    if (char* slash = strrchr(g.exeFolder, '/')) *slash = 0;
    Copy(g.baseName, sizeof g.baseName, strrchr(g.exePath, '/') + 1);
    // Drops the last extension, so app.v2.bin becomes app.v2; a name whose one dot comes first,
    // such as .app, stays whole.
    if (char* dot = strrchr(g.baseName, '.'); dot && dot != g.baseName) *dot = 0;
  }
  const std::string dataHome = win::GetDataHome().string();
  Copy(g.reportFolder, sizeof g.reportFolder, dataHome.empty() ? "/tmp" : dataHome.c_str());
  // reportFolder still holds just the data home here. The executable's name is appended to it
  // further down, so this block has to come first.
  if (!g.logPathSet) {
    Copy(g.logPath, sizeof g.logPath, g.reportFolder);
    Append(g.logPath, sizeof g.logPath, "/Vozivo ZAR Odizu/Vozivo ZAR Odizu.log");
  }
  Append(g.reportFolder, sizeof g.reportFolder, "/");
  Append(g.reportFolder, sizeof g.reportFolder, g.baseName);
  Copy(g.reportPath, sizeof g.reportPath, g.reportFolder);
  Append(g.reportPath, sizeof g.reportPath, "/ERRORLOG.TXT");
  if (!g.senderSet) {
    Copy(g.sender, sizeof g.sender, g.exeFolder);
    Append(g.sender, sizeof g.sender, "/ErrorReport");
  }
  if (const passwd* pw = getpwuid(geteuid())) Copy(g.userName, sizeof g.userName, pw->pw_name);
  else if (const char* user = getenv("USER")) Copy(g.userName, sizeof g.userName, user);
  g.processors = sysconf(_SC_NPROCESSORS_ONLN);
  const time_t now = time(nullptr);
  tm local{};
  // localtime_r is not async-signal-safe, so the report later adds this stored offset to its
  // times.
  if (localtime_r(&now, &local)) g.utcOffset = local.tm_gmtoff;
}

// ---- /proc readers (open/read only) ----

size_t ReadWholeFile(const char* path, char* buffer, size_t size) {
  // Longer files are cut to size - 1 bytes to leave room for the terminator. When open fails, the
  // buffer is left as it was.
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  size_t used = 0;
  while (used + 1 < size) {
    const ssize_t r = read(fd, buffer + used, size - 1 - used);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    used += static_cast<size_t>(r);
  }
  close(fd);
  buffer[used] = 0;
  return used;
}

// The number after "key:" in a /proc text, or -1.
long long ProcValue(const char* text, const char* key) {
  const size_t keyLength = Length(key);
  for (const char* line = text; line && *line;) {
    // The colon must follow at once, so a longer key with the same beginning does not match.
    // "MemTotal:  16000 kB" gives 16000 for MemTotal.
    if (StartsWith(line, key) && line[keyLength] == ':') {
      const char* p = line + keyLength + 1;
      while (*p == ' ' || *p == '\t') ++p;
      return static_cast<long long>(ParseUnsigned(p, 10, nullptr));
    }
    line = strchr(line, '\n');
    if (line) ++line;
  }
  return -1;
}

// A TracerPid of 0 means that nobody traces the process; an absent line gives -1 and counts the
// same.
bool DebuggerAttached() {
  static char status[8192];
  ReadWholeFile("/proc/self/status", status, sizeof status);
  return ProcValue(status, "TracerPid") > 0;
}

struct Mapping {
  uintptr_t start = 0, end = 0, offset = 0;
  bool readable = false, executable = false;
  const char* path = nullptr;  // points into g_maps, terminated; "" when anonymous
};

// Parses the next line of g_maps at *cursor (the line is cut in place).
bool NextMapping(char** cursor, Mapping* m) {
  char* line = *cursor;
  if (!line || !*line) return false;
  char* end = strchr(line, '\n');
  if (end) { *end = 0; *cursor = end + 1; } else { *cursor = line + Length(line); }
  // For "00401000-00402000 r-xp 00001000 08:01 42 /opt/app" this yields start 0x401000, end
  // 0x402000, readable, executable, offset 0x1000 and the path /opt/app.
  const char* p = line;
  m->start = ParseUnsigned(p, 16, &p);
  if (*p == '-') ++p;
  m->end = ParseUnsigned(p, 16, &p);
  while (*p == ' ') ++p;
  m->readable = p[0] == 'r';
  m->executable = p[0] && p[1] && p[2] == 'x';
  while (*p && *p != ' ') ++p;
  while (*p == ' ') ++p;
  m->offset = ParseUnsigned(p, 16, &p);
  for (int field = 0; field < 2; ++field) {  // device, inode
    while (*p == ' ') ++p;
    while (*p && *p != ' ') ++p;
  }
  while (*p == ' ') ++p;
  m->path = p;
  return true;
}

Mapping g_mappings[16384];
int g_mappingCount = 0;

// Takes a snapshot for this report. Mappings beyond the 16384 entries, or beyond the text that
// fits g_maps, are left out.
void LoadMaps() {
  ReadWholeFile("/proc/self/maps", g_maps, sizeof g_maps);
  char* cursor = g_maps;
  g_mappingCount = 0;
  while (g_mappingCount < static_cast<int>(sizeof g_mappings / sizeof g_mappings[0]) &&
         NextMapping(&cursor, &g_mappings[g_mappingCount]))
    ++g_mappingCount;
}

template <typename Visit>
void ForEachMapping(Visit visit) {
  for (int i = 0; i < g_mappingCount; ++i)
    if (!visit(g_mappings[i])) break;
}

bool FindMapping(uintptr_t address, Mapping* found) {
  bool ok = false;
  ForEachMapping([&](const Mapping& m) {
    if (address >= m.start && address < m.end) { *found = m; ok = true; return false; }
    return true;
  });
  return ok;
}

// Answers from the snapshot instead of touching the address, which could fault again inside the
// handler.
bool Readable(uintptr_t address) {
  Mapping m;
  return FindMapping(address, &m) && m.readable;
}

// ---- report sections ----

void WriteSystemBlock(CrashReportBuffer& out) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  out.Text("Error occurred at ").Time(now.tv_sec, g.utcOffset).Text(".\n");
  out.Text(g.exePath).Text(", run by ").Text(g.userName).Text(".\n");
  utsname uts{};
  if (uname(&uts) == 0) {
    out.Text("Operating system:  ").Text(uts.sysname).Text(" (").Text(uts.release).Text(").\n");
    out.Text("Kernel version:  ").Text(uts.version).Text(".\n");
  }
  out.Dec(g.processors).Text(" processor(s), type ").Text(uts.machine).Text(".\n");
  static char text[16384];
  ReadWholeFile("/proc/meminfo", text, sizeof text);
  // The meminfo values are taken out here because the same buffer is overwritten with
  // /proc/self/status further down.
  const long long total = ProcValue(text, "MemTotal"), available = ProcValue(text, "MemAvailable");
  const long long swapTotal = ProcValue(text, "SwapTotal"), swapFree = ProcValue(text, "SwapFree");
  // For example 2049 kB gives (2049 + 1023) / 1024 = 3 MB, while an absent value (-1) gives 0.
  auto megabytes = [](long long kb) { return kb < 0 ? 0 : (kb + 1023) / 1024; };  // a started MB counts
  if (total > 0) out.Dec((total - available) * 100 / total).Text("% memory in use.\n");
  out.Dec(megabytes(total)).Text(" MBytes physical memory.\n");
  out.Dec(megabytes(available)).Text(" MBytes physical memory free.\n");
  out.Dec(megabytes(swapTotal)).Text(" MBytes paging file.\n");
  out.Dec(megabytes(swapFree)).Text(" MBytes paging file free.\n");
  ReadWholeFile("/proc/self/status", text, sizeof text);
  out.Dec(megabytes(ProcValue(text, "VmSize"))).Text(" MBytes user address space in use.\n");
}

struct Register {
  const char* name;
  uint64_t value;
};

// Copies the saved registers in print order and returns their number; regs needs room for 21
// entries on x86-64 and 34 on AArch64. Other processors yield no entries and a zero pc and sp,
// which the report sections treat as unknown.
int ReadRegisters(const ucontext_t* uc, Register* regs, uintptr_t* pc, uintptr_t* sp) {
  int n = 0;
#if defined(__x86_64__)
  const greg_t* r = uc->uc_mcontext.gregs;
  const Register all[] = {
      {"RDI", (uint64_t)r[REG_RDI]}, {"RSI", (uint64_t)r[REG_RSI]}, {"RAX", (uint64_t)r[REG_RAX]},
      {"RBX", (uint64_t)r[REG_RBX]}, {"RCX", (uint64_t)r[REG_RCX]}, {"RDX", (uint64_t)r[REG_RDX]},
      {"RIP", (uint64_t)r[REG_RIP]}, {"RBP", (uint64_t)r[REG_RBP]}, {"CSGSFS", (uint64_t)r[REG_CSGSFS]},
      {"EFlags", (uint64_t)r[REG_EFL]}, {"RSP", (uint64_t)r[REG_RSP]}, {"ERR", (uint64_t)r[REG_ERR]},
      {"R8", (uint64_t)r[REG_R8]}, {"R9", (uint64_t)r[REG_R9]}, {"R10", (uint64_t)r[REG_R10]},
      {"R11", (uint64_t)r[REG_R11]}, {"R12", (uint64_t)r[REG_R12]}, {"R13", (uint64_t)r[REG_R13]},
      {"R14", (uint64_t)r[REG_R14]}, {"R15", (uint64_t)r[REG_R15]}, {"TRAPNO", (uint64_t)r[REG_TRAPNO]}};
  for (const Register& reg : all) regs[n++] = reg;
  *pc = static_cast<uintptr_t>(r[REG_RIP]);
  *sp = static_cast<uintptr_t>(r[REG_RSP]);
#elif defined(__aarch64__)
  static const char* const names[31] = {"X0", "X1", "X2", "X3", "X4", "X5", "X6", "X7", "X8", "X9", "X10",
      "X11", "X12", "X13", "X14", "X15", "X16", "X17", "X18", "X19", "X20", "X21", "X22", "X23", "X24",
      "X25", "X26", "X27", "X28", "FP", "LR"};
  for (int i = 0; i < 31; ++i) regs[n++] = {names[i], uc->uc_mcontext.regs[i]};
  regs[n++] = {"SP", uc->uc_mcontext.sp};
  regs[n++] = {"PC", uc->uc_mcontext.pc};
  regs[n++] = {"PSTATE", uc->uc_mcontext.pstate};
  *pc = uc->uc_mcontext.pc;
  *sp = uc->uc_mcontext.sp;
#else
  *pc = 0;
  *sp = 0;
#endif
  return n;
}

void WriteRegisters(CrashReportBuffer& out, const Register* regs, int count) {
  out.Text("\nContext:\n");
  for (int i = 0; i < count; ++i) {
    out.Text(regs[i].name).Text(":");
    // Pads names to seven columns, so RIP gets four blanks and PSTATE one, and the values line up.
    for (size_t pad = Length(regs[i].name); pad < 7; ++pad) out.Char(u' ');
    out.Text("0x").Hex(regs[i].value, 16);
    out.Text(i % 3 == 2 || i + 1 == count ? "\n" : "  ");
  }
}

void WriteBytesAt(CrashReportBuffer& out, uintptr_t pc) {
  out.Text("\nBytes at the instruction pointer:\n");
  for (int i = 0; i < 16; ++i) {
    // Each byte is checked separately, since the 16 bytes may run from a mapped page into an
    // unmapped one.
    if (pc && Readable(pc + i)) out.Hex(*reinterpret_cast<const unsigned char*>(pc + i), 2).Char(u' ');
    else out.Text("?? ");
  }
  out.Char(u'\n');
}

void WriteModuleList(CrashReportBuffer& out) {
  out.Text("\nModules:\n");
  // One module per mapped file that has executable code; its mappings lie side by side.
  char path[kPath] = "";
  uintptr_t base = 0, end = 0;
  bool executable = false;
  int number = 0;
  // Prints the module collected so far. It runs when the path changes and once more after the
  // walk, as no further path follows the last module. Files without executable code are skipped
  // and take no number.
  auto flush = [&]() {
    if (!path[0] || !executable) return;
    out.Text("Module ").Dec(++number).Char(u'\n').Text(path).Char(u'\n');
    out.Text("Image Base: 0x").Hex(base, 16).Text("  Image Size: 0x").Hex(end - base, 8).Char(u'\n');
    struct stat st{};
    if (stat(path, &st) == 0) {
      out.Text("File Size:  ").Dec(st.st_size, 10, true).Text("  File Time:  ");
      out.Time(st.st_mtime, g.utcOffset).Char(u'\n');
    }
    out.Char(u'\n');
  };
  ForEachMapping([&](const Mapping& m) {
    // Anonymous and bracketed entries such as [heap] are passed over without closing the current
    // module.
    if (m.path[0] != '/') return true;
    if (strcmp(m.path, path) != 0) {
      flush();
      Copy(path, sizeof path, m.path);
      // The first mapping need not begin at file offset 0: start 0x401000 with offset 0x1000 gives
      // the base 0x400000.
      base = m.start - m.offset;
      executable = false;
    }
    end = m.end;
    executable = executable || m.executable;
    return true;
  });
  flush();
}

// Reads raw words of the stack, poisoned or not: the sanitizers must not check these reads.
__attribute__((no_sanitize("address", "undefined"))) void WriteStack(CrashReportBuffer& out, uintptr_t sp) {
  out.Text("\n\nStack:\n");
  Mapping stack;
  if (!sp || !FindMapping(sp, &stack) || !stack.readable) {
    out.Text("(the stack pointer is outside readable memory)\n");
    return;
  }
  // Dumps at most 12 KiB upwards from sp, towards the older frames, and never beyond the mapping.
  // Comparing the distance first keeps sp + 12 KiB from being used when it would pass the
  // mapping's end.
  const uintptr_t top = stack.end - sp < 12 * 1024 ? stack.end : sp + 12 * 1024;
  for (uintptr_t line = sp; line < top; line += 16) {
    out.Text("0x").Hex(line, 16).Text(": ");
    // A last line shorter than 16 bytes shows whole words: 10 bytes left give 2 words, and the
    // other 2 bytes are not shown.
    const int words = static_cast<int>(top - line >= 16 ? 4 : (top - line) / 4);
    for (int w = 0; w < 4; ++w) {
      if (w < words) out.Hex(*reinterpret_cast<const uint32_t*>(line + 4 * w), 8).Char(u' ');
      else out.Text("         ");
    }
    for (int b = 0; b < words * 4; ++b) {
      const unsigned char c = *reinterpret_cast<const unsigned char*>(line + b);
      out.Char(c < 32 || c > 126 ? u'.' : static_cast<char16_t>(c));
    }
    out.Char(u'\n');
  }
}

const char* FileName(const char* path) {
  const char* slash = strrchr(path, '/');
  return slash ? slash + 1 : path;
}

void WriteReport(int fd, const CrashInfo& info, const char* where) {
  CrashReportBuffer& out = g_out;
  out.Start(fd);
  LoadMaps();
  Register regs[40];
  uintptr_t pc = 0, sp = 0;
  const int registerCount = info.context ? ReadRegisters(info.context, regs, &pc, &sp) : 0;
  Mapping module;
  const char* moduleName = pc && FindMapping(pc, &module) && module.path[0] ? FileName(module.path) : "Unknown";
  static char moduleCopy[kPath];
  Copy(moduleCopy, sizeof moduleCopy, moduleName);

  out.Char(u'\xFEFF');
  out.Text(g.baseName).Text(" caused ").Text(info.exceptionText ? info.exceptionText : GetExceptionName(info.signal, info.code));
  if (info.signal) out.Text(" (signal ").Dec(info.signal).Text(", code ").Dec(info.code).Text(")");
  out.Text(" \nin module ").Text(moduleCopy).Text(" at 0x").Hex(pc, 16).Text(".\n\n");
  out.Text("Exception handler called in ").Text(where).Text(".\n");
  WriteSystemBlock(out);
  if (info.signal == SIGSEGV && info.hasFaultAddress) {
    out.Text(info.isWrite ? "Write to" : "Read from").Text(" location ")
        .Hex(reinterpret_cast<uintptr_t>(info.faultAddress), 8).Text(" caused an access violation.\n");
  }
  WriteRegisters(out, regs, registerCount);
  WriteBytesAt(out, pc);
  WriteModuleList(out);
  WriteStack(out, sp);
  out.Text("\n===== [end of ").Text(g.reportPath).Text("] =====\n");
  out.Flush();
}

// Starts the sender without waiting for it; true when its program was executed.
bool StartSender(const char* const* files, int fileCount) {
  const char* argv[kMaxExtraFiles + 4];
  int argc = 0;
  argv[argc++] = g.sender;
  argv[argc++] = g.baseName;
  for (int i = 0; i < fileCount; ++i) argv[argc++] = files[i];
  argv[argc] = nullptr;
  int pipeFds[2];
  // Both ends close on exec. A successful execv therefore gives the parent end of file, while a
  // failed one lets the child send its errno through the pipe.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  const pid_t pid = fork();
  if (pid < 0) {
    close(pipeFds[0]);
    close(pipeFds[1]);
    return false;
  }
  if (pid == 0) {
    close(pipeFds[0]);
    // The fault signals are blocked while the handler runs; the sender must not inherit that.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execv(g.sender, const_cast<char* const*>(argv));
    const int error = errno;
    (void)!write(pipeFds[1], &error, sizeof error);
    _exit(127);
  }
  // The parent has to drop its own write end, or the read below would never see end of file.
  close(pipeFds[1]);
  int error = 0;
  ssize_t r;
  do r = read(pipeFds[0], &error, sizeof error); while (r < 0 && errno == EINTR);
  close(pipeFds[0]);
  return r == 0;  // the pipe closed on a successful exec
}

void WaitForever() {
  for (;;) pause();
}

void FaultHandler(int signal, siginfo_t* si, void* context) {
  CrashInfo info;
  info.signal = signal;
  info.code = si ? si->si_code : 0;
  info.context = static_cast<const ucontext_t*>(context);
  // A positive si_code means that the kernel raised the signal for a real fault. After kill or
  // raise the code is 0 or negative and si_addr holds no fault address.
  if (si && (signal == SIGSEGV || signal == SIGBUS) && si->si_code > 0) {
    info.faultAddress = si->si_addr;
    info.hasFaultAddress = true;
#if defined(__x86_64__)
    // Bit 1 of the x86 page-fault error code marks a write: 6, a user-mode write to an unmapped
    // page, gives true, and 4, a read, gives false.
    info.isWrite = info.context && (info.context->uc_mcontext.gregs[REG_ERR] & 2);
#endif
  }
  WriteCrashReport(info, "");
  // Returning would run the faulting instruction again. _exit also skips static destructors and
  // exit handlers, which could touch damaged state.
  _exit(255);
}

void TerminateHandler() {
  // Not a signal: the C++ run time may still be asked about the exception here.
  Copy(g_where, sizeof g_where, "the terminate handler");
  if (std::exception_ptr current = std::current_exception()) {
    const std::type_info* type = abi::__cxa_current_exception_type();
    int status = 0;
    char* name = type ? abi::__cxa_demangle(type->name(), nullptr, nullptr, &status) : nullptr;
    Append(g_where, sizeof g_where, " (uncaught exception ");
    // Prefers the readable name, then the mangled one; the demangler returns null on failure, and
    // free accepts that.
    Append(g_where, sizeof g_where, name ? name : type ? type->name() : "of unknown type");
    free(name);
    try {
      std::rethrow_exception(current);
    } catch (const std::exception& e) {
      Append(g_where, sizeof g_where, ": ");
      Append(g_where, sizeof g_where, e.what());
    } catch (...) {
    }
    Append(g_where, sizeof g_where, ")");
  }
  // Static to keep this large structure off the stack. The registers captured are those of this
  // handler, as no signal delivered any.
  static ucontext_t context;
  CrashInfo info;
  info.exceptionText = "an Unhandled C++ Exception";
  if (getcontext(&context) == 0) info.context = &context;
  WriteCrashReport(info, g_where);
  _exit(255);
}

thread_local struct ThreadStack {
  void* memory = nullptr;
  size_t size = 0;
  ~ThreadStack() {
    if (!memory) return;
    // The kernel must stop using the alternate stack before its memory is unmapped.
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    sigaltstack(&off, nullptr);
    munmap(memory, size);
  }
} t_stack;

}  // namespace

// Codes not named here fall back to the general phrase for their signal, so a SIGFPE sent by kill
// reads as an Arithmetic Exception.
const char* GetExceptionName(int signal, int code) {
  switch (signal) {
    case SIGSEGV: return "an Access Violation";
    case SIGBUS: return code == BUS_ADRALN ? "a Datatype Misalignment" : "an In Page Error";
    case SIGILL:
      return code == ILL_PRVOPC || code == ILL_PRVREG ? "a Privileged Instruction" : "an Illegal Instruction";
    case SIGFPE:
      switch (code) {
        case FPE_INTDIV: return "an Integer Divide by Zero";
        case FPE_INTOVF: return "an Integer Overflow";
        case FPE_FLTDIV: return "a Float Divide by Zero";
        case FPE_FLTOVF: return "a Float Overflow";
        case FPE_FLTUND: return "a Float Underflow";
        case FPE_FLTRES: return "a Float Inexact Result";
        case FPE_FLTINV: return "a Float Invalid Operation";
        case FPE_FLTSUB: return "a Array Bounds Exceeded";
        default: return "an Arithmetic Exception";
      }
    case SIGABRT: return "an Abort";
    default: return "an Unknown exception type";
  }
}

void InstallCrashStackForThread() {
  if (t_stack.memory) return;
  const size_t size = 256 * 1024;
  void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return;
  stack_t stack{};
  stack.ss_sp = memory;
  stack.ss_size = size;
  if (sigaltstack(&stack, nullptr) != 0) {
    munmap(memory, size);
    return;
  }
  t_stack.memory = memory;
  t_stack.size = size;
}

bool InstallCrashHandler() {
  // Comes before the handlers are registered, since they read g.
  PrepareTexts();
  InstallCrashStackForThread();
  bool ok = true;
  for (int signal : kSignals) {
    struct sigaction action{};
    action.sa_sigaction = FaultHandler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    // Blocks all five signals on the thread while its handler runs, so that none of them
    // interrupts the report.
    for (int other : kSignals) sigaddset(&action.sa_mask, other);
    // sigaction stands to the left of ok so that the remaining signals are still installed after
    // one has failed.
    ok = sigaction(signal, &action, nullptr) == 0 && ok;
  }
  std::set_terminate(TerminateHandler);
  return ok;
}

// Null and files beyond the eighth are ignored, and a path is cut at 4095 bytes.
void AddCrashReportFile(const char* utf8Path) {
  if (!utf8Path || g.extraFileCount >= kMaxExtraFiles) return;
  Copy(g.extraFiles[g.extraFileCount++], kPath, utf8Path);
}

void SetCrashReportLogPath(const char* utf8Path) {
  Copy(g.logPath, sizeof g.logPath, utf8Path ? utf8Path : "");
  g.logPathSet = true;
}

void SetCrashReportSender(const char* utf8Path) {
  Copy(g.sender, sizeof g.sender, utf8Path ? utf8Path : "");
  g.senderSet = true;
}

const char* GetCrashReportPath() { return g.reportPath; }

bool WriteCrashReport(const CrashInfo& info, const char* where) {
  const long self = syscall(SYS_gettid);
  long expected = 0;
  // A failed exchange stores the current owner in expected, which tells a nested fault on this
  // thread from a fault on another one.
  if (!g_reportingThread.compare_exchange_strong(expected, self)) {
    if (expected == self) _exit(255);  // the reporter itself faulted: stop at once
    WaitForever();                      // another thread is writing the report; it ends the process
  }
  if (!g.reportPath[0]) return false;  // never installed
  // Creates just the last folder; when it already exists the call fails without harm. Modes 0700
  // and 0600 keep the report, which holds stack contents and the user name, to its owner.
  mkdir(g.reportFolder, 0700);
  const int fd = open(g.reportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_SYNC, 0600);
  if (fd < 0) {
    static const char message[] = "Error creating exception report\n";
    (void)!write(STDERR_FILENO, message, sizeof message - 1);
    return false;
  }
  WriteReport(fd, info, where ? where : "");
  close(fd);
  // Checked after the report is closed, so a debugged process still leaves its report and merely
  // starts no sender.
  if (DebuggerAttached()) return false;
  // The files for the sender: those added at start-up, the log when there is one, the report.
  const char* files[kMaxExtraFiles + 2];
  int count = 0;
  for (int i = 0; i < g.extraFileCount; ++i) files[count++] = g.extraFiles[i];
  if (g.logPath[0] && access(g.logPath, F_OK) == 0) files[count++] = g.logPath;
  files[count++] = g.reportPath;
  return StartSender(files, count);
}
