#pragma once
// Choosing input PDF files and an output folder.
#include <wx/string.h>
#include <wx/window.h>

#include <functional>
#include <string>
#include <vector>

// What the open dialog is asked to show; the tests and dialog scripts read it back.
struct OpenDialogSpec {
  wxString title;        // "Select files to convert"
  wxString wildcard;     // wx form: "text|pattern|text|pattern"
  wxString defaultExt;   // "pdf" in PDF mode
  wxString initialFolder;
  wxString initialFile;
  long style = 0;        // wxFD_* flags
};

OpenDialogSpec MakeOpenDialogSpec(bool pdfOnly, bool multiSelect, const wchar_t* initialFolder,
                                  const wchar_t* initialFile);

// Chosen full paths appended to `files`, in the dialog's order. Nonzero when the user chose files;
// on cancel `files` is unchanged.
int SelectFilesToOpen(std::vector<std::wstring>& files, bool pdfOnly, bool multiSelect, wxWindow* owner,
                      const wchar_t* initialFolder, const wchar_t* initialFile);

// `folder` starts the dialog and receives the choice; on cancel it keeps the initial folder.
bool BrowseForFolder(std::wstring& folder, const wchar_t* initialFolder, const wchar_t* title, wxWindow* owner);

// Replace the modal dialogs (tests, scripted runs): each runner gets what the dialog would show and
// answers as the user would. An empty function restores the real dialogs.
using OpenDialogRunner = std::function<bool(const OpenDialogSpec& spec, std::vector<wxString>& paths)>;
using FolderDialogRunner = std::function<bool(const wxString& title, wxString& folder)>;
void SetOpenDialogRunner(OpenDialogRunner runner);
void SetFolderDialogRunner(FolderDialogRunner runner);
