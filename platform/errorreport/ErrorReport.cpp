// ErrorReport APPLICATION-NAME FILE...: started by the crash reporter with the report, the log and
// other files. It shows them and sends nothing: the user decides what to do with the files.
#include <wx/wx.h>

#include <fstream>
#include <string>
#include <vector>

#include "TextEncoding.h"

namespace {

constexpr std::streamsize kMaxShown = 4 * 1024 * 1024;  // a huge log is shown cut

// Reports and logs are UTF-16LE with a byte-order mark; other files are taken as UTF-8.
wxString ReadTextFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "(This file does not exist or cannot be read.)";
  std::string bytes(static_cast<size_t>(kMaxShown), '\0');
  in.read(bytes.data(), kMaxShown);
  bytes.resize(static_cast<size_t>(in.gcount()));
  std::string utf8;
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
    std::u16string text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
      text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    utf8 = win::Utf16ToUtf8(text);
  } else {
    utf8 = win::Utf16ToUtf8(win::Utf8ToUtf16(bytes));  // invalid sequences become U+FFFD
  }
  return wxString::FromUTF8(utf8.data(), utf8.size());
}

class ErrorReportDialog : public wxDialog {
 public:
  ErrorReportDialog(const wxString& application, std::vector<std::string> files)
      : wxDialog(nullptr, wxID_ANY, application + " - Error Report", wxDefaultPosition, wxSize(760, 560),
                 wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
        files_(std::move(files)) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* intro = new wxStaticText(
        this, wxID_ANY,
        application + " ended because of an error. A report about the error was written to the files "
                      "listed below.\nNothing is sent anywhere: this window only shows the files, which stay on this "
                      "computer.");
    sizer->Add(intro, 0, wxALL | wxEXPAND, 10);
    list_ = new wxListBox(this, wxID_ANY);
    for (const std::string& file : files_) list_->Append(wxString::FromUTF8(file));
    sizer->Add(list_, 0, wxLEFT | wxRIGHT | wxEXPAND, 10);
    text_ = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize,
                           wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP);
    text_->SetFont(wxFontInfo(9).Family(wxFONTFAMILY_TELETYPE));
    sizer->Add(text_, 1, wxALL | wxEXPAND, 10);
    sizer->Add(CreateButtonSizer(wxCLOSE), 0, wxALL | wxALIGN_RIGHT, 10);
    SetSizer(sizer);
    SetEscapeId(wxID_CLOSE);
    list_->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { ShowSelected(); });
    if (!files_.empty()) {
      list_->SetSelection(static_cast<int>(files_.size()) - 1);  // the report comes last
      ShowSelected();
    }
  }

 private:
  void ShowSelected() {
    const int row = list_->GetSelection();
    if (row >= 0 && static_cast<size_t>(row) < files_.size()) text_->ChangeValue(ReadTextFile(files_[static_cast<size_t>(row)]));
  }

  std::vector<std::string> files_;
  wxListBox* list_;
  wxTextCtrl* text_;
};

class ErrorReportApp : public wxApp {
 public:
  bool OnInit() override {
    std::vector<std::string> files;
    for (int i = 2; i < argc; ++i) files.push_back(argv[i].utf8_string());
    const wxString application = argc > 1 ? argv[1] : wxString("The program");
    ErrorReportDialog dialog(application, files);
    dialog.ShowModal();
    return false;
  }
};

}  // namespace

wxIMPLEMENT_APP(ErrorReportApp);
