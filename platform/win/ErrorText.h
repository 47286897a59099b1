#pragma once
// Texts for the system's error codes (errno values).
#include <string>

namespace win {

// The system's text for the code; empty when the system has none.
std::string GetSystemErrorText(int code);

}  // namespace win
