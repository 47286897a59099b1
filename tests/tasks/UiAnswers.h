#pragma once
// The user, as the tests play it: answers password dialogs and message boxes on the
// user-interface thread and notes what it was shown.
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/wx.h>

#include <deque>
#include <string>
#include <vector>

#include "DialogPassword.h"
#include "MessageBox.h"
#include "Messages.h"

class UiAnswers : public wxTimer {
 public:
  // Each password dialog gets the next answer; nullptr stands for Cancel.
  explicit UiAnswers(std::deque<const char*> passwords) : passwords_(std::move(passwords)) {
    Instance() = this;
    SetMessageBoxPresenter([](const std::u16string& text, long) {
      Instance()->boxes.push_back(utf16to8(text));
      return static_cast<int>(kIdOk);
    });
    Start(5);
  }
  ~UiAnswers() override {
    Stop();
    SetMessageBoxPresenter(nullptr);
    Instance() = nullptr;
  }

  void Notify() override {
    for (wxWindow* window : wxTopLevelWindows) {
      auto* dialog = dynamic_cast<CDialogPassword*>(window);
      if (!dialog || !dialog->IsModal()) continue;
      prompts.push_back(utf16to8(dialog->m_prompt));
      const char* answer = passwords_.empty() ? nullptr : passwords_.front();
      if (!passwords_.empty()) passwords_.pop_front();
      if (!answer) {
        dialog->EndModal(wxID_CANCEL);
        return;
      }
      static_cast<wxTextCtrl*>(dialog->FindWindow(CDialogPassword::IDC_PASSWORD))->SetValue(wxString::FromUTF8(answer));
      wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
      dialog->GetEventHandler()->ProcessEvent(ok);
      return;
    }
  }

  std::vector<std::string> prompts;  // one per password dialog shown
  std::vector<std::string> boxes;    // message box texts

 private:
  static UiAnswers*& Instance() {
    static UiAnswers* instance = nullptr;
    return instance;
  }
  std::deque<const char*> passwords_;
};
