/*
 * Writes the bytes to a uniquely named file in the target's own folder, sets its permissions,
 * syncs it and renames it over the target; a failed step after the file is made leads to its
 * removal.
 */
#include "FileReplace.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win {

bool ReplaceFileWhole(const std::string& path, std::string_view bytes, mode_t newFileMode) {
  std::string temporary = path + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return false;
  struct stat old {};
  const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : newFileMode;
  bool ok = ::fchmod(fd, mode) == 0;
  for (size_t done = 0; ok && done < bytes.size();) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    ok = wrote > 0;
    if (ok) done += size_t(wrote);
  }
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) {
    // unlink may change errno, which the caller reads for the cause.
    const int error = errno;
    ::unlink(temporary.c_str());
    errno = error;
  }
  return ok;
}

}  // namespace win
