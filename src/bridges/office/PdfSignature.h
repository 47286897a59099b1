#pragma once
#include <string>

// True when the file can be read and its first four bytes are "%PDF".
bool FileBeginsWithPdfSignature(const std::string& path);
