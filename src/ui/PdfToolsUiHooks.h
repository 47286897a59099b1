#pragma once
// What the page-tools dialogs ask of the desktop: message boxes, the open, save and folder
// choosers. Each goes through a replaceable hook so that tests can answer instead of a user.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <wx/string.h>

class wxWindow;

struct PdfToolsUiHooks {
  // An OK-only message box.
  std::function<void(wxWindow* parent, const std::u16string& text)> messageBox;
  // Open dialog for PDF files; true and the chosen full paths when the user chose files.
  std::function<bool(wxWindow* parent, bool multiSelect, const std::u16string& initialFolder,
                     std::vector<std::u16string>& paths)>
      selectFilesToOpen;
  // Save As dialog for a PDF file, preset to defaultName; nothing when cancelled.
  std::function<std::optional<std::u16string>(wxWindow* parent, const std::u16string& defaultName)>
      selectFileToSave;
  // Folder chooser starting at folder; true and folder = the choice when the user chose one.
  std::function<bool(wxWindow* parent, std::u16string& folder, const std::u16string& title)>
      browseForFolder;
};

// The process-wide hooks; the defaults show the toolkit's own dialogs.
PdfToolsUiHooks& GetPdfToolsUiHooks();
void ResetPdfToolsUiHooks();

// Text at the toolkit's edge.
wxString ToWx(const std::u16string& text);
std::u16string FromWx(const wxString& text);

// Whether two paths name the same file: by identity when both exist (links, "./", letter
// case on case-insensitive mounts), else by their normalised absolute form.
bool IsSameFile(const std::u16string& a, const std::u16string& b);

bool IsExistingFolder(const std::u16string& path);
