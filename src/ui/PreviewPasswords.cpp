#include "PreviewPasswords.h"

// Until the password cache and dialog are in the tree, the preview opens only unprotected documents.
bool PreviewRequestPassword(std::u16string*, const char16_t*, void*) { return false; }
void PreviewCommitPassword(const wxString&) {}
