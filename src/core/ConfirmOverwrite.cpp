#include "ConfirmOverwrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "Log.h"
#include "MessageBox.h"
#include "Messages.h"

namespace {
constexpr unsigned kAlreadyExists = 32;  // "%1 already exists.\nDo you want to replace it?"
constexpr unsigned kOpenElsewhere = 31;  // "%1 cannot be overwritten because it is open in another application ..."

// 0 when the file can be opened for writing (it is not changed), else the reason.
int WriteProbe(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return errno;
  close(fd);
  return 0;
}
}  // namespace

bool ConfirmOverwrite(const char16_t* path, const char16_t* applicationName) {
  const std::string file = utf16to8(path);
  struct stat st{};
  if (lstat(file.c_str(), &st) != 0 && errno == ENOENT) return true;
  if (ShowMessageBoxOnUiThread(LoadMessage(kAlreadyExists, path), kMbYesNo | kMbIconExclamation | kMbDefButton2) !=
      kIdYes)
    return false;
  for (;;) {
    const int reason = WriteProbe(file);
    if (reason == 0) return true;
    // A file busy in another program gets the message that names it; any other reason is said as
    // it is (no permission, a folder, a read-only disk), since closing programs would not help.
    const std::u16string text =
        reason == ETXTBSY || reason == EBUSY
            ? LoadMessage(kOpenElsewhere, path, applicationName)
            : FormatMessageString(u"%1 cannot be overwritten: %2.\nCorrect this and click Retry.", path,
                                  GetErrorText(reason));
    if (ShowMessageBoxOnUiThread(text, kMbRetryCancel | kMbIconStop) != kIdRetry) return false;
  }
}
