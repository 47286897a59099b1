#pragma once
// What the system tells about itself, read from uname, /etc/os-release, /proc and statvfs.
#include <cstdint>
#include <string>
#include <vector>

namespace win {

struct OsInfo {
  std::string prettyName;  // PRETTY_NAME of /etc/os-release, empty when unknown
  std::string sysname, release, version, machine;  // uname
};

struct ProcessorInfo {
  std::string machine;      // uname's machine, e.g. "x86_64"
  int count = 0;            // processors online
  std::string modelName;    // /proc/cpuinfo "model name", empty when not given
  int mhz = 0;              // /proc/cpuinfo "cpu MHz" of the first processor, 0 when not given
};

struct MemoryInfo {
  // Bytes, from /proc/meminfo; -1 when the line is missing.
  int64_t total = -1, available = -1, swapTotal = -1, swapFree = -1;
};

struct FilesystemInfo {
  std::string mountPoint;
  std::string device;
  bool removable = false;
  int64_t availableBytes = 0;  // free to an unprivileged caller
};

OsInfo ReadOsInfo();
ProcessorInfo ReadProcessorInfo();
MemoryInfo ReadMemoryInfo();
// Mounted filesystems on block devices (and the root), one per mount point.
std::vector<FilesystemInfo> ReadFilesystems();

}  // namespace win
