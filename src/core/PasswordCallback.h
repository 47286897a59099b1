#pragma once
// The password callback a document asks when the file it opens is encrypted.
//
// On entry *password is empty, except for the final call of a failed open, where it is "ERROR" (the
// answer is then ignored). The callback fills *password and returns true to have it tried, or returns
// false to give up.
#include <string>

using PasswordCallbackProc = bool (*)(std::u16string* password, const char16_t* documentPath, void* userData);

// The text of the final call after the last refused password.
inline constexpr char16_t kPasswordFailedMarker[] = u"ERROR";
