#include "NamedMutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "KnownFolders.h"

namespace win {
namespace {

bool SameFile(int fd, const std::string& path) {
  struct stat opened {}, named {};
  if (fstat(fd, &opened) != 0 || stat(path.c_str(), &named) != 0) return false;
  return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

int FlockRetrying(int fd, int operation) {
  int result;
  do result = flock(fd, operation);
  while (result != 0 && errno == EINTR);
  return result;
}

}  // namespace

std::string NamedMutexPath(std::string_view name) {
  std::string file;
  for (char c : name) file.push_back(c == '/' ? '_' : c);
  // In a shared temporary folder the user id keeps users apart.
  const std::string folder = GetRuntimeFolder().string();
  if (folder == GetTempFolder().string()) file += "." + std::to_string(getuid());
  return folder + "/" + file + ".lock";
}

NamedMutex::NamedMutex(std::string_view name) : m_path(NamedMutexPath(name)) {
  // A holder that is leaving may unlink the file between our open and our lock: then the lock we
  // took is on a file nobody else can find, so open the name again.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int fd = open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    if (FlockRetrying(fd, LOCK_SH) == 0 && SameFile(fd, m_path)) {
      m_fd = fd;
      return;
    }
    close(fd);
  }
}

NamedMutex::~NamedMutex() {
  if (m_fd < 0) return;
  // The last holder removes the name; while others hold it, it stays.
  if (flock(m_fd, LOCK_EX | LOCK_NB) == 0 && SameFile(m_fd, m_path)) unlink(m_path.c_str());
  close(m_fd);
}

bool IsNamedMutexHeld(std::string_view name) {
  const std::string path = NamedMutexPath(name);
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return held;
}

}  // namespace win
