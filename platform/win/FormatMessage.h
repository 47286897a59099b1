#pragma once
// FormatMessage-style formatting of a message text: %1 to %99 take the inserts (a text, or a
// number when written %2!d!); %% is a per-cent sign, %n a line break, %t a tab, %0 ends the text.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace win {

using FormatInsert = std::variant<std::u16string, int64_t>;

// An insert with no matching argument stays in the text as written (the Windows call would read
// past its arguments); a number in a text slot is written in decimal, a text in a number slot as is.
std::u16string FormatMessageFromString(std::u16string_view format, const std::vector<FormatInsert>& inserts);

}  // namespace win
