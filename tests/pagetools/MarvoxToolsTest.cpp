// The real page-tools library in build/bin: each entry point shows its window with its header
// picture and returns once the window is closed.
#include <gtest/gtest.h>
#include <wx/statbmp.h>
#include <wx/wx.h>

#include <functional>

#include "PdfToolsLibrary.h"

namespace {

struct Seen {
  wxString name;
  wxString title;
  bool headerShown = false;
  bool nothingUnderTheTitle = false;
  int tries = 0;
};

// The band runs from the tool's colour on the left to white on the right: under the title, each
// column is one colour unless something is written there.
bool BottomThirdIsPlainBand(const wxBitmap& bitmap) {
  const wxImage image = bitmap.ConvertToImage();
  const int bottom = image.GetHeight() - 1;
  for (int x = 0; x < image.GetWidth(); ++x) {
    for (int y = image.GetHeight() * 2 / 3; y < bottom; ++y) {
      if (image.GetRed(x, y) != image.GetRed(x, bottom) || image.GetGreen(x, y) != image.GetGreen(x, bottom) ||
          image.GetBlue(x, y) != image.GetBlue(x, bottom))
        return false;
    }
  }
  return true;
}

// Closes the modal tool window once it is up, noting what it showed.
void CloseToolWindowWhenShown(Seen* seen) {
  wxTheApp->CallAfter([seen] {
    for (wxWindow* window : wxTopLevelWindows) {
      auto* dialog = wxDynamicCast(window, wxDialog);
      if (!dialog || !dialog->IsModal()) continue;
      seen->name = dialog->GetName();
      seen->title = dialog->GetTitle();
      auto* header = wxDynamicCast(dialog->FindWindow("HeaderPicture"), wxStaticBitmap);
      seen->headerShown = header && header->GetBitmap().IsOk() && header->GetBitmap().GetWidth() > 100;
      seen->nothingUnderTheTitle = seen->headerShown && BottomThirdIsPlainBand(header->GetBitmap());
      dialog->EndModal(wxID_CLOSE);
      return;
    }
    if (++seen->tries < 1000) CloseToolWindowWhenShown(seen);
  });
}

TEST(MarvoxToolsTest, EveryToolShowsItsWindowWithItsHeaderAndReturnsWhenClosed) {
  PdfToolsLibrary library;
  library.Load(VOZIVO_BIN_DIR "/libMarvox.so");
  struct Case {
    void (PdfToolsLibrary::*run)();
    const char* name;
    const char* title;
  };
  const Case cases[] = {
      {&PdfToolsLibrary::RunWatermarkTool, "MarvoxTool317", "Watermark Pages"},
      {&PdfToolsLibrary::RunBookmarkTool, "MarvoxTool318", "Bookmark Pages"},
      {&PdfToolsLibrary::RunStampTool, "MarvoxTool327", "Stamp Pages"},
      {&PdfToolsLibrary::RunSignTool, "MarvoxTool334", "Sign Document"},
      {&PdfToolsLibrary::RunAttachmentTool, "MarvoxTool333", "Attach Files"},
  };
  for (const Case& c : cases) {
    Seen seen;
    CloseToolWindowWhenShown(&seen);
    (library.*c.run)();  // returns only when the window is closed
    EXPECT_EQ(seen.name, c.name);
    EXPECT_EQ(seen.title, c.title);
    EXPECT_TRUE(seen.headerShown) << c.name;
    EXPECT_TRUE(seen.nothingUnderTheTitle) << c.name << ": a caption is left in the header picture";
  }
}

}  // namespace
