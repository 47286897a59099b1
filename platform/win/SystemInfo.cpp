/*
 * Gathers facts about the running system by parsing text files and asking the kernel, with each
 * reader independent of the others and sharing no state. A reader starts from a struct of defaults
 * and overwrites only what it finds, so a source that cannot be opened leaves those defaults
 * instead of raising an error. The filesystem reader additionally turns a partition's device name
 * into its disk's name to look up whether the medium is removable.
 */
#include "SystemInfo.h"

#include <mntent.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace win {
namespace {

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// "/dev/sda1" -> "sda"; "/dev/nvme0n1p2" -> "nvme0n1". Empty when not a block device name.
std::string BlockDeviceOf(const std::string& device) {
  if (device.rfind("/dev/", 0) != 0) return {};
  std::string name = device.substr(5);
  if (name.rfind("nvme", 0) == 0 || name.rfind("mmcblk", 0) == 0) {
    const size_t p = name.rfind('p');
    // In "nvme0n1p2" the last p is at index 7, which leaves "nvme0n1"; a whole disk such as
    // "nvme0n1" has no p and stays as it is.
    if (p != std::string::npos && p > 4) name = name.substr(0, p);
    return name;
  }
  while (!name.empty() && name.back() >= '0' && name.back() <= '9') name.pop_back();
  return name;
}

bool IsRemovable(const std::string& device) {
  const std::string block = BlockDeviceOf(device);
  if (block.empty()) return false;
  std::ifstream in("/sys/block/" + block + "/removable");
  int value = 0;
  // When the attribute cannot be opened the extraction fails too, so a device without an entry
  // there counts as not removable.
  return (in >> value) && value == 1;
}

}  // namespace

OsInfo ReadOsInfo() {
  OsInfo info;
  utsname names{};
  if (uname(&names) == 0) {
    info.sysname = names.sysname;
    info.release = names.release;
    info.version = names.version;
    info.machine = names.machine;
  }
  std::ifstream in("/etc/os-release");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
    // 12 is the length of "PRETTY_NAME=".
    std::string value = line.substr(12);
    // Only the opening quote is tested; the last character is dropped as its partner.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')) value = value.substr(1, value.size() - 2);
    info.prettyName = value;
  }
  return info;
}

ProcessorInfo ReadProcessorInfo() {
  ProcessorInfo info;
  utsname names{};
  if (uname(&names) == 0) info.machine = names.machine;
  info.count = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    // /proc/cpuinfo pads its keys with tabs before the colon, so the comparisons below need the
    // trimmed form.
    const std::string key = Trim(line.substr(0, colon));
    const std::string value = Trim(line.substr(colon + 1));
    if (key == "model name" && info.modelName.empty()) info.modelName = value;
    // Adding 0.5 rounds to the nearest whole number: 2399.998 becomes 2400, where a bare cast
    // would give 2399.
    if (key == "cpu MHz" && info.mhz == 0) info.mhz = static_cast<int>(std::strtod(value.c_str(), nullptr) + 0.5);
  }
  return info;
}

MemoryInfo ReadMemoryInfo() {
  MemoryInfo info;
  std::ifstream in("/proc/meminfo");
  std::string key;
  int64_t kilobytes = 0;
  std::string unit;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    // The key is read up to white space and so keeps its colon, which is why the names compared
    // below end in one.
    if (!(fields >> key >> kilobytes)) continue;
    const int64_t bytes = kilobytes * 1024;
    if (key == "MemTotal:") info.total = bytes;
    else if (key == "MemAvailable:") info.available = bytes;
    else if (key == "SwapTotal:") info.swapTotal = bytes;
    else if (key == "SwapFree:") info.swapFree = bytes;
  }
  return info;
}

std::vector<FilesystemInfo> ReadFilesystems() {
  std::vector<FilesystemInfo> result;
  FILE* mounts = setmntent("/proc/self/mounts", "r");
  if (mounts == nullptr) return result;
  std::set<std::string> seen;
  while (const mntent* entry = getmntent(mounts)) {
    const std::string device = entry->mnt_fsname;
    const std::string mountPoint = entry->mnt_dir;
    // The root is kept whatever its source is called, since it may be an overlay or another mount
    // without a /dev/ name.
    if (device.rfind("/dev/", 0) != 0 && mountPoint != "/") continue;
    // The mount point is noted before statvfs is tried, so the first entry for it decides, even if
    // that entry is then skipped.
    if (!seen.insert(mountPoint).second) continue;
    struct statvfs stats {};
    if (statvfs(mountPoint.c_str(), &stats) != 0) continue;
    FilesystemInfo fs;
    fs.mountPoint = mountPoint;
    fs.device = device;
    fs.removable = IsRemovable(device);
    // f_bavail counts units of f_frsize, so 1000 units of 4096 give 4096000 bytes; both are
    // widened before the multiplication.
    fs.availableBytes = static_cast<int64_t>(stats.f_bavail) * static_cast<int64_t>(stats.f_frsize);
    result.push_back(fs);
  }
  endmntent(mounts);
  return result;
}

}  // namespace win
