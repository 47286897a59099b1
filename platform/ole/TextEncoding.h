#pragma once
// The text encodings of property-set strings: code page 1252 and UTF-8.
#include <string>
#include <string_view>

namespace ole {

// Code-page-1252 bytes of text, or false when a character has no place there.
bool EncodeCp1252(std::u16string_view text, std::string* out);
// UTF-8 bytes of text; unpaired surrogates become U+FFFD.
std::string EncodeUtf8(std::u16string_view text);
std::u16string DecodeCp1252(std::string_view bytes);
// Invalid sequences become U+FFFD.
std::u16string DecodeUtf8(std::string_view bytes);

}  // namespace ole
