#pragma once
// What the document core asks of a user interface. The windowing side installs it at start-up;
// without it the core runs unattended: boxes go to stderr with the harmless answer, passwords are
// not asked for, nothing is opened in another program and no display is described.
#include <functional>
#include <string>

struct DisplayFacts {
  unsigned monitors = 0;
  int width = 0, height = 0;                // the primary monitor
  int virtualWidth = 0, virtualHeight = 0;  // all monitors together
  int bitsPerPixel = 0;
};

struct UserInterface {
  // Runs work on the thread that may show windows and returns its answer (directly when called
  // there).
  int (*runOnUiThread)(const std::function<int()>& work) = nullptr;
  // Shows a message box (called on that thread); the result is one of the kId values, or negative
  // when no window can be shown (the box then goes unattended).
  int (*showMessageBox)(const std::u16string& text, long style) = nullptr;
  // Asks for a document's password under the prompt; false when the user cancels.
  bool (*askPassword)(const std::u16string& prompt, std::u16string* password) = nullptr;
  // Opens a file or a file:// address in the program the desktop chooses for it.
  bool (*openWithDesktop)(const std::string& target, bool isWebPage) = nullptr;
  // False when no display can be described.
  bool (*describeDisplays)(DisplayFacts* facts) = nullptr;
};

void SetUserInterface(const UserInterface& ui);
const UserInterface& GetUserInterface();
