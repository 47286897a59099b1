/*
 * Stages an output file in a fresh hidden folder next to its destination. The constructor checks
 * the destination and makes the folder, the caller then writes to FilePath(), and Commit renames
 * the result into place; the destructor removes the folder whether or not Commit ran.
 */
#include "OutputStaging.h"

#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace win {

OutputStaging::OutputStaging(const std::string& outputPath) : outputPath_(outputPath) {
  const std::filesystem::path path(outputPath);
  const std::string folder = path.has_parent_path() ? path.parent_path().string() : ".";
  const std::string name = path.filename().string();
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
    throw std::runtime_error("The output folder does not exist: " + folder);
  if (name.empty() || name == "." || name == ".." || (::stat(outputPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode)))
    throw std::runtime_error("The output path is a folder: " + outputPath);
  std::string pattern = folder + "/." + name + ".XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("The PDF file cannot be written in " + folder + ": " + std::strerror(errno));
  folder_ = pattern;
  filePath_ = folder_ + "/" + name;
}

OutputStaging::~OutputStaging() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

void OutputStaging::Commit() {
  struct stat old {};
  const mode_t mode = ::stat(outputPath_.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
  // Permissions are set before the rename so that the file appears at the output path with its
  // final mode.
  if (::chmod(filePath_.c_str(), mode) != 0 || std::rename(filePath_.c_str(), outputPath_.c_str()) != 0)
    throw std::runtime_error("The PDF file cannot be written at " + outputPath_ + ": " + std::strerror(errno));
}

}  // namespace win
