/*
 * Lets dialog tests run without a user. SetUp replaces the UI hooks with lambdas that record
 * message boxes and Save As proposals and take file and folder answers from queues in the fixture;
 * TearDown resets the hooks. A test fills the queues first, then triggers the dialog, then reads
 * what was recorded. The control helpers change a widget and make sure the dialog gets the
 * matching event.
 */
#include "DialogTestSupport.h"

// Has to come before the qpdf headers, which read the macro while they are being included.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <unistd.h>

#include <fstream>

#include <wx/spinbutt.h>

std::u16string U(const std::string& text) { return utf8to16(std::string_view(text)); }

void DialogTest::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // The process id and the test's full name keep runs in parallel out of each other's files; a
  // folder left by an earlier process with the same id is removed first.
  m_dir = std::filesystem::temp_directory_path() /
          ("vozivo-dialogs-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
  std::filesystem::remove_all(m_dir);
  std::filesystem::create_directories(m_dir);
  PdfToolsUiHooks& hooks = GetPdfToolsUiHooks();
  // The lambdas capture this fixture, so they must not stay installed after it is gone; TearDown
  // sees to that.
  hooks.messageBox = [this](wxWindow*, const std::u16string& text) { m_messages.push_back(text); };
  hooks.selectFileToSave = [this](wxWindow*, const std::u16string& name) -> std::optional<std::u16string> {
    m_saveProposals.push_back(name);
    // With no answer left the chooser counts as cancelled, so a dialog that asks again cannot wait
    // for input.
    if (m_saveAnswers.empty()) return std::nullopt;
    auto answer = m_saveAnswers.front();
    m_saveAnswers.pop_front();
    return answer;
  };
  hooks.selectFilesToOpen = [this](wxWindow*, bool, const std::u16string&, std::vector<std::u16string>& paths) {
    if (m_openAnswers.empty()) return false;
    paths = m_openAnswers.front();
    m_openAnswers.pop_front();
    return !paths.empty();
  };
  hooks.browseForFolder = [this](wxWindow*, std::u16string& folder, const std::u16string&) {
    if (m_folderAnswers.empty() || !m_folderAnswers.front()) return false;
    folder = *m_folderAnswers.front();
    m_folderAnswers.pop_front();
    return true;
  };
}

void DialogTest::TearDown() {
  ResetPdfToolsUiHooks();
  // The overload with an error code does not throw, so a folder that cannot be removed does not
  // fail the test.
  std::error_code ec;
  std::filesystem::remove_all(m_dir, ec);
}

std::u16string DialogTest::Path(const std::string& name) const { return U((m_dir / name).string()); }

std::u16string DialogTest::MakePdf(const std::string& name, int pages) {
  QPDF pdf;
  pdf.emptyPDF();
  QPDFPageDocumentHelper helper(pdf);
  for (int i = 0; i < pages; ++i) {
    QPDFObjectHandle page = pdf.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 200 300] /Resources << >> >>"));
    helper.addPage(QPDFPageObjectHelper(page), false);
  }
  std::string path = (m_dir / name).string();
  QPDFWriter writer(pdf, path.c_str());
  writer.write();
  return U(path);
}

std::u16string DialogTest::MakeFile(const std::string& name, const std::string& content) {
  // The temporary stream is closed at the end of this statement, so the content is on disk before
  // the path is returned.
  std::ofstream(m_dir / name) << content;
  return Path(name);
}

void DialogTest::SetText(wxWindow& dialog, int id, const std::u16string& text) {
  auto* edit = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(id));
  ASSERT_NE(edit, nullptr) << "edit " << id;
  // SetValue sends wxEVT_TEXT, which ChangeValue would not.
  edit->SetValue(ToWx(text));
}

wxString DialogTest::Text(wxWindow& dialog, int id) {
  auto* edit = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(id));
  return edit ? edit->GetValue() : wxString("<no edit>");
}

void DialogTest::Click(wxWindow& dialog, int id) {
  wxWindow* window = dialog.FindWindow(id);
  ASSERT_NE(window, nullptr) << "control " << id;
  if (auto* radio = dynamic_cast<wxRadioButton*>(window)) {
    // Setting the value from code sends no event, so one follows by hand, after the state has
    // changed.
    radio->SetValue(true);
    wxCommandEvent event(wxEVT_RADIOBUTTON, id);
    event.SetEventObject(radio);
    event.SetInt(1);
    radio->ProcessWindowEvent(event);
  } else if (auto* box = dynamic_cast<wxCheckBox*>(window)) {
    box->SetValue(true);
    wxCommandEvent event(wxEVT_CHECKBOX, id);
    event.SetEventObject(box);
    event.SetInt(1);
    box->ProcessWindowEvent(event);
  }
}

void DialogTest::Untick(wxWindow& dialog, int id) {
  auto* box = dynamic_cast<wxCheckBox*>(dialog.FindWindow(id));
  ASSERT_NE(box, nullptr) << "check box " << id;
  box->SetValue(false);
  wxCommandEvent event(wxEVT_CHECKBOX, id);
  event.SetEventObject(box);
  box->ProcessWindowEvent(event);
}

void DialogTest::Choose(wxWindow& dialog, int id, int row) {
  auto* choice = dynamic_cast<wxChoice*>(dialog.FindWindow(id));
  ASSERT_NE(choice, nullptr) << "combo " << id;
  choice->SetSelection(row);
  wxCommandEvent event(wxEVT_CHOICE, id);
  event.SetEventObject(choice);
  event.SetInt(row);
  choice->ProcessWindowEvent(event);
}

bool DialogTest::Enabled(wxWindow& dialog, int id) {
  wxWindow* window = dialog.FindWindow(id);
  // IsThisEnabled looks at the control's own state and ignores a disabled parent.
  return window && window->IsThisEnabled();
}
