#pragma once
// Switching a test program to a locale whose numbers have a decimal comma, to show that what we
// write and read does not depend on the program's locale.
#include <stdlib.h>

#include <clocale>
#include <filesystem>
#include <string>

#include "ShellCommand.h"

namespace testsupport {

// de_DE when installed, else compiled into scratch from the system's locale sources. True when the
// program's locale now has a decimal comma; the caller sets it back.
inline bool UseDecimalCommaLocale(const std::filesystem::path& scratch) {
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
    const std::filesystem::path dir = scratch / "locales";
    std::filesystem::create_directories(dir);
    Run("localedef -i de_DE -f UTF-8 " + Quote((dir / "de_DE.UTF-8").string()));
    setenv("LOCPATH", dir.c_str(), 1);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) return false;
  }
  return std::localeconv()->decimal_point == std::string(",");
}

}  // namespace testsupport
