#pragma once
// Shared set-up of the dialog tests: the message boxes and file choosers answered by the test,
// and small PDF fixtures written with qpdf into a fresh folder per test.
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Messages.h"
#include "PdfToolsBaseDialog.h"
#include "PdfToolsUiHooks.h"

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A PDF of `pages` pages in the test folder; its path.
  std::u16string MakePdf(const std::string& name, int pages);
  std::u16string MakeFile(const std::string& name, const std::string& content);
  std::u16string Path(const std::string& name) const;

  // Creates the dialog's window as the main dialog would show it (without the modal loop).
  void Open(CPdfToolsBaseDialog& dialog) { ASSERT_TRUE(dialog.CreateDialogWindow(nullptr)); }

  static void SetText(wxWindow& dialog, int id, const std::u16string& text);  // as typed (change event)
  static wxString Text(wxWindow& dialog, int id);
  static void Click(wxWindow& dialog, int id);  // radio, check box: set and notify
  static void Untick(wxWindow& dialog, int id);
  static void Choose(wxWindow& dialog, int id, int row);
  static bool Enabled(wxWindow& dialog, int id);
  static bool Closed(CPdfToolsBaseDialog& dialog) { return dialog.GetReturnCode() == wxID_OK; }

  std::filesystem::path m_dir;
  std::vector<std::u16string> m_messages;                     // every box shown, in order
  std::deque<std::optional<std::u16string>> m_saveAnswers;    // answers of the Save As dialog
  std::vector<std::u16string> m_saveProposals;                // names the Save As dialog proposed
  std::deque<std::vector<std::u16string>> m_openAnswers;      // empty: cancelled
  std::deque<std::optional<std::u16string>> m_folderAnswers;  // folder chooser answers
  std::u16string m_inputFolder;
};

std::u16string U(const std::string& text);
