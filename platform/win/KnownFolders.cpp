/*
 * Works out each folder anew on every call from environment variables, the user-dirs.dirs file,
 * the password database and /proc, with nothing cached. The XDG base folders fall back to a place
 * below the home folder, and the user folders are looked up in a file below the config folder, so
 * a change to HOME can move several of them. An empty path means that nothing was found.
 */
#include "KnownFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

namespace win {
namespace {

namespace fs = std::filesystem;

// XDG asks to ignore relative values.
fs::path AbsoluteEnv(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return {};
  return fs::path(value);
}

// One entry of ~/.config/user-dirs.dirs: XDG_DOCUMENTS_DIR="$HOME/Documents".
fs::path UserDir(const char* key) {
  std::ifstream in(GetConfigHome() / "user-dirs.dirs");
  // The equals sign is part of the prefix so that a longer key starting with the same letters does
  // not match.
  const std::string prefix = std::string(key) + "=";
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(prefix, 0) != 0) continue;
    std::string value = line.substr(prefix.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    // Dropping the five characters of $HOME turns $HOME/Documents into /home/me/Documents when the
    // home folder is /home/me.
    if (value.rfind("$HOME", 0) == 0) return GetHomeFolder().string() + value.substr(5);
    if (!value.empty() && value[0] == '/') return fs::path(value);
    return {};
  }
  return {};
}

}  // namespace

fs::path GetHomeFolder() {
  if (fs::path home = AbsoluteEnv("HOME"); !home.empty()) return home;
  if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) return entry->pw_dir;
  return {};
}

fs::path GetExecutablePath() {
  std::error_code error;
  fs::path path = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path() : path;
}

fs::path GetExecutableFolder() { return GetExecutablePath().parent_path(); }

fs::path GetDataHome() {
  if (fs::path value = AbsoluteEnv("XDG_DATA_HOME"); !value.empty()) return value;
  const fs::path home = GetHomeFolder();
  return home.empty() ? fs::path() : home / ".local" / "share";
}

fs::path GetConfigHome() {
  if (fs::path value = AbsoluteEnv("XDG_CONFIG_HOME"); !value.empty()) return value;
  const fs::path home = GetHomeFolder();
  return home.empty() ? fs::path() : home / ".config";
}

fs::path GetCacheHome() {
  if (fs::path value = AbsoluteEnv("XDG_CACHE_HOME"); !value.empty()) return value;
  const fs::path home = GetHomeFolder();
  return home.empty() ? fs::path() : home / ".cache";
}

fs::path GetDocumentsFolder() {
  if (fs::path value = UserDir("XDG_DOCUMENTS_DIR"); !value.empty()) return value;
  return GetHomeFolder();
}

fs::path GetVideosFolder() { return UserDir("XDG_VIDEOS_DIR"); }

fs::path GetTempFolder() {
  fs::path value = AbsoluteEnv("TMPDIR");
  if (value.empty()) value = "/tmp";
  // One slash is kept, so "/tmp/" becomes "/tmp" but the root stays "/".
  std::string text = value.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

fs::path GetRuntimeFolder() {
  fs::path value = AbsoluteEnv("XDG_RUNTIME_DIR");
  std::error_code error;
  // The variable may name a folder that is gone or belongs to another user, so it must exist and
  // be writable before it is used.
  if (!value.empty() && fs::is_directory(value, error) && access(value.c_str(), W_OK) == 0) return value;
  return GetTempFolder();
}

}  // namespace win
