/*
 * Gathers the text as bytes in memory, then appends them to a log opened and closed on each call.
 */
#include "TextMergeLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace {

bool WriteAll(int fd, const std::vector<unsigned char>& bytes) {
  for (size_t done = 0; done < bytes.size();) {
    // write may take only part of the bytes; the next turn goes on after those done.
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

}  // namespace

bool AppendTextMergeLog(const std::u16string& text) {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  if (error) return false;
  // Not through a link another user may have left in a shared temporary folder.
  const int fd = open((folder / "TextMerge.txt").c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  struct stat info;
  std::vector<unsigned char> bytes;
  if (fstat(fd, &info) == 0 && info.st_size == 0) bytes = {0xFF, 0xFE};
  for (char16_t c : text) {
    // Low byte first, as the mark announces: U+20AC goes out as AC 20.
    bytes.push_back(static_cast<unsigned char>(c & 0xFF));
    bytes.push_back(static_cast<unsigned char>(c >> 8));
  }
  const bool ok = WriteAll(fd, bytes);
  // close stands first so that the descriptor is released even when writing failed.
  return close(fd) == 0 && ok;
}
