#pragma once
// User-visible messages come from the string table, formatted with FormatMessage-style inserts:
// %1 (a text), %2!d! (a number), %% (a per-cent sign). A missing id gives "???".
// Formatting that gives no text throws std::bad_alloc, as the message functions always have.
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

using MessageInsert = std::variant<std::u16string, int64_t>;

std::u16string LoadResourceString(unsigned id);
std::u16string FormatMessageInserts(std::u16string_view format, const std::vector<MessageInsert>& inserts);

namespace messages_detail {
inline MessageInsert ToInsert(std::u16string_view s) { return std::u16string(s); }
inline MessageInsert ToInsert(const char16_t* s) { return std::u16string(s ? s : u""); }
template <typename Int>
  requires std::is_integral_v<Int>
MessageInsert ToInsert(Int v) { return static_cast<int64_t>(v); }
}  // namespace messages_detail

template <typename... Args>
std::u16string LoadMessage(unsigned id, const Args&... args) {
  return FormatMessageInserts(LoadResourceString(id), {messages_detail::ToInsert(args)...});
}

template <typename... Args>
std::u16string FormatMessageString(std::u16string_view format, const Args&... args) {
  return FormatMessageInserts(format, {messages_detail::ToInsert(args)...});
}

// The three named converters; a null input is reported to the conversion-error handler and gives "".
std::string utf16to8(const char16_t* text);
std::string utf16to8(std::u16string_view text);
std::u16string utf8to16(const char* text);
std::u16string utf8to16(std::string_view text);
std::u16string cp1252to16(const char* text);
using ConversionErrorHandler = void (*)(const char16_t* text);
void SetConversionErrorHandler(ConversionErrorHandler handler);

// The system's text for an error code (errno); "" when it has none.
std::u16string GetSystemErrorText(int code);

// Shows an exception's text in a message box (nothing when the text is empty).
void ShowStdException(const std::exception& e);

// Whether a file can be opened for reading: a failure asks "Could not open file ... for reading."
// with the system's reason and Retry/Cancel; a missing file shows the reason. False when not.
bool CheckFileReadable(const char16_t* path);
// The same for appending, asked once with OK only.
bool CheckFileWritable(const char16_t* path);

// Backslashes become '/', and the text ends with exactly one '/' added when it had none.
std::u16string ToForwardSlashes(std::u16string_view path);
