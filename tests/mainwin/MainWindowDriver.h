#pragma once
// The main window driven as a user drives it. The window runs modally on the user-interface
// thread, as in the program; the script of a test runs on a thread of its own and reaches the
// window only through the toolkit's queue: Call runs a function there and waits for its result,
// Post only queues it (for clicks that open a modal window, which would keep Call waiting).
// Waiting is always for a condition, with a generous time limit; never for a fixed time.
//
// The desktop's choosers and message boxes are answered from queues the script fills; password
// dialogs are answered on the user-interface thread by a timer with the password of the test.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/evtloop.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "DialogPassword.h"
#include "MessageBox.h"
#include "Messages.h"
#include "OrvanePdfConverterDlg.h"
#include "PdfToolsUiHooks.h"
#include "SuccessDlg.h"

namespace mainwin {

using namespace std::chrono_literals;
// The machine may be heavily loaded: limits are for a hang, not for speed.
constexpr auto kTimeout = 180s;

struct ScriptFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// What the user answers, shared by the script thread and the user-interface thread.
struct Answers {
  std::mutex lock;
  std::deque<std::vector<std::u16string>> open;         // file choosers; empty: cancelled
  std::deque<std::optional<std::u16string>> save;       // Save As; nullopt: cancelled
  std::deque<std::optional<std::u16string>> folder;     // folder chooser
  std::vector<std::u16string> messages;                 // every box, in order
  std::deque<int> boxAnswers;                           // answers of the core's boxes; empty: Yes/OK
  std::optional<std::u16string> password;               // what password dialogs get; nullopt: Cancel
  bool answerPasswords = true;                          // false: password dialogs are left open
  int passwordPrompts = 0;

  static Answers*& Current() {
    static Answers* current = nullptr;
    return current;
  }
};

inline int PresentBox(const std::u16string& text, long style) {
  Answers* a = Answers::Current();
  std::lock_guard guard(a->lock);
  a->messages.push_back(text);
  if (!a->boxAnswers.empty()) {
    const int answer = a->boxAnswers.front();
    a->boxAnswers.pop_front();
    return answer;
  }
  return (style & 0xF) == kMbYesNo ? kIdYes : kIdOk;
}

// Answers password dialogs on the user-interface thread.
class PasswordAnswerer : public wxTimer {
 public:
  explicit PasswordAnswerer(Answers& answers) : answers_(answers) { Start(20); }
  ~PasswordAnswerer() override { Stop(); }
  void Notify() override {
    for (wxWindow* window : wxTopLevelWindows) {
      auto* dialog = dynamic_cast<CDialogPassword*>(window);
      if (!dialog || !dialog->IsModal()) continue;
      std::optional<std::u16string> password;
      {
        std::lock_guard guard(answers_.lock);
        if (!answers_.answerPasswords) return;
        ++answers_.passwordPrompts;
        password = answers_.password;
      }
      if (!password) {
        dialog->EndModal(wxID_CANCEL);
        return;
      }
      static_cast<wxTextCtrl*>(dialog->FindWindow(CDialogPassword::IDC_PASSWORD))->SetValue(ToWx(*password));
      wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
      dialog->GetEventHandler()->ProcessEvent(ok);
      return;
    }
  }

 private:
  Answers& answers_;
};

// ---- user-interface thread helpers ----

// A modal loop told to end keeps running until it returns to its own dispatch, and meanwhile may
// still run queued calls. A call run there that ends another modal window cannot stop that
// window's loop (only the active loop can be told to exit), and the window stays open for ever.
// So queued calls wait, on a short timer, until the loop that runs them is not ending.
struct LoopState : wxEventLoopBase {
  static bool Ending(wxEventLoopBase* loop) { return loop != nullptr && loop->*(&LoopState::m_shouldExit); }
};

inline void RunWhenLoopSettled(std::function<void()> fn) {
  if (!LoopState::Ending(wxEventLoopBase::GetActive())) {
    fn();
    return;
  }
  auto* retry = new wxTimer();
  retry->Bind(wxEVT_TIMER, [retry, fn = std::move(fn)](wxTimerEvent&) mutable {
    wxTheApp->CallAfter([retry] { delete retry; });
    RunWhenLoopSettled(std::move(fn));
  });
  retry->StartOnce(5);
}

template <typename T>
T* FindModal() {
  for (wxWindow* window : wxTopLevelWindows) {
    auto* dialog = dynamic_cast<T*>(window);
    if (dialog && dialog->IsModal()) return dialog;
  }
  return nullptr;
}

inline wxWindow* Control(wxWindow* parent, int id) {
  wxWindow* control = parent->FindWindow(id);
  if (!control || control == parent) throw ScriptFailure("no control " + std::to_string(id));
  return control;
}

// A click as the control reports it: buttons send their command, radio buttons and check boxes
// change and notify.
inline void Click(wxWindow* parent, int id) {
  wxWindow* control = Control(parent, id);
  if (auto* radio = dynamic_cast<wxRadioButton*>(control)) {
    radio->SetValue(true);
    wxCommandEvent event(wxEVT_RADIOBUTTON, id);
    event.SetEventObject(radio);
    event.SetInt(1);
    radio->ProcessWindowEvent(event);
  } else if (auto* box = dynamic_cast<wxCheckBox*>(control)) {
    box->SetValue(!box->GetValue());
    wxCommandEvent event(wxEVT_CHECKBOX, id);
    event.SetEventObject(box);
    event.SetInt(box->GetValue() ? 1 : 0);
    box->ProcessWindowEvent(event);
  } else {
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(control);
    control->ProcessWindowEvent(event);
  }
}

inline void SetCheck(wxWindow* parent, int id, bool on) {
  auto* box = dynamic_cast<wxCheckBox*>(Control(parent, id));
  if (!box) throw ScriptFailure("no check box " + std::to_string(id));
  if (box->GetValue() != on) Click(parent, id);
}

inline void Type(wxWindow* parent, int id, const std::u16string& text) {
  auto* edit = dynamic_cast<wxTextCtrl*>(Control(parent, id));
  if (!edit) throw ScriptFailure("no edit " + std::to_string(id));
  edit->SetValue(ToWx(text));  // sends the change event, as typing does
}

inline void Choose(wxWindow* parent, int id, int row) {
  auto* choice = dynamic_cast<wxChoice*>(Control(parent, id));
  if (!choice) throw ScriptFailure("no combo box " + std::to_string(id));
  choice->SetSelection(row);
  wxCommandEvent event(wxEVT_CHOICE, id);
  event.SetEventObject(choice);
  event.SetInt(row);
  choice->ProcessWindowEvent(event);
}

// ---- the script's side ----

class Script {
 public:
  Script(COrvanePdfConverterDlg& main, Answers& answers) : main_(main), answers_(answers) {}

