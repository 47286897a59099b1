/*
 * Answers a document's password question, either directly on the user-interface thread or from a
 * worker through its receiver. Both routes wrap the caller's string in a PasswordCallbackClass and
 * report IsAnswered, which becomes true only through SetPassword.
 */
#include "PasswordCallbackClass.h"

#include "MessageBox.h"
#include "Messages.h"
#include "PathBuffer.h"
#include "PasswordCache.h"

namespace {
constexpr unsigned kCouldNotOpen = 18;     // "Could not open file %1"
constexpr unsigned kOldPasswordPrompt = 71;  // "%1 already has a password set. ..."

bool SendToUiThread(std::u16string* password, const char16_t* path, void* receiver, const char16_t* prompt) {
  if (!receiver) return false;
  PasswordCallbackClass request(static_cast<Receiver*>(receiver), password, path, prompt);
  // The request lives on this stack frame and IsAnswered is read straight after, so the answer has
  // to be in before Notify returns.
  request.Notify(0);
  return request.IsAnswered();
}
}  // namespace

PasswordCallbackClass::PasswordCallbackClass(Receiver* receiver, std::u16string* password,
                                             const char16_t* documentPath, const char16_t* prompt)
    : Sender(receiver), prompt_(prompt ? prompt : u""), path_(documentPath ? documentPath : u""), password_(password) {}

void PasswordCallbackClass::SetPassword(const char16_t* text) {
  if (password_) *password_ = text ? text : u"";
  answered_ = true;
}

bool PasswordCallbackClass::AskPassword() {
  // The marker is tested before the cache is consulted: this call only reports the failure and
  // leaves the request unanswered.
  if (password_ && *password_ == kPasswordFailedMarker) {
    ShowMessageBoxOnUiThread(LoadMessage(kCouldNotOpen, std::u16string(PathBuffer(path_).FileName())), kMbOk);
    return false;
  }
  const std::u16string password = GetDocumentPassword(GetPath(), GetPrompt());
  if (password.empty()) return false;
  SetPassword(password.c_str());
  return true;
}

bool RequestPasswordOnUiThread(std::u16string* password, const char16_t* documentPath, void* receiver) {
  PasswordCallbackClass request(static_cast<Receiver*>(receiver), password, documentPath);
  request.AskPassword();
  return request.IsAnswered();
}

bool RequestPasswordFromWorker(std::u16string* password, const char16_t* documentPath, void* receiver) {
  return SendToUiThread(password, documentPath, receiver, nullptr);
}

bool RequestOldPasswordFromWorker(std::u16string* password, const char16_t* documentPath, void* receiver) {
  // A non-empty prompt reaches GetDocumentPassword through GetPrompt and takes the place of its
  // default text, message 33.
  const std::u16string prompt = LoadMessage(kOldPasswordPrompt, documentPath ? documentPath : u"");
  return SendToUiThread(password, documentPath, receiver, prompt.c_str());
}
