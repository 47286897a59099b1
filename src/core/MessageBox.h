#pragma once
// Message boxes that any thread may ask for: a worker's box is shown by the user-interface thread
// while the worker waits for the answer.
#include <string>
#include <string_view>

// Styles and results with the values the message texts were written for.
enum : long {
  kMbOk = 0x0, kMbOkCancel = 0x1, kMbYesNoCancel = 0x3, kMbYesNo = 0x4, kMbRetryCancel = 0x5,
  kMbIconStop = 0x10, kMbIconQuestion = 0x20, kMbIconExclamation = 0x30, kMbIconInformation = 0x40,
  kMbDefButton2 = 0x100,
};
enum : int { kIdOk = 1, kIdCancel = 2, kIdRetry = 4, kIdYes = 6, kIdNo = 7 };

// Shows the box (caption "Vozivo ZAR Odizu") on the user-interface thread and returns its result.
// Without a toolkit the text goes to stderr and the answer is the harmless one (OK, No, Cancel).
int ShowMessageBoxOnUiThread(std::u16string_view text, long style);

class wxWindow;
// The box itself over `parent`, on the user-interface thread (no presenter, no redirection).
int ShowMessageBoxOver(wxWindow* parent, std::u16string_view text, long style);

// Tests answer boxes with a function of their own (called where the box would be shown); null
// restores the real boxes.
using MessageBoxPresenter = int (*)(const std::u16string& text, long style);
void SetMessageBoxPresenter(MessageBoxPresenter presenter);

// Unattended runs (tests of the whole program) print boxes to stderr and take the harmless answer.
void SetMessageBoxesUnattended(bool unattended);
