#pragma once
// Writing a whole file so that readers see either the old contents or the new, never a half:
// the bytes go to a private temporary file beside the target, which is then renamed over it.
#include <filesystem>
#include <string_view>

namespace win {

// Creates the folder when needed; the file is readable by its owner only (mkstemp's mode).
bool ReplaceFileContents(const std::filesystem::path& target, std::string_view bytes);

}  // namespace win
