#pragma once
// A new folder in the temporary folder that only this user can enter (mode 0700), with a name no
// other process can have picked.
#include <string>
#include <string_view>

namespace win {

// "<temporary folder>/<prefix>XXXXXX"; empty when it cannot be made.
std::string MakePrivateTempFolder(std::string_view prefix);

}  // namespace win
