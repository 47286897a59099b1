#pragma once
// A page-tools run held on a named pipe: the run waits for its input until the test lets it read.
#include <sys/stat.h>

#include "../support/PdfFixtures.h"
#include "MainWindowDriver.h"
#include "PdfToolsSecurityDialog.h"

namespace mainwin {

class HeldRun {
 public:
  HeldRun() {
    fixtures::WritePdf(folder_ / "source.pdf", fixtures::PdfOptions());
    if (::mkfifo(Input().c_str(), 0600) != 0) throw ScriptFailure("no named pipe");
  }
  std::string Input() const { return folder_ / "input.pdf"; }
  void Start(Script& s) {
    auto* dialog = s.OpenTool<CPdfToolsEncrypt>(COrvanePdfConverterDlg::kEncrypt);
    s.Call([&] {
      Type(dialog, IDC_INPUT_EDIT, utf8to16(std::string_view(Input())));
      SetCheck(dialog, IDC_OPEN_PASSWORD_CHECK, true);
      Choose(dialog, IDC_ENCRYPTION_LEVEL, 2);
      Type(dialog, IDC_OPEN_PASSWORD, u"new");
      Type(dialog, IDC_OPEN_CONFIRM, u"new");
    });
    s.AnswerSave(utf8to16(std::string_view(folder_ / "out.pdf")));
    s.Post([dialog] { Click(dialog, wxID_OK); });
    s.WaitFor("the run", [&] { return s.Main().IsTaskRunning(); });
  }
  // Lets the run read its input and closes its result.
  void Finish(Script& s) {
    fixtures::WriteBytes(Input(), fixtures::ReadBytes(folder_ / "source.pdf"));
    s.WaitFor("the run's end and its result closed", [&] {
      if (auto* success = FindModal<CSuccessDlg>()) success->EndModal(wxID_OK);
      return !s.Main().IsTaskRunning() && !FindModal<CSuccessDlg>();
    });
  }

 private:
  fixtures::TempFolder folder_;
};

}  // namespace mainwin
