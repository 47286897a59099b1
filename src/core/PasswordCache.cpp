/*
 * Hands out document passwords in two stages. GetDocumentPassword returns a remembered password
 * after a trial open, or asks the user and parks the answer as the pending pair;
 * CommitDocumentPassword then moves that pair into the map once a document has opened. Both work
 * on one function-local static without a lock, so they belong on a single thread.
 */
#include "PasswordCache.h"

#include <map>

#include "Log.h"
#include "Messages.h"
#include "PathBuffer.h"
#include "PDFDocument.h"
#include "UserInterface.h"

namespace {

constexpr unsigned kPasswordProtected = 33;  // "File "%1" is password protected."

struct PasswordCache {
  std::map<std::u16string, std::u16string> passwords;
  std::u16string pendingPath;
  std::u16string pendingPassword;
};

PasswordCache& Cache() {
  static PasswordCache cache;
  return cache;
}

// Whether the password still opens the file (it may have been replaced since): a trial open that
// offers the password once.
bool StillOpens(const std::u16string& path, const std::u16string& password) {
  // given lets the callback answer once. A second question, or the final call after a refusal,
  // gets false, which gives up the trial open instead of offering the same password again.
  struct Offer {
    std::u16string password;
    bool given = false;
  } offer{password};
  PDFDocument trial;
  trial.SetPasswordCallback(
      [](std::u16string* text, const char16_t*, void* data) {
        auto* o = static_cast<Offer*>(data);
        if (o->given) return false;
        o->given = true;
        *text = o->password;
        return true;
      },
      &offer);
  return trial.Open(path.c_str(), nullptr);
}

}  // namespace

std::u16string GetDocumentPassword(const char16_t* pathText, const char16_t* prompt) {
  const std::u16string path = pathText ? pathText : u"";
  PasswordCache& cache = Cache();
  if (auto found = cache.passwords.find(path); found != cache.passwords.end()) {
    if (StillOpens(path, found->second)) return found->second;
    LogLine("The remembered password no longer opens %s", utf16to8(path).c_str());
    // The stale entry has to go here: CommitDocumentPassword uses emplace, which would keep it and
    // drop the newly typed password.
    cache.passwords.erase(found);
  }
  const UserInterface& ui = GetUserInterface();
  const std::u16string text =
      prompt ? std::u16string(prompt) : LoadMessage(kPasswordProtected, std::u16string(PathBuffer(path).FileName()));
  std::u16string password;
  // A cancelled dialog returns before the pending pair is touched.
  if (ui.askPassword == nullptr || !ui.askPassword(text, &password)) return {};
  cache.pendingPath = path;
  cache.pendingPassword = password;
  return password;
}

void CommitDocumentPassword(const char16_t* pathText) {
  PasswordCache& cache = Cache();
  if (pathText && !cache.pendingPath.empty() && cache.pendingPath == pathText)
    cache.passwords.emplace(cache.pendingPath, cache.pendingPassword);  // an existing entry stays
  cache.pendingPath.clear();
  cache.pendingPassword.clear();
}

std::u16string GetPendingPasswordPath() { return Cache().pendingPath; }
std::u16string GetPendingPassword() { return Cache().pendingPassword; }
void ClearPasswordCache() { Cache() = PasswordCache{}; }
