#pragma once
// The process-wide password cache of the user-interface thread: which password opened which file
// (paths compared exactly, letter case included). A password typed into the dialog is pending
// until a document opened with it confirms it. Never written to disk.
#include <string>

// The password for path: from the cache when it still opens the file, else asked with the
// password dialog (prompt, or when null string 33 naming the file). A cached password that no
// longer opens the file is dropped and the user is asked. "" when the user cancelled.
std::u16string GetDocumentPassword(const char16_t* path, const char16_t* prompt);

// After a document opened on the user-interface thread: the pending password becomes the cached
// one for path when it was typed for that path. The pending pair is emptied in every case.
void CommitDocumentPassword(const char16_t* path);

// For tests: the pending pair, and a cache emptied.
std::u16string GetPendingPasswordPath();
std::u16string GetPendingPassword();
void ClearPasswordCache();
