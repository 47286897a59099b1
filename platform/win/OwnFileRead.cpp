/*
 * Opens the file once and makes its checks on the open descriptor, so that they apply to the very
 * file that is read even if the path is replaced meanwhile. The first failure is held in error,
 * later steps are skipped, and the descriptor is closed before errno is set.
 */
#include "OwnFileRead.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win {

bool ReadOwnFile(const std::string& path, size_t maxBytes, std::string& bytes) {
  bytes.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat info {};
  int error = 0;
  if (::fstat(fd, &info) != 0) error = errno;
  else if (!S_ISREG(info.st_mode)) error = EINVAL;
  else if (info.st_uid != ::geteuid()) error = EPERM;
  else if (static_cast<unsigned long long>(info.st_size) > maxBytes) error = EFBIG;
  if (error == 0) {
    // The size read is the size stated: a file that grows or shrinks meanwhile is refused.
    bytes.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (error == 0 && done < bytes.size()) {
      const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) error = errno;
      else if (got == 0) error = EIO;
      else done += static_cast<size_t>(got);
    }
    char extra;
    // At the stated size the next read must return 0; one more byte means that the file has grown.
    if (error == 0 && ::read(fd, &extra, 1) != 0) error = EIO;
  }
  ::close(fd);
  if (error != 0) {
    bytes.clear();
    errno = error;
    return false;
  }
  return true;
}

}  // namespace win
