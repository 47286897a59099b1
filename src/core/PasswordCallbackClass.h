#pragma once
// Password requests. The document opener asks a PasswordCallbackProc; on the user-interface thread
// that is RequestPasswordOnUiThread, on a worker RequestPasswordFromWorker (or the "old password"
// form), which carries the request to the user-interface thread through the worker's Receiver
// (OnNotify with code 0 and a PasswordCallbackClass) and waits for the answer there.
#include <string>

#include "PasswordCallback.h"
#include "Sender.h"

class PasswordCallbackClass : public Sender {
 public:
  // password is the caller's text: "ERROR" after the last refused try, else empty.
  PasswordCallbackClass(Receiver* receiver, std::u16string* password, const char16_t* documentPath,
                        const char16_t* prompt = nullptr);

  const char16_t* GetPath() const { return path_.c_str(); }
  // Null when no prompt is set (the dialog then names the file).
  const char16_t* GetPrompt() const { return prompt_.empty() ? nullptr : prompt_.c_str(); }
  void SetPassword(const char16_t* text);
  bool IsAnswered() const { return answered_; }

  // User-interface thread only: after the last refused try tells the user that the file could
  // not be opened; otherwise takes the password from the cache or asks for it. True when a
  // password was given.
  bool AskPassword();

 private:
  std::u16string prompt_;
  std::u16string path_;
  std::u16string* password_;
  bool answered_ = false;
};

bool RequestPasswordOnUiThread(std::u16string* password, const char16_t* documentPath, void* receiver);
// userData is the worker's Receiver; without one the request fails at once.
bool RequestPasswordFromWorker(std::u16string* password, const char16_t* documentPath, void* receiver);
// As RequestPasswordFromWorker, asking for the document's old open password (string 71).
bool RequestOldPasswordFromWorker(std::u16string* password, const char16_t* documentPath, void* receiver);
