/*
 * Implements the core's user-interface callbacks with wxWidgets and installs them as a table of
 * function pointers. Message boxes translate the core's style bits into toolkit flags, run a
 * generic dialog and translate the result back. Work from other threads is queued to the main
 * thread while the caller waits. The callbacks that show windows or describe displays first check
 * that an application object exists and report failure without one.
 */
#include "ToolkitUserInterface.h"

#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/gdicmn.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/thread.h>
#include <wx/utils.h>
#include <wx/wx.h>
// After the toolkit's own message box, which it builds on.
#include <wx/generic/msgdlgg.h>

#include <future>
#include <memory>

#include "AppVersion.h"
#include "DialogPassword.h"
#include "MessageBox.h"
#include "MessageBoxWindow.h"
#include "TextEncoding.h"
#include "UserInterface.h"

namespace {

wxString ToWxString(const std::u16string& text) { return wxString::FromUTF8(win::Utf16ToUtf8(text)); }

// The lowest four bits of the style choose the buttons and the next four the icon. An unlisted
// button value gives a plain OK box, an unlisted icon value no icon.
long ToWxStyle(long style) {
  long wxStyle = 0;
  switch (style & 0xF) {
    case kMbOkCancel: wxStyle = wxOK | wxCANCEL; break;
    case kMbYesNoCancel: wxStyle = wxYES_NO | wxCANCEL; break;
    case kMbYesNo: wxStyle = wxYES_NO; break;
    // Retry borrows the OK button: ShowMessageBoxOver relabels it and FromWxResult turns its
    // result back into kIdRetry. The three places must change together.
    case kMbRetryCancel: wxStyle = wxOK | wxCANCEL; break;
    default: wxStyle = wxOK; break;
  }
  switch (style & 0xF0) {
    case kMbIconStop: wxStyle |= wxICON_ERROR; break;
    case kMbIconQuestion: wxStyle |= wxICON_QUESTION; break;
    case kMbIconExclamation: wxStyle |= wxICON_WARNING; break;
    case kMbIconInformation: wxStyle |= wxICON_INFORMATION; break;
    default: break;
  }
  // The second button is No when the box has Yes and No, even if Cancel is there too; otherwise it
  // is Cancel.
  if (style & kMbDefButton2) wxStyle |= (wxStyle & wxYES_NO) ? wxNO_DEFAULT : wxCANCEL_DEFAULT;
  return wxStyle;
}

// The original style is needed because wxID_OK alone does not tell OK from Retry. An unexpected
// result counts as Cancel.
int FromWxResult(int result, long style) {
  switch (result) {
    case wxID_YES: return kIdYes;
    case wxID_NO: return kIdNo;
    case wxID_CANCEL: return kIdCancel;
    case wxID_OK: return (style & 0xF) == kMbRetryCancel ? kIdRetry : kIdOk;
    default: return kIdCancel;
  }
}

// The desktop's own message box is as wide as its text, and the window manager cuts a caption
// wider than the window ("Voziv...dizu" over "Failed."): this box leaves room for its caption.
class CaptionFittingMessageDialog : public wxGenericMessageDialog {
 public:
  using wxGenericMessageDialog::wxGenericMessageDialog;

 protected:
  // Adds an empty spacer of zero height; its width alone forces the sizer, and so the box, to be
  // at least that wide.
  void AddMessageDialogDetails(wxSizer* sizer) override { sizer->Add(CaptionWidth(), 0); }

 private:
  // The caption in a bold face of the desktop's font, and room for the title bar's buttons.
  int CaptionWidth() const {
    constexpr int kTitleBarButtons = 120;
    // The device context wants a non-const window, though it only measures text here.
    wxClientDC dc(const_cast<CaptionFittingMessageDialog*>(this));
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold().Scaled(1.2f));
    return dc.GetTextExtent(GetTitle()).x + kTitleBarButtons;
  }
};

int RunOnUiThread(const std::function<int()>& work) {
  // On the main thread the work must run directly: queued, it would wait for an event loop that
  // this very call is blocking.
  if (wxTheApp == nullptr || wxThread::IsMain()) return work();
  // A worker waits until the user-interface thread has done the work.
  auto answer = std::make_shared<std::promise<int>>();
  // The lambda may refer to work by reference because this function does not return before the
  // answer is there. The promise is shared instead, since the worker can wake and leave while
  // set_value is still finishing on the other thread.
  std::future<int> result = answer->get_future();
  wxTheApp->CallAfter([answer, &work] { answer->set_value(work()); });
  return result.get();
}

int ShowMessageBox(const std::u16string& text, long style) {
  if (wxTheApp == nullptr) return -1;
  return ShowMessageBoxOver(wxTheApp->GetTopWindow(), text, style);
}

bool AskPassword(const std::u16string& prompt, std::u16string* password) {
  if (wxTheApp == nullptr) return false;
  CDialogPassword dialog(nullptr);
  dialog.m_prompt = prompt;
  // The caller's string is written only after OK, so a cancelled dialog leaves it as it was.
  if (dialog.ShowModal() != wxID_OK) return false;
  *password = dialog.m_password;
  return true;
}

bool OpenWithDesktop(const std::string& target, bool isWebPage) {
  const wxString text = wxString::FromUTF8(target);
  return isWebPage ? wxLaunchDefaultBrowser(text) : wxLaunchDefaultApplication(text);
}

// Displays can only be asked for once the toolkit is up.
bool DescribeDisplays(DisplayFacts* facts) {
  const unsigned count = wxTheApp != nullptr ? wxDisplay::GetCount() : 0;
  if (count == 0) return false;
  const wxRect primary = wxDisplay(0u).GetGeometry();
  // Grows to the smallest rectangle around all displays: two of 1920x1080 side by side give
  // 3840x1080. Display 0 is taken as the primary one, which is why the loop starts at 1.
  wxRect all = primary;
  for (unsigned i = 1; i < count; ++i) all.Union(wxDisplay(i).GetGeometry());
  facts->monitors = count;
  facts->width = primary.width;
  facts->height = primary.height;
  facts->virtualWidth = all.width;
  facts->virtualHeight = all.height;
  facts->bitsPerPixel = wxDisplayDepth();
  return true;
}

}  // namespace

int ShowMessageBoxOver(wxWindow* parent, std::u16string_view text, long style) {
  CaptionFittingMessageDialog dialog(parent, ToWxString(std::u16string(text)), kProductName, ToWxStyle(style));
  if ((style & 0xF) == kMbRetryCancel) dialog.SetOKCancelLabels("&Retry", "&Cancel");
  return FromWxResult(dialog.ShowModal(), style);
}

// SetUserInterface copies the struct, so a local one is enough.
void InstallToolkitUserInterface() {
  UserInterface ui;
  ui.runOnUiThread = &RunOnUiThread;
  ui.showMessageBox = &ShowMessageBox;
  ui.askPassword = &AskPassword;
  ui.openWithDesktop = &OpenWithDesktop;
  ui.describeDisplays = &DescribeDisplays;
  SetUserInterface(ui);
}
