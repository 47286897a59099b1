#pragma once
// Before a file is written over: true at once when it does not exist; otherwise the user is asked
// whether to replace it, and while it cannot be opened for writing, told why, with Retry and
// Cancel. True when the file may be written.
bool ConfirmOverwrite(const char16_t* path, const char16_t* applicationName);