  COrvanePdfConverterDlg& Main() { return main_; }
  Answers& Users() { return answers_; }

  template <typename F>
  auto Call(F fn) -> decltype(fn()) {
    using Result = decltype(fn());
    auto task = std::make_shared<std::packaged_task<Result()>>(std::move(fn));
    std::future<Result> future = task->get_future();
    wxTheApp->CallAfter([task] { RunWhenLoopSettled([task] { (*task)(); }); });
    if (future.wait_for(kTimeout) != std::future_status::ready)
      throw ScriptFailure("the user-interface thread did not answer");
    return future.get();
  }
  void Post(std::function<void()> fn) {
    wxTheApp->CallAfter([fn = std::move(fn)] {
      RunWhenLoopSettled([fn] {
        try {
          fn();
        } catch (const std::exception& e) {
          ADD_FAILURE() << e.what();
        }
      });
    });
  }

  // Polls the condition on the user-interface thread until it holds.
  void WaitFor(const std::string& what, std::function<bool()> condition) {
    const auto deadline = std::chrono::steady_clock::now() + kTimeout;
    while (!Call(condition)) {
      if (std::chrono::steady_clock::now() > deadline) throw ScriptFailure("timed out waiting for " + what);
      std::this_thread::sleep_for(20ms);
    }
  }
  template <typename T>
  T* WaitForModal(const std::string& what) {
    T* found = nullptr;
    WaitFor(what, [&found] { return (found = FindModal<T>()) != nullptr; });
    return found;
  }

  // A dialog's loop goes on until its callback returns, and a command posted meanwhile runs inside
  // it: the main window's commands wait until its own loop is the one running, as a user's would.
  void NoteMainLoop(wxEventLoopBase* loop) { mainLoop_ = loop; }
  void WaitForMainWindow() {
    WaitFor("the main window's own loop", [this] { return wxEventLoopBase::GetActive() == mainLoop_; });
  }
  void PostToMain(std::function<void()> fn) {
    WaitForMainWindow();
    Post(std::move(fn));
  }
  // A main-window command, as its button sends it.
  void ClickMain(int command) {
    PostToMain([this, command] { Click(&main_, command); });
  }
  // Opens a tool dialog from the main window.
  template <typename T>
  T* OpenTool(int command) {
    ClickMain(command);
    return WaitForModal<T>("the tool dialog of command " + std::to_string(command));
  }

  void AnswerOpen(std::vector<std::u16string> paths) { Locked([&] { answers_.open.push_back(std::move(paths)); }); }
  void AnswerSave(std::u16string path) { Locked([&] { answers_.save.push_back(std::move(path)); }); }
  void AnswerFolder(std::u16string path) { Locked([&] { answers_.folder.push_back(std::move(path)); }); }
  void AnswerBox(int answer) { Locked([&] { answers_.boxAnswers.push_back(answer); }); }
  void SetPassword(std::optional<std::u16string> password) { Locked([&] { answers_.password = std::move(password); }); }
  void AnswerPasswords(bool on) { Locked([&] { answers_.answerPasswords = on; }); }
  int PasswordPrompts() { return Locked([&] { return answers_.passwordPrompts; }); }
  std::vector<std::u16string> Messages() { return Locked([&] { return answers_.messages; }); }

