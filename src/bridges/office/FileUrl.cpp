#include "FileUrl.h"

#include <filesystem>

std::string FileUrl(const std::string& path) {
  std::string absolute = std::filesystem::absolute(path).lexically_normal().string();
  static const char hex[] = "0123456789ABCDEF";
  std::string url = "file://";
  // unsigned keeps bytes above 127 from giving a negative index into hex; '#' (0x23) becomes %23.
  for (unsigned char c : absolute) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                 c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += hex[c >> 4];
      url += hex[c & 15];
    }
  }
  return url;
}
