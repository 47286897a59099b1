#include "MessageBox.h"

#include <wx/dcclient.h>
#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/thread.h>
#include <wx/wx.h>

#include <atomic>
#include <cstdio>
#include <future>

#include "TextEncoding.h"

namespace {

std::atomic<MessageBoxPresenter> g_presenter{nullptr};
std::atomic<bool> g_unattended{false};

long ToWxStyle(long style) {
  long wxStyle = 0;
  switch (style & 0xF) {
    case kMbOkCancel: wxStyle = wxOK | wxCANCEL; break;
    case kMbYesNoCancel: wxStyle = wxYES_NO | wxCANCEL; break;
    case kMbYesNo: wxStyle = wxYES_NO; break;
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
  if (style & kMbDefButton2) wxStyle |= (wxStyle & wxYES_NO) ? wxNO_DEFAULT : wxCANCEL_DEFAULT;
  return wxStyle;
}

int FromWxResult(int result, long style) {
  switch (result) {
    case wxID_YES: return kIdYes;
    case wxID_NO: return kIdNo;
    case wxID_CANCEL: return kIdCancel;
    case wxID_OK: return (style & 0xF) == kMbRetryCancel ? kIdRetry : kIdOk;
    default: return kIdCancel;
  }
}

constexpr char kCaption[] = "Vozivo ZAR Odizu";

// The desktop's own message box is as wide as its text, and the window manager cuts a caption
// wider than the window ("Voziv...dizu" over "Failed."): this box leaves room for its caption.
class CaptionFittingMessageDialog : public wxGenericMessageDialog {
 public:
  using wxGenericMessageDialog::wxGenericMessageDialog;

 protected:
  void AddMessageDialogDetails(wxSizer* sizer) override { sizer->Add(CaptionWidth(), 0); }

 private:
  // The caption in a bold face of the desktop's font, and room for the title bar's buttons.
  int CaptionWidth() const {
    constexpr int kTitleBarButtons = 120;
    wxClientDC dc(const_cast<CaptionFittingMessageDialog*>(this));
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold().Scaled(1.2f));
    return dc.GetTextExtent(GetTitle()).x + kTitleBarButtons;
  }
};

}  // namespace

int ShowMessageBoxOver(wxWindow* parent, std::u16string_view text, long style) {
  CaptionFittingMessageDialog dialog(parent, wxString::FromUTF8(win::Utf16ToUtf8(std::u16string(text))), kCaption,
                                     ToWxStyle(style));
  if ((style & 0xF) == kMbRetryCancel) dialog.SetOKCancelLabels("&Retry", "&Cancel");
  return FromWxResult(dialog.ShowModal(), style);
}

namespace {

int ShowOnThisThread(const std::u16string& text, long style) {
  return ShowMessageBoxOver(wxTheApp->GetTopWindow(), text, style);
}

int HarmlessAnswer(long style) {
  switch (style & 0xF) {
    case kMbYesNo: return kIdNo;
    case kMbOk: return kIdOk;
    default: return kIdCancel;
  }
}

}  // namespace

void SetMessageBoxPresenter(MessageBoxPresenter presenter) { g_presenter = presenter; }
void SetMessageBoxesUnattended(bool unattended) { g_unattended = unattended; }

namespace {

// The box itself, on the thread that may show windows.
int Present(const std::u16string& text, long style) {
  if (MessageBoxPresenter presenter = g_presenter.load()) return presenter(text, style);
  if (wxTheApp == nullptr || g_unattended) {
    std::fprintf(stderr, "%s\n", win::Utf16ToUtf8(text).c_str());
    return HarmlessAnswer(style);
  }
  return ShowOnThisThread(text, style);
}

}  // namespace

int ShowMessageBoxOnUiThread(std::u16string_view view, long style) {
  const std::u16string text(view);
  if (wxTheApp == nullptr || wxThread::IsMain()) return Present(text, style);
  // A worker waits until the user-interface thread has shown the box and it was answered.
  auto answer = std::make_shared<std::promise<int>>();
  std::future<int> result = answer->get_future();
  wxTheApp->CallAfter([answer, text, style] { answer->set_value(Present(text, style)); });
  return result.get();
}
