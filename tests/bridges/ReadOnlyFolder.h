#pragma once
// A folder that cannot be written, not even by the superuser: as the superuser (who writes through
// permissions) a read-only file system mounted there, else a folder without write permission.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace printertest {

class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(std::string path) : path_(std::move(path)) {
    std::filesystem::create_directories(path_);
    if (geteuid() == 0)
      mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", MS_RDONLY | MS_NOSUID | MS_NODEV, "size=64k") == 0;
    else
      ready_ = ::chmod(path_.c_str(), 0500) == 0;
    ready_ = ready_ || mounted_;
  }
  ~ReadOnlyFolder() {
    if (mounted_) ::umount(path_.c_str());
    ::chmod(path_.c_str(), 0700);
  }
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

  // False when no such folder could be made here (a superuser who may not mount).
  bool Ready() const { return ready_; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  bool mounted_ = false, ready_ = false;
};

}  // namespace printertest
