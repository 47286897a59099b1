#pragma once
// The user-interface thread's password prompt and cache, as the preview reaches them.
#include <wx/string.h>

#include <string>

bool PreviewRequestPassword(std::u16string* password, const char16_t* documentPath, void* userData);
void PreviewCommitPassword(const wxString& path);
