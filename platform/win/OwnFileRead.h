#pragma once
// Reads a file that another process left for this one, with no trust in what lies at its path: only
// a regular file of this process's user, never through a symbolic link, never more than asked for.
#include <cstddef>
#include <string>

namespace win {

// False (errno tells why) when path is missing, is a symbolic link or anything but a regular
// file, belongs to another user, or holds more than maxBytes; the file is opened without waiting
// (a pipe put in its place never blocks) and read whole into bytes.
bool ReadOwnFile(const std::string& path, size_t maxBytes, std::string& bytes);

}  // namespace win
