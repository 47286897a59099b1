/*
 * Describes an open dialog as a spec, runs it, and hands the chosen paths to the caller as wide
 * strings. SelectFilesToOpen builds the spec and passes it to RunOpenDialog, which asks the
 * installed runner or else shows the wx dialog. BrowseForFolder makes the same choice between
 * runner and dialog with its own runner. Both runners are globals of this file, so setting one
 * affects every later call.
 */
#include "FileDialogs.h"

#include <wx/dirdlg.h>
#include <wx/filedlg.h>

namespace {

OpenDialogRunner g_openRunner;
FolderDialogRunner g_folderRunner;

// Pairs of shown text and pattern list. Only the second string filters, so a new extension has to
// go into both.
const wchar_t* const kOtherFilters[][2] = {
    {L"All Supported files (*.docx; *.docm; *.dotx; *.dotm; *.doc; *.dot; *.htm; *.html; *.rtf; *.txt; *.mht; "
     L"*.mhtml; *.xml; *.wri; *.wpd; *.wps; *.xlsx; *.xlsm; *.xlsb; *.xlam; *.xltx; *.xltm; *.xls; *.xlt; *.xla; "
     L"*.tiff; *.tif; *.gif; *.png; *.jpeg; *.jpg; *.jpe; *.jfif; *.bmp; *.pptx; *.ppt; *.pub; *.xps)",
     L"*.docx;*.docm;*.dotx;*.dotm;*.doc;*.dot;*.htm;*.html;*.rtf;*.txt;*.mht;*.mhtml;*.xml;*.wri;*.wpd;*.wps;"
     L"*.xlsx;*.xlsm;*.xlsb;*.xlam;*.xltx;*.xltm;*.xls;*.xlt;*.xla;*.tiff;*.tif;*.gif;*.png;*.jpeg;*.jpg;*.jpe;"
     L"*.jfif;*.bmp;*.ppt;*.pub;*.xps;*.pptx"},
    {L"Microsoft Word Files (*.docx; *.docm; *.dotx; *.dotm; *.doc; *.dot; *.htm; *.html; *.rtf; *.txt; *.mht; "
     L"*.mhtml; *.xml; *.wri; *.wpd; *.wps)",
     L"*.docx;*.docm;*.dotx;*.dotm;*.doc;*.dot;*.htm;*.html;*.rtf;*.txt;*.mht;*.mhtml;*.xml;*.wri;*.wpd;*.wps"},
    {L"Microsoft Excel Files (*.xlsx; *.xlsm; *.xlsb; *.xlam; *.xltx; *.xltm; *.xls; *.xlt; *.xla)",
     L"*.xlsx;*.xlsm;*.xlsb;*.xlam;*.xltx;*.xltm;*.xls;*.xlt;*.xla"},
    {L"Picture Files (*.tiff; *.tif; *.gif; *.png; *.jpeg; *.jpg; *.jpe; *.jfif; *.bmp)",
     L"*.tiff;*.tif;*.gif;*.png;*.jpeg;*.jpg;*.jpe;*.jfif;*.bmp"},
    {L"All files (*.*)", L"*.*"},
};

bool RunOpenDialog(const OpenDialogSpec& spec, wxWindow* owner, std::vector<wxString>& paths) {
  if (g_openRunner) return g_openRunner(spec, paths);
  wxFileDialog dialog(owner, spec.title, spec.initialFolder, spec.initialFile, spec.wildcard, spec.style);
  if (dialog.ShowModal() != wxID_OK) return false;
  wxArrayString chosen;
  // wx gives the result of a multiple selection through GetPaths only; GetPath is meant for
  // dialogs without wxFD_MULTIPLE.
  if (spec.style & wxFD_MULTIPLE)
    dialog.GetPaths(chosen);
  else
    chosen.Add(dialog.GetPath());
  for (const wxString& path : chosen) paths.push_back(path);
  return !paths.empty();
}

}  // namespace

void SetOpenDialogRunner(OpenDialogRunner runner) { g_openRunner = std::move(runner); }
void SetFolderDialogRunner(FolderDialogRunner runner) { g_folderRunner = std::move(runner); }

OpenDialogSpec MakeOpenDialogSpec(bool pdfOnly, bool multiSelect, const wchar_t* initialFolder,
                                  const wchar_t* initialFile) {
  OpenDialogSpec spec;
  spec.title = "Select files to convert";
  if (pdfOnly) {
    spec.wildcard = "PDF Files (*.pdf)|*.pdf";
    spec.defaultExt = "pdf";
  } else {
    // The bar goes in front of every pair but the first: five pairs make ten fields with nine bars
    // between them, and none at either end.
    for (const auto& filter : kOtherFilters) {
      if (!spec.wildcard.empty()) spec.wildcard += "|";
      spec.wildcard += wxString(filter[0]) + "|" + wxString(filter[1]);
    }
  }
  spec.initialFolder = initialFolder ? wxString(initialFolder) : wxString();
  spec.initialFile = initialFile ? wxString(initialFile) : wxString();
  spec.style = wxFD_OPEN | wxFD_FILE_MUST_EXIST | (multiSelect ? wxFD_MULTIPLE : 0);
  return spec;
}

int SelectFilesToOpen(std::vector<std::wstring>& files, bool pdfOnly, bool multiSelect, wxWindow* owner,
                      const wchar_t* initialFolder, const wchar_t* initialFile) {
  const OpenDialogSpec spec = MakeOpenDialogSpec(pdfOnly, multiSelect, initialFolder, initialFile);
  std::vector<wxString> paths;
  // The paths are gathered in a local list first, so a cancelled dialog leaves the caller's list
  // as it was.
  if (!RunOpenDialog(spec, owner, paths)) return 0;
  for (const wxString& path : paths) files.push_back(path.ToStdWstring());
  return 1;
}

bool BrowseForFolder(std::wstring& folder, const wchar_t* initialFolder, const wchar_t* title, wxWindow* owner) {
  // Written before the dialog runs, so that it survives a cancel. With a null initialFolder the
  // caller's own value of folder is the starting place instead.
  if (initialFolder) folder = initialFolder;
  wxString chosen = folder;
  const wxString caption = title ? wxString(title) : wxString();
  bool ok;
  if (g_folderRunner) {
    ok = g_folderRunner(caption, chosen);
  } else {
    wxDirDialog dialog(owner, caption, chosen, wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    ok = dialog.ShowModal() == wxID_OK;
    if (ok) chosen = dialog.GetPath();
  }
  // An empty choice counts as a cancel, even if the runner answered true.
  if (!ok || chosen.empty()) return false;
  folder = chosen.ToStdWstring();
  return true;
}
