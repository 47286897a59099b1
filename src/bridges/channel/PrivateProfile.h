#pragma once
// Settings files in the INI layout other programs share with us: "[section]" lines and
// "key=value" lines below them. Section and key names compare without regard to ASCII case;
// values are taken as stored, blanks around them trimmed. The file is UTF-8.
#include <string>
#include <string_view>

// The value, or fallback when the file, the section or the key is missing.
std::u16string GetPrivateProfileText(const std::string& file, std::u16string_view section, std::u16string_view key,
                                     std::u16string_view fallback = u"");
// The same from the file's contents, read by the caller.
std::u16string PrivateProfileTextIn(std::string_view contents, std::u16string_view section, std::u16string_view key,
                                    std::u16string_view fallback = u"");
// The value's leading decimal number (0 when it has none), or fallback when the key is missing.
int GetPrivateProfileNumber(const std::string& file, std::u16string_view section, std::u16string_view key,
                            int fallback);
// Sets the key in place, adding the section and the key where missing, and replaces the file
// whole (the old one stays until the new one is complete). False for a line break in any of the
// names or the value (it would add keys of its own) and when the file cannot be written.
bool WritePrivateProfileText(const std::string& file, std::u16string_view section, std::u16string_view key,
                             std::u16string_view value);
