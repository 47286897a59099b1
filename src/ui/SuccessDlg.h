#pragma once
// The dialog shown after a successful page-tools run: a count text, the list of written files (by
// file name) and buttons that open the selected file with the desktop's default application or open
// its folder in the file manager.
#include <wx/dialog.h>

#include <string>
#include <vector>

class wxButton;
class wxListBox;
class wxStaticText;

// String 313 "1 file converted" for one file, else string 314 "%1!d! files converted".
wxString SuccessCountText(int fileCount);

class CSuccessDlg : public wxDialog {
 public:
  enum : int { kCountTextId = 174, kFileListId = 201, kOpenFileId = 269, kOpenFolderId = 173 };

  explicit CSuccessDlg(wxWindow* parent = nullptr);

  void AddFile(const wxString& path) { m_paths.push_back(path); }
  int GetFileCount() const { return static_cast<int>(m_paths.size()); }
  const std::vector<wxString>& GetPaths() const { return m_paths; }
  void SetTopMostOnce() { m_topMostOnce = true; }

  // Set by the caller before the dialog is shown.
  wxString m_countText;

  // Fills the controls; runs when the dialog is first shown (tests call it directly).
  bool OnInitDialog();
  void OpenSelectedFile();
  void OpenSelectedFolder();

 protected:
  // Hands a file or folder to the desktop; a test stands in its own.
  virtual bool Launch(const wxString& target);
  void LaunchOrSay(const wxString& target);

 private:
  void OnInitDialogEvent(wxInitDialogEvent& event);
  void OnIdle(wxIdleEvent& event);
  int SelectedRow() const;

  wxStaticText* m_count;
  wxListBox* m_fileList;
  wxButton* m_openFile;
  wxButton* m_openFolder;
  std::vector<wxString> m_paths;
  bool m_topMostOnce = false;
  bool m_initialised = false;
};
