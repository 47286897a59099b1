#include "MessageBox.h"

#include <atomic>
#include <cstdio>

#include "TextEncoding.h"
#include "UserInterface.h"

namespace {

std::atomic<MessageBoxPresenter> g_presenter{nullptr};
std::atomic<bool> g_unattended{false};

int HarmlessAnswer(long style) {
  switch (style & 0xF) {
    case kMbYesNo: return kIdNo;
    case kMbOk: return kIdOk;
    default: return kIdCancel;
  }
}

// The box itself, on the thread that may show windows.
int Present(const std::u16string& text, long style) {
  if (MessageBoxPresenter presenter = g_presenter.load()) return presenter(text, style);
  const UserInterface& ui = GetUserInterface();
  if (ui.showMessageBox != nullptr && !g_unattended) {
    const int answer = ui.showMessageBox(text, style);
    if (answer >= 0) return answer;
  }
  std::fprintf(stderr, "%s\n", win::Utf16ToUtf8(text).c_str());
  return HarmlessAnswer(style);
}

}  // namespace

void SetMessageBoxPresenter(MessageBoxPresenter presenter) { g_presenter = presenter; }
void SetMessageBoxesUnattended(bool unattended) { g_unattended = unattended; }

int ShowMessageBoxOnUiThread(std::u16string_view view, long style) {
  const std::u16string text(view);
  const UserInterface& ui = GetUserInterface();
  if (ui.runOnUiThread == nullptr) return Present(text, style);
  return ui.runOnUiThread([&text, style] { return Present(text, style); });
}
