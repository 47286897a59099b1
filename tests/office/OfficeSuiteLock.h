#pragma once
// Tests that start the office suite take turns, across test processes, so that only one suite runs
// at a time.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <string>

class OfficeSuiteTurn {
 public:
  OfficeSuiteTurn() {
    std::string path = (std::filesystem::temp_directory_path() / "vozivo-office-tests.lock").string();
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0) flock(fd_, LOCK_EX);
  }
  ~OfficeSuiteTurn() {
    if (fd_ >= 0) close(fd_);
  }

 private:
  int fd_ = -1;
};
