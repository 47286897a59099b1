// The system-information blocks of the log, from what Linux tells about itself.

#include "Log.h"
#include "SystemInfo.h"
#include "UserInterface.h"

namespace {

// Null means the machine name is not in this list; LogProcessorInfo then logs the raw name
// instead.
const char* ArchitectureText(const std::string& machine) {
  if (machine == "x86_64") return "x64 (AMD or Intel)";
  if (machine == "i386" || machine == "i486" || machine == "i586" || machine == "i686") return "x86";
  if (machine == "ia64") return "Intel Itanium Processor Family (IPF)";
  return nullptr;
}

// The shift divides by 1,048,576 and rounds down, so 1,572,864 bytes give 1. It happens in 64 bits
// before the narrowing to int, so byte counts beyond the int range still come out right.
int Megabytes(int64_t bytes) { return static_cast<int>(bytes >> 20); }

}  // namespace

void LogOsVersion() {
  const win::OsInfo os = win::ReadOsInfo();
  LogLine("--- OS Version Info ---");
  // The kernel's system name stands in when there is no descriptive name.
  LogLine("\tOperating system: %s", os.prettyName.empty() ? os.sysname.c_str() : os.prettyName.c_str());
  LogLine("\tKernel: %s %s", os.sysname.c_str(), os.release.c_str());
  LogLine("\tBuild: %s", os.version.c_str());
}

void LogProcessorInfo() {
  const win::ProcessorInfo cpu = win::ReadProcessorInfo();
  LogLine("--- Processor info ---");
  if (const char* architecture = ArchitectureText(cpu.machine))
    LogLine("\tArchitecture: %s", architecture);
  else
    LogLine("\tArchitecture: %s", cpu.machine.c_str());
  LogLine("\tNumber of processors: %d", cpu.count);
  if (!cpu.modelName.empty()) LogLine("\tProcessor: %s", cpu.modelName.c_str());
  if (cpu.mhz > 0) LogLine("\tProccessor speed: %d MHz", cpu.mhz);
}

void LogDisplayInfo() {
  LogLine("--- Display info ---");
  DisplayFacts display;
  const UserInterface& ui = GetUserInterface();
  // Covers both a core without an installed user interface and a call that fails; the count is set
  // back to 0 so that nothing a failed call left behind is logged.
  if (ui.describeDisplays == nullptr || !ui.describeDisplays(&display)) display.monitors = 0;
  LogLine("\tNumber of monitors: %u", display.monitors);
  // Without a monitor the remaining fields describe nothing, so the block ends after the count.
  if (display.monitors == 0) return;
  LogLine("\tScreen resolution: %dx%d", display.width, display.height);
  LogLine("\tVirtual resolution: %dx%d", display.virtualWidth, display.virtualHeight);
  LogLine("\tBits per pixel: %d", display.bitsPerPixel);
}

void LogMemoryInfo() {
  const win::MemoryInfo memory = win::ReadMemoryInfo();
  LogLine("--- Memory info ---");
  // A total of 0 must not reach the division. Multiplying by 100 first keeps the integer result
  // meaningful: with 8000 in total and 2000 available, 6000 * 100 / 8000 gives 75, while dividing
  // first would give 0.
  if (memory.total > 0 && memory.available >= 0)
    LogLine("\tMemory Load: %d %%", static_cast<int>((memory.total - memory.available) * 100 / memory.total));
  // In these four lines a negative value leaves the line out, but 0 is a real answer and is
  // logged, for example on a machine without swap.
  if (memory.total >= 0) LogLine("\tTotal Physical Memory: %d MB", Megabytes(memory.total));
  if (memory.available >= 0) LogLine("\tAvailable Pysical Memory: %d MB", Megabytes(memory.available));
  if (memory.swapTotal >= 0) LogLine("\tTotal Page File: %d MB", Megabytes(memory.swapTotal));
  if (memory.swapFree >= 0) LogLine("\tAvailable Page File: %d MB", Megabytes(memory.swapFree));
  for (const win::FilesystemInfo& fs : win::ReadFilesystems())
    LogLine("\tDrive %s - %s; Available %lld MB", fs.mountPoint.c_str(), fs.removable ? "Removable" : "Fixed",
            static_cast<long long>(fs.availableBytes >> 20));
}

void LogSystemInfo() {
  LogOsVersion();
  LogProcessorInfo();
  LogDisplayInfo();
  LogMemoryInfo();
}
