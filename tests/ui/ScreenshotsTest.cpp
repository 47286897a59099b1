// Pictures of every page-tools dialog for the eye (scripts/screenshots/dialogs.sh); skipped unless
// VOZIVO_SCREENSHOT_DIR names the folder to write them to.
#include <cstdlib>
#include <memory>

#include <wx/utils.h>

#include "DialogTestSupport.h"
#include "PdfToolsDelete.h"
#include "PdfToolsExtract.h"
#include "PdfToolsInsert.h"
#include "PdfToolsMerge.h"
#include "PdfToolsSecurityDialog.h"
#include "PdfToolsSplit.h"

namespace {

class Screenshots : public DialogTest {
 protected:
  void Shoot(CPdfToolsBaseDialog& dialog, const std::string& name) {
    // The crop is taken from the whole display, so the dialog needs a place where all of it is on
    // the screen.
    dialog.Move(20, 20);
    dialog.Show();
    // At least 300 ms (30 rounds of 10 ms) for the dialog to appear and paint, since the picture
    // shows whatever the display holds at that moment.
    for (int i = 0; i < 30; ++i) {
      wxYield();
      wxMilliSleep(10);
    }
    // ImageMagick reads the display itself, whatever the toolkit has drawn into.
    wxRect rect = dialog.GetScreenRect();
    std::string path = std::string(std::getenv("VOZIVO_SCREENSHOT_DIR")) + "/" + name + ".png";
    // The crop reads width x height + x + y, for instance 400x300+20+20; +repage then drops the
    // offset from the saved picture. The quotes keep a folder name with spaces in one piece.
    std::string command = "import -window root -crop " + std::to_string(rect.width) + "x" +
                          std::to_string(rect.height) + "+" + std::to_string(rect.x) + "+" +
                          std::to_string(rect.y) + " +repage '" + path + "'";
    // A failed assertion leaves only Shoot; the test goes on with its next dialog.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    dialog.Hide();
    // Lets the hiding take effect, so this dialog is gone from the display before the next one is
    // shown.
    for (int i = 0; i < 10; ++i) wxYield();
  }
};

TEST_F(Screenshots, EveryDialog) {
  // Has to come before the first Shoot, which builds a std::string from the variable and may not
  // be given null.
  if (!std::getenv("VOZIVO_SCREENSHOT_DIR")) GTEST_SKIP() << "VOZIVO_SCREENSHOT_DIR not set";
  std::u16string a = MakePdf("annual report.pdf", 12), b = MakePdf("appendix.pdf", 3);
  {
    CPdfToolsMerge dialog;
    Open(dialog);
    // The answer is laid ready before OnAddFiles asks for files; `a` is in it twice, so the list
    // is pictured with a repeated file.
    m_openAnswers = {{a, b, a}};
    dialog.OnAddFiles();
    Shoot(dialog, "merge");
  }
  {
    CPdfToolsInsert dialog;
    dialog.m_pageMode = 1;
    dialog.m_position = 2;
    dialog.m_afterPage = 1;
    Open(dialog);
    SetText(dialog, IDC_INPUT_EDIT, b);
    SetText(dialog, IDC_TARGET_EDIT, a);
    Shoot(dialog, "insert");
  }
  {
    CPdfToolsSplit dialog;
    dialog.m_splitMode = 0;
    dialog.m_sameFolder = 0;
    dialog.m_pagesPerFile = 1;
    dialog.m_outputFolder = U(m_dir.string());
    Open(dialog);
    SetText(dialog, IDC_INPUT_EDIT, a);
    Shoot(dialog, "split");
  }
  {
    CPdfToolsExtract dialog;
    dialog.m_rangeMode = 0;
    Open(dialog);
    SetText(dialog, IDC_INPUT_EDIT, a);
    Shoot(dialog, "extract");
  }
  {
    CPdfToolsDelete dialog;
    Open(dialog);
    SetText(dialog, IDC_INPUT_EDIT, a);
    Shoot(dialog, "delete");
  }
  std::unique_ptr<CPdfToolsSecurityDialog> security[] = {std::make_unique<CPdfToolsPasswords>(),
                                                         std::make_unique<CPdfToolsPermissions>(),
                                                         std::make_unique<CPdfToolsEncrypt>()};
  // Runs parallel to `security`: the same index picks the dialog and the name of its picture.
  const char* names[] = {"passwords", "permissions", "encrypt"};
  for (int i = 0; i < 3; ++i) {
    security[i]->m_job.m_encryptionLevel = 0;
    Open(*security[i]);
    SetText(*security[i], IDC_INPUT_EDIT, a);
    // The box is looked up first, so a dialog that lacks it is pictured without the click.
    if (security[i]->FindWindow(IDC_PERMISSIONS_CHECK)) Click(*security[i], IDC_PERMISSIONS_CHECK);
    Shoot(*security[i], names[i]);
  }
}

}  // namespace
