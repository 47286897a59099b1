#pragma once
// Turning numbers and text into RTF. Numbers never depend on the locale; every character outside
// ASCII is written as \uN with a '?' for readers that do not know \u, so no code page is involved.
#include <cstdint>
#include <string>
#include <string_view>

// word followed by the decimal number, e.g. "\fs" 24 -> "\fs24".
void AppendControl(std::string& out, std::string_view word, int64_t value);
void AppendNumber(std::string& out, int64_t value);
// Products of record values can leave the 32 bits RTF readers take.
int32_t ClampToInt32(int64_t value);

// One character (a code point): control characters become a space, the RTF specials are
// escaped, U+00AD becomes an optional hyphen and everything above ASCII a \u escape (surrogate
// pairs above the Basic Multilingual Plane, each half as RTF's signed 16-bit number).
void AppendEscapedCharacter(std::string& out, char32_t c);

// Reads the code point at text[i] and advances i past it; a lone surrogate reads as U+FFFD.
char32_t NextCodePoint(std::u16string_view text, size_t& i);

void AppendEscapedText(std::string& out, std::u16string_view text);
// Narrow text taken as UTF-8 (face names, links); invalid bytes become U+FFFD.
void AppendEscapedUtf8(std::string& out, std::string_view text);

// Upper-case hexadecimal, two digits a byte, no line breaks.
void AppendHex(std::string& out, const uint8_t* bytes, size_t count);
