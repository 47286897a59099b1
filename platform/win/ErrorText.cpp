#include "ErrorText.h"

#include <cstring>

namespace win {

std::string GetSystemErrorText(int code) {
  // strerrordesc_np gives null for a code the system has no text for (strerror would invent one).
  const char* text = strerrordesc_np(code);
  return text != nullptr ? std::string(text) : std::string();
}

}  // namespace win