  // Presses OK in a tool dialog and waits for the run's success dialog; returns the files it
  // lists and closes it. A "Failed." box instead ends the script with the boxes shown.
  std::vector<std::string> RunAndWaitForSuccess(wxDialog* tool) {
    const size_t boxesBefore = Messages().size();
    Post([tool] { Click(tool, wxID_OK); });
    std::vector<std::string> files;
    bool failed = false;
    WaitFor("the success dialog", [&] {
      if (auto* success = FindModal<CSuccessDlg>()) {
        for (const wxString& path : success->GetPaths()) files.push_back(path.utf8_string());
        success->EndModal(wxID_OK);
        return true;
      }
      std::lock_guard guard(answers_.lock);
      failed = answers_.messages.size() > boxesBefore;
      return failed;
    });
    if (failed) {
      std::string shown;
      for (const std::u16string& text : Messages()) shown += "\n  " + utf16to8(text);
      throw ScriptFailure("a box instead of the success dialog:" + shown);
    }
    WaitIdle();
    return files;
  }
  // Presses OK in a tool dialog and waits for the run to end with a box; returns every box shown.
  std::vector<std::u16string> RunAndWaitForBox(wxDialog* tool) {
    const size_t boxesBefore = Messages().size();
    Post([tool] { Click(tool, wxID_OK); });
    WaitFor("a box", [&] { return Locked([&] { return answers_.messages.size() > boxesBefore; }); });
    WaitIdle();
    return Messages();
  }
  // Waits until no run goes.
  void WaitIdle() {
    WaitFor("the end of the run", [this] { return !main_.IsTaskRunning() && !FindModal<CSuccessDlg>(); });
  }

 private:
  template <typename F>
  auto Locked(F fn) -> decltype(fn()) {
    std::lock_guard guard(answers_.lock);
    return fn();
  }

  COrvanePdfConverterDlg& main_;
  Answers& answers_;
  wxEventLoopBase* mainLoop_ = nullptr;
};

// Shows the main window modally with the script running beside it; when the script ends (or
// fails) every window is closed, the way a user would close them.
inline void RunMainWindow(const std::function<void(Script&)>& body) {
  Answers answers;
  Answers::Current() = &answers;
  SetMessageBoxPresenter(&PresentBox);
  PdfToolsUiHooks& hooks = GetPdfToolsUiHooks();
  hooks.messageBox = [](wxWindow*, const std::u16string& text) { PresentBox(text, kMbOk); };
  hooks.selectFilesToOpen = [&answers](wxWindow*, bool, const std::u16string&, std::vector<std::u16string>& paths) {
    std::lock_guard guard(answers.lock);
    if (answers.open.empty()) return false;
    paths = answers.open.front();
    answers.open.pop_front();
    return !paths.empty();
  };
  hooks.selectFileToSave = [&answers](wxWindow*, const std::u16string&) -> std::optional<std::u16string> {
    std::lock_guard guard(answers.lock);
    if (answers.save.empty()) return std::nullopt;
    auto answer = answers.save.front();
    answers.save.pop_front();
    return answer;
  };
  hooks.browseForFolder = [&answers](wxWindow*, std::u16string& folder, const std::u16string&) {
    std::lock_guard guard(answers.lock);
    if (answers.folder.empty() || !answers.folder.front()) return false;
    folder = *answers.folder.front();
    answers.folder.pop_front();
    return true;
  };
  PasswordAnswerer passwords(answers);

  {
    COrvanePdfConverterDlg main(nullptr);
    main.LoadSaveSettings(false);
    Script script(main, answers);
    std::atomic<bool> scriptDone{false};
    wxEventLoopBase* mainLoop = nullptr;  // the main window's modal loop, seen from the script
    std::thread user([&] {
      try {
        script.WaitFor("the main window", [&] {
          if (!main.IsModal() || !main.IsShownOnScreen()) return false;
          mainLoop = wxEventLoopBase::GetActive();
          script.NoteMainLoop(mainLoop);
          return true;
        });
        body(script);
      } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
      }
      // Close what is open, innermost first, then the main window (a run still going is waited for).
      try {
        script.AnswerBox(kIdYes);
        script.WaitFor("every window to close", [&] {
          for (wxWindow* window : wxTopLevelWindows) {
            auto* dialog = dynamic_cast<wxDialog*>(window);
            if (dialog && dialog != &main && dialog->IsModal()) {
              dialog->EndModal(wxID_CANCEL);
              return false;
            }
          }
          // Ending the window from inside a nested loop (a closing dialog's) would leave its own
          // loop running with nobody to end it: close it only from its own loop.
          if (main.IsModal() && !main.IsQuitting() && wxEventLoopBase::GetActive() == mainLoop) main.OnCancel();
          return !main.IsModal();
        });
      } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
      }
      scriptDone = true;
    });
    main.ShowModal();
    // The script may still be asking the user-interface thread: keep answering until it is done.
    wxGUIEventLoop loop;
    wxTimer doneCheck;
    doneCheck.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
      if (scriptDone) loop.Exit();
    });
    doneCheck.Start(10);
    loop.Run();
    user.join();
  }
  ResetPdfToolsUiHooks();
  SetMessageBoxPresenter(nullptr);
  Answers::Current() = nullptr;
}

}  // namespace mainwin
