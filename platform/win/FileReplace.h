#pragma once
// Writes a file whole or not at all: the bytes go to a private temporary file beside the target,
// which is renamed over it once complete, so a reader never sees half a file and a failure leaves
// the old one as it was.
#include <sys/types.h>

#include <string>
#include <string_view>

namespace win {

// A file that exists keeps its permissions; a new one gets newFileMode. False when anything fails
// (errno tells why); the temporary file is then removed.
bool ReplaceFileWhole(const std::string& path, std::string_view bytes, mode_t newFileMode = 0600);

}  // namespace win
