/*
 * Supplies the default desktop dialogs behind the replaceable hooks, and the text and path helpers
 * the dialogs share. Callers fetch the one hook set through GetPdfToolsUiHooks and call a member,
 * which by default forwards to the toolkit or to the program's own dialog functions. Text crosses
 * between char16_t strings and wxString by way of UTF-8.
 */
#include "PdfToolsUiHooks.h"

#include <filesystem>
#include <system_error>

#include <wx/filedlg.h>

#include "FileDialogs.h"
#include "MessageBox.h"
#include "Messages.h"

namespace fs = std::filesystem;

namespace {

const char kPdfFilter[] = "PDF Files (*.pdf)|*.pdf";

fs::path ToFsPath(const std::u16string& p) { return fs::path(utf16to8(p)); }

void DefaultMessageBox(wxWindow* parent, const std::u16string& text) {
  ShowMessageBoxOver(parent, text, kMbOk | kMbIconExclamation);
}

bool DefaultSelectFilesToOpen(wxWindow* parent, bool multi, const std::u16string& folder,
                              std::vector<std::u16string>& paths) {
  std::vector<std::wstring> chosen;
  std::wstring initial = ToWx(folder).ToStdWstring();
  if (!SelectFilesToOpen(chosen, true, multi, parent, initial.c_str(), nullptr)) return false;
  // Choices are appended, so whatever the caller already had in paths stays in front.
  for (const std::wstring& p : chosen) paths.push_back(FromWx(wxString(p)));
  return !chosen.empty();
}

std::optional<std::u16string> DefaultSelectFileToSave(wxWindow* parent,
                                                      const std::u16string& defaultName) {
  fs::path preset = ToFsPath(defaultName);
  // A default name with a folder is split for the dialog: "/out/a.pdf" opens in "/out" with
  // "a.pdf" filled in.
  wxFileDialog dialog(parent, wxEmptyString, wxString::FromUTF8(preset.parent_path().string()),
                      wxString::FromUTF8(preset.filename().string()), kPdfFilter,
                      wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  if (dialog.ShowModal() != wxID_OK) return std::nullopt;
  wxString path = dialog.GetPath();
  if (!path.Lower().EndsWith(".pdf")) path += ".pdf";
  return FromWx(path);
}

bool DefaultBrowseForFolder(wxWindow* parent, std::u16string& folder, const std::u16string& title) {
  std::wstring chosen, initial = ToWx(folder).ToStdWstring(), caption = ToWx(title).ToStdWstring();
  if (!BrowseForFolder(chosen, initial.c_str(), caption.c_str(), parent)) return false;
  // Written only after a choice, so a cancelled chooser leaves the caller's string unchanged.
  folder = FromWx(wxString(chosen));
  return true;
}

PdfToolsUiHooks MakeDefaults() {
  PdfToolsUiHooks hooks;
  hooks.messageBox = DefaultMessageBox;
  hooks.selectFilesToOpen = DefaultSelectFilesToOpen;
  hooks.selectFileToSave = DefaultSelectFileToSave;
  hooks.browseForFolder = DefaultBrowseForFolder;
  return hooks;
}

}  // namespace

PdfToolsUiHooks& GetPdfToolsUiHooks() {
  // Built at the first call. Callers get a reference, so assigning to a member replaces that hook
  // for the whole process.
  static PdfToolsUiHooks hooks = MakeDefaults();
  return hooks;
}

// Assigns into the existing object, so references obtained earlier stay valid and see the defaults
// again.
void ResetPdfToolsUiHooks() { GetPdfToolsUiHooks() = MakeDefaults(); }

wxString ToWx(const std::u16string& text) { return wxString::FromUTF8(utf16to8(std::u16string_view(text))); }

std::u16string FromWx(const wxString& text) {
  return utf8to16(std::string_view(text.utf8_string()));
}

bool IsSameFile(const std::u16string& a, const std::u16string& b) {
  std::error_code ec;
  fs::path pa = ToFsPath(a), pb = ToFsPath(b);
  if (fs::exists(pa, ec) && fs::exists(pb, ec)) {
    bool same = fs::equivalent(pa, pb, ec);
    // An error here means identity could not be determined, and the comparison falls through to
    // the path text.
    if (!ec) return same;
  }
  // Works on the text alone and follows no links: "/a/./b.pdf" and "/a/c/../b.pdf" both become
  // "/a/b.pdf".
  fs::path na = fs::absolute(pa, ec).lexically_normal();
  fs::path nb = fs::absolute(pb, ec).lexically_normal();
  return na == nb;
}

bool IsExistingFolder(const std::u16string& path) {
  std::error_code ec;
  // The error_code overload makes a failed query return false instead of throwing.
  return !path.empty() && fs::is_directory(ToFsPath(path), ec);
}
