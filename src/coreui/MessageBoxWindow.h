#pragma once
// The message box as a window of the toolkit.
#include <string_view>

class wxWindow;

// The box itself over `parent`, on the user-interface thread (no presenter, no redirection).
int ShowMessageBoxOver(wxWindow* parent, std::u16string_view text, long style);
