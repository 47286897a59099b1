#pragma once
// A debug log of the text merge: UTF-16 text appended to "TextMerge.txt" in the temporary folder
// ($TMPDIR, else /tmp), the byte-order mark FF FE first when the file is empty.
#include <string>

// False when the file cannot be opened or written (nothing else happens).
bool AppendTextMergeLog(const std::u16string& text);
