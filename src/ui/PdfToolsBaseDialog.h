#pragma once
// The common frame of the page-tools dialogs: a white header band (title, description, tool
// icon), up to two page previews with paging and zoom buttons, the input Browse button, the
// output Save As loop, the field complaint and the preview synchronisation.
//
// A tool dialog collects parameters only. The object outlives its window: after OK the page-tools
// task reads its plain data fields (std::u16string, int, unsigned, vectors) on a worker thread and
// never touches a control.
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include <wx/dialog.h>

#include "PdfLibPreviewCtrlWrapper.h"

class CThemedButton;
class wxBoxSizer;
class wxScrollBar;
class wxSizer;
class wxStaticText;
class wxTextCtrl;

// Control identifiers shared by the tool dialogs.
constexpr int IDC_TOOL_DESCRIPTION = 300;
constexpr int IDC_TOOL_TITLE = 301;
constexpr int IDC_TOOL_ICON = 302;
constexpr int IDC_PREVIEW = 123;
constexpr int IDC_PREVIEW_HSCROLL = 205;
constexpr int IDC_PREVIEW_VSCROLL = 206;
constexpr int IDC_PREVIEW_FIRST = 130;
constexpr int IDC_PREVIEW_PREV = 132;
constexpr int IDC_PREVIEW_NEXT = 135;
constexpr int IDC_PREVIEW_LAST = 138;
constexpr int IDC_PREVIEW_ZOOM_OUT = 147;
constexpr int IDC_PREVIEW_ZOOM_IN = 140;
constexpr int IDC_PREVIEW_PAGE_LABEL = 155;
constexpr int IDC_PREVIEW_ZOOM_LABEL = 151;
constexpr int IDC_PREVIEW2 = 193;
constexpr int IDC_PREVIEW2_HSCROLL = 208;
constexpr int IDC_PREVIEW2_VSCROLL = 215;
constexpr int IDC_PREVIEW2_FIRST = 182;
constexpr int IDC_PREVIEW2_PREV = 183;
constexpr int IDC_PREVIEW2_NEXT = 185;
constexpr int IDC_PREVIEW2_LAST = 187;
constexpr int IDC_PREVIEW2_ZOOM_OUT = 191;
constexpr int IDC_PREVIEW2_ZOOM_IN = 189;
constexpr int IDC_PREVIEW2_PAGE_LABEL = 157;
constexpr int IDC_PREVIEW2_ZOOM_LABEL = 153;
constexpr int IDC_INPUT_BROWSE = 209;
constexpr int IDC_INPUT_EDIT = 210;

class CPdfToolsBaseDialog : public wxDialog {
 public:
  // What tying a preview to a path gave (the first two count as an invalid path).
  enum class SyncOutcome { NotPdf, PlaceholderShown, AlreadyShown, Loaded, Failed };
  static bool IsValid(SyncOutcome outcome) {
    return outcome == SyncOutcome::AlreadyShown || outcome == SyncOutcome::Loaded;
  }

  ~CPdfToolsBaseDialog() override;

  // The remembered input folder, owned by the main dialog; the Browse buttons read and write it.
  void SetInputFolder(std::u16string* folder) { m_inputFolder = folder; }

  // Creates the window and its controls and runs the initialisation; the fields set before are
  // shown. DoModal does that and shows the dialog modally.
  bool CreateDialogWindow(wxWindow* parent);
  int DoModal(wxWindow* parent);

  // OK and Cancel as the buttons run them (tests call them directly).
  virtual void OnOK() = 0;
  void OnCancel();

  // The control that the last field complaint selected (0: none yet).
  int GetLastFieldErrorId() const { return m_lastFieldErrorId; }

  PdfLibPreviewCtrlWrapper* GetPreview(int which) const { return m_groups[which].preview; }
  void UpdatePreviewLabels() { UpdateLabels(0); }
  void UpdatePreviewLabels2() { UpdateLabels(1); }

 protected:
  struct ToolInfo {
    const char* caption;
    const char* title;
    const char* description;
    int iconId;
    const char* okLabel;
  };
  explicit CPdfToolsBaseDialog(const ToolInfo& info) : m_info(info) {}

  // The tool's own controls, children of this dialog, in a sizer placed under the header.
  virtual wxSizer* BuildBody() = 0;
  // After the controls exist and the fields are shown; subclasses call the base first.
  virtual void OnInitDialog();
  // Controls to fields; false when a number field does not hold a number (with complain, the
  // field is named to the user).
  virtual bool ExchangeFromControls(bool complain) { return true; }
  virtual void ExchangeToControls() {}

  // Ends the dialog with OK (the window hides; the object and its fields stay).
  void EndWithOk();

  // Pieces for BuildBody.
  wxSizer* MakePreviewGroup(int which, const wxSize& size);
  wxSizer* MakeInputRow(wxWindow* parent, int editId, int browseId);
  // The group "Select a PDF document" with the input edit and its Browse button.
  wxSizer* MakeInputGroup();
  wxSizer* MakeSpinEdit(wxWindow* parent, int editId, int spinId);
  wxTextCtrl* Edit(int id) const;
  // Turns the button of that id into a themed icon button (nothing when there is none).
  void AddThemedButton(int controlId, int iconId);
  void EnableIds(std::initializer_list<int> ids, bool enable);

  // The shared procedures.
  void BrowseForInput(wxTextCtrl* edit);
  bool ChooseOutputFile(const std::u16string& defaultName, const std::vector<std::u16string>& inputs,
                        std::u16string& outputFile);
  void ShowFieldError(int controlId, const std::u16string& text);
  void ShowMessage(const std::u16string& text);
  SyncOutcome SyncPreview(int which, std::u16string& path);
  void SetSpinRange(int spinId, int low, int high);
  // The spin button beside an edit holds the edit's number, so its arrows enable as the number
  // allows.
  void SyncSpinToEdit(int editId);
  // A range text that parses and selects only pages 1 to pageCount (at least one); a negative
  // count is not known and bounds nothing above.
  static bool IsRangeWithin(const std::u16string& text, int pageCount);

  // Field exchange helpers.
  void ReadText(int id, std::u16string& value) const;
  void WriteText(int id, const std::u16string& value);
  bool ReadNumber(int id, unsigned& value, bool complain);
  bool ReadNumber(int id, int& value, bool complain);
  void WriteNumber(int id, long long value);
  void ReadCheck(int id, int& value) const;
  void WriteCheck(int id, int value);
  void ReadRadio(std::initializer_list<int> ids, int& value) const;
  void WriteRadio(std::initializer_list<int> ids, int value);
  void ReadCombo(int id, int& value) const;
  void WriteCombo(int id, int value);

  std::u16string* m_inputFolder = nullptr;

 private:
  struct PreviewGroup {
    PdfLibPreviewCtrlWrapper* preview = nullptr;
    wxScrollBar* horizontal = nullptr;
    wxScrollBar* vertical = nullptr;
  };
  void BuildFrame();
  void UpdateLabels(int which);
  void OnPreviewButton(int which, int action);
  bool ParseNumber(int id, long long& value, bool allowNegative, bool complain);

  ToolInfo m_info;
  PreviewGroup m_groups[2];
  std::vector<CThemedButton*> m_themedButtons;  // children of this window, which deletes them
  std::map<int, int> m_spinOfEdit;  // edit id -> id of the spin button beside it
  std::map<int, long long> m_unparsedNumbers;  // edit id -> field value when its text did not parse
  int m_lastFieldErrorId = 0;
};
