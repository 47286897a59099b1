#pragma once
// file:// URLs for local paths, with every byte outside the unreserved set percent-encoded, so
// that no part of a file name is read as URL syntax.
#include <string>

// The path is made absolute first (relative to the working folder).
std::string FileUrl(const std::string& path);
