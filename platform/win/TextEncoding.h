#pragma once
// Conversions between the text encodings the program meets: UTF-16 (its own strings),
// UTF-8 (file names, libraries, the toolkit) and Windows code page 1252 (old documents).
#include <string>
#include <string_view>

namespace win {

// Invalid sequences become U+FFFD; never throws.
std::u16string Utf8ToUtf16(std::string_view text);
// Unpaired surrogates become U+FFFD; never throws.
std::string Utf16ToUtf8(std::u16string_view text);
// Bytes 0x80-0x9F map as Windows does; the five unassigned ones map to the same C1 control value.
std::u16string Cp1252ToUtf16(std::string_view text);

}  // namespace win
