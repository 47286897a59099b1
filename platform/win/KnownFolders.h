#pragma once
// The folders the program finds its own files and the user's files in: the executable's folder and
// the XDG base and user folders that stand in for the Windows special folders.
#include <filesystem>

namespace win {

// /proc/self/exe, resolved; empty when it cannot be read.
std::filesystem::path GetExecutablePath();
std::filesystem::path GetExecutableFolder();

// $XDG_DATA_HOME, else ~/.local/share: the application-data folder.
std::filesystem::path GetDataHome();
// $XDG_CONFIG_HOME, else ~/.config: where the settings live.
std::filesystem::path GetConfigHome();
// $XDG_CACHE_HOME, else ~/.cache: what can be rebuilt at any time.
std::filesystem::path GetCacheHome();
// XDG_DOCUMENTS_DIR (user-dirs.dirs), else $HOME; empty when neither is known.
std::filesystem::path GetDocumentsFolder();
// XDG_VIDEOS_DIR (user-dirs.dirs); empty when not configured.
std::filesystem::path GetVideosFolder();
// $TMPDIR, else /tmp, without a trailing separator.
std::filesystem::path GetTempFolder();
// $XDG_RUNTIME_DIR when it is usable, else the temporary folder: where per-session locks live.
std::filesystem::path GetRuntimeFolder();
// $HOME, else the password database's entry.
std::filesystem::path GetHomeFolder();

}  // namespace win
