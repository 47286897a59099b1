/*
 * Exercises the small controls and the file dialogs without a user, by calling their methods
 * directly or handing them made-up mouse events. The dialog tests install runner functions that
 * answer in place of a real dialog and set them back to nullptr at the end, because the runners
 * outlast a single test. Controls are created as children of a frame wrapper and are destroyed
 * along with its frame, so no test deletes one itself. Where wxWidgets puts work off, such as
 * layout or destruction, Pump gives it a chance to run before the next check.
 */
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>

#include "CBalloonMsgWnd.h"
#include "CGdiPlusBitmap.h"
#include "CHyperLink.h"
#include "CMergeFilesListCtrl.h"
#include "COwnerDrawnButton.h"
#include "CThemedButton.h"
#include "FileDialogs.h"
#include "UiTestSupport.h"

using uitest::Pump;

namespace {

// Keeps a shown top-level window alive for the length of a test. In wxWidgets, Destroy on a
// top-level window only schedules the deletion, so the destructor pumps afterwards to give the
// frame and its child controls a chance to go before the next test begins.
struct Frame {
  Frame() {
    frame = new wxFrame(nullptr, wxID_ANY, "controls", wxPoint(0, 0), wxSize(600, 400));
    frame->Show();
    Pump();
  }
  ~Frame() {
    frame->Destroy();
    Pump();
  }
  wxFrame* frame;
};

}  // namespace

TEST(FileDialogs, PdfModeShowsOneFilterAndTheTitle) {
  // The first flag selects PDF mode and the second multiple selection. The folder and file
  // pointers may each be null, as the later calls show.
  const OpenDialogSpec pdf = MakeOpenDialogSpec(true, true, L"/tmp", nullptr);
  EXPECT_EQ(pdf.title, "Select files to convert");
  EXPECT_EQ(pdf.wildcard, "PDF Files (*.pdf)|*.pdf");
  EXPECT_EQ(pdf.defaultExt, "pdf");
  EXPECT_EQ(pdf.initialFolder, "/tmp");
  EXPECT_TRUE(pdf.style & wxFD_MULTIPLE);
  EXPECT_TRUE(pdf.style & wxFD_FILE_MUST_EXIST);
  const OpenDialogSpec single = MakeOpenDialogSpec(true, false, nullptr, L"a.pdf");
  EXPECT_FALSE(single.style & wxFD_MULTIPLE);
  EXPECT_EQ(single.initialFile, "a.pdf");
  const OpenDialogSpec other = MakeOpenDialogSpec(false, false, nullptr, nullptr);
  // The escape character is switched off with 0, so the string is cut at every bar. Ten parts mean
  // five filters, since a wildcard alternates description and pattern: even indexes hold
  // descriptions, odd ones patterns.
  const wxArrayString parts = wxSplit(other.wildcard, '|', 0);
  ASSERT_EQ(parts.size(), 10u);
  EXPECT_TRUE(parts[0].StartsWith("All Supported files (*.docx; *.docm;"));
  EXPECT_TRUE(parts[1].EndsWith("*.xps;*.pptx"));
  EXPECT_EQ(parts[5], "*.xlsx;*.xlsm;*.xlsb;*.xlam;*.xltx;*.xltm;*.xls;*.xlt;*.xla");
  EXPECT_EQ(parts[6], "Picture Files (*.tiff; *.tif; *.gif; *.png; *.jpeg; *.jpg; *.jpe; *.jfif; *.bmp)");
  EXPECT_EQ(parts[8], "All files (*.*)");
  EXPECT_EQ(parts[9], "*.*");
  EXPECT_TRUE(other.defaultExt.empty());
}

TEST(FileDialogs, ChosenPathsAreAppendedAndCancelChangesNothing) {
  // The list starts with one entry to show that chosen paths are added behind it: 1 + 3 gives 4,
  // with the new ones at indexes 1 to 3.
  std::vector<std::wstring> files{L"/kept.pdf"};
  SetOpenDialogRunner([](const OpenDialogSpec&, std::vector<wxString>& paths) {
    paths = {"/docs/a.pdf", "/docs/b.pdf", "/docs/c.pdf"};
    return true;
  });
  EXPECT_NE(SelectFilesToOpen(files, true, true, nullptr, L"/docs", nullptr), 0);
  ASSERT_EQ(files.size(), 4u);
  EXPECT_EQ(files[1], L"/docs/a.pdf");
  EXPECT_EQ(files[3], L"/docs/c.pdf");
  SetOpenDialogRunner([](const OpenDialogSpec&, std::vector<wxString>&) { return false; });
  EXPECT_EQ(SelectFilesToOpen(files, true, false, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(files.size(), 4u);
  // The runner is shared by later callers, so it is cleared before the test moves on.
  SetOpenDialogRunner(nullptr);

  std::wstring folder = L"/old";
  wxString seenTitle;
  // This runner captures locals by reference, so it must be replaced before the test returns. It
  // leaves the chosen folder alone and reports a cancel.
  SetFolderDialogRunner([&](const wxString& title, wxString& chosen) {
    seenTitle = title;
    EXPECT_EQ(chosen, "/start");  // the dialog opens at the initial folder
    return false;
  });
  EXPECT_FALSE(BrowseForFolder(folder, L"/start", L"Pick the output folder", nullptr));
  // A cancel returns false, yet the variable no longer holds "/old": it has taken the initial
  // folder. Callers must go by the return value to tell whether a folder was picked.
  EXPECT_EQ(folder, L"/start");
  EXPECT_EQ(seenTitle, "Pick the output folder");
  SetFolderDialogRunner([](const wxString&, wxString& chosen) {
    chosen = "/chosen";
    return true;
  });
  // With a null initial folder and a confirmed dialog, the result is what the runner wrote into
  // its second argument.
  EXPECT_TRUE(BrowseForFolder(folder, nullptr, L"t", nullptr));
  EXPECT_EQ(folder, L"/chosen");
  SetFolderDialogRunner(nullptr);
}

TEST(CMergeFilesListCtrl, KeepsPathsThroughItemDataAndEditsTheRangeCell) {
  Frame f;
  auto* list = new CMergeFilesListCtrl(f.frame, 268, wxPoint(0, 0), wxSize(500, 300));
  f.frame->Layout();
  Pump();
  list->SizeColumns();
  // Both widths are cut to whole pixels by integer division. A client width of 498 would give 298
  // and 199, leaving one pixel uncovered, so the test repeats the same arithmetic instead of
  // expecting the sum to match.
  EXPECT_EQ(list->GetColumnWidth(0), list->GetClientSize().x * 60 / 100);
  EXPECT_EQ(list->GetColumnWidth(1), list->GetClientSize().x * 40 / 100);
  list->AddFile(0, "/docs/first.pdf", "1-3");
  list->AddFile(1, "/docs/second.pdf", "1-10");
  // The rows are now third, first, second. Path and range have to travel with their row when it is
  // pushed down, which is why row 2 is expected to return second.pdf below.
  list->AddFile(0, "/docs/third.pdf", "1-1");  // inserted on top
  EXPECT_EQ(list->GetItemText(0), "third.pdf");
  EXPECT_TRUE(list->IsRowTicked(0));
  wxString path, range;
  list->GetFileAndRange(0, path, range);
  EXPECT_EQ(path, "/docs/third.pdf");
  EXPECT_EQ(range, "1-1");
  list->GetFileAndRange(2, path, range);
  EXPECT_EQ(path, "/docs/second.pdf");
  EXPECT_EQ(range, "1-10");

  // The column under a point, measured from the cells.
  wxRect cell0, cell1;
  ASSERT_TRUE(list->GetSubItemRect(1, 0, cell0));
  ASSERT_TRUE(list->GetSubItemRect(1, 1, cell1));
  EXPECT_EQ(list->ColumnAt(wxPoint(cell0.x + 5, cell0.y + 3)), 0);
  EXPECT_EQ(list->ColumnAt(wxPoint(cell1.x + 5, cell1.y + 3)), 1);
  // A point to the right of the last column belongs to no column and gives -1.
  EXPECT_EQ(list->ColumnAt(wxPoint(cell1.x + cell1.width + 5, cell1.y + 3)), -1);

  // Editing the range: the editor covers the cell, its text is stored when it closes.
  list->BeginEdit(1, 1);
  wxTextCtrl* editor = list->GetEditor();
  ASSERT_TRUE(editor->IsShown());
  EXPECT_EQ(editor->GetValue(), "1-3");
  EXPECT_EQ(editor->GetId(), CMergeFilesListCtrl::kEditorId);
  // ChangeValue sets the text without sending a text event, so what reaches the cell can only come
  // from EndEdit.
  editor->ChangeValue("2-3, 5");
  list->EndEdit(true);
  EXPECT_FALSE(editor->IsShown());
  EXPECT_EQ(list->GetItemText(1, 1), "2-3, 5");
  list->BeginEdit(1, 1);
  editor->ChangeValue("9");
  // Passing false closes the editor and drops its text, so the cell keeps the value stored by the
  // earlier EndEdit(true).
  list->EndEdit(false);
  EXPECT_EQ(list->GetItemText(1, 1), "2-3, 5");
}

TEST(CMergeFilesListCtrl, ClickOnTheRangeOfASelectedRowOpensTheEditor) {
  Frame f;
  auto* list = new CMergeFilesListCtrl(f.frame, 268, wxPoint(0, 0), wxSize(500, 300));
  list->AddFile(0, "/docs/a.pdf", "1-4");
  list->AddFile(1, "/docs/b.pdf", "1-2");
  Pump();
  wxRect cell;
  ASSERT_TRUE(list->GetSubItemRect(1, 1, cell));
  // The mouse event has to go to the child window that covers the cell, not to the list itself.
  // The editor is also a child and is left out of the search, as it could lie over the same spot.
  wxWindow* inner = nullptr;
  for (wxWindow* child : list->GetChildren())
    if (child != list->GetEditor() && child->GetRect().Contains(cell.GetTopLeft() + wxPoint(5, 3))) inner = child;
  ASSERT_NE(inner, nullptr);
  auto click = [&] {
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    // The cell rectangle is treated as relative to the list, while a mouse event carries
    // coordinates of the window that receives it. With a cell at (300, 48) and the inner window at
    // (0, 24), the point sent is (305, 27).
    down.SetPosition(cell.GetTopLeft() + wxPoint(5, 3) - inner->GetPosition());
    down.SetEventObject(inner);
    inner->GetEventHandler()->ProcessEvent(down);
    Pump();
  };
  // First click: the row is not selected yet, no editor.
  list->SetItemState(1, 0, wxLIST_STATE_SELECTED);
  click();
  // If the made-up click did not select the row, it is selected by hand. The second click needs a
  // row that was selected before the press.
  if (list->GetItemState(1, wxLIST_STATE_SELECTED) == 0) list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  EXPECT_EQ(list->GetEditRow(), -1);
  // Second click on the selected row's range cell opens the editor there. (Whether it keeps the
  // focus afterwards depends on the window manager, so only the opening is checked.)
  click();
  EXPECT_EQ(list->GetEditRow(), 1);
  EXPECT_EQ(list->GetEditor()->GetValue(), "1-2");
  list->EndEdit(false);
}

TEST(CHyperLink, FitsToTextAndIconsAndStaysQuietWhenDisabled) {
  // The size grows from the text size by an amount that depends on the last two arguments: here 21
  // by 4, then 2 by 2, then 40 by 4.
  EXPECT_EQ(CHyperLink::FitSize(100, 14, 0x333, false), wxSize(121, 18));
  EXPECT_EQ(CHyperLink::FitSize(100, 20, 0x111, false), wxSize(102, 22));
  EXPECT_EQ(CHyperLink::FitSize(100, 14, 0x444, true), wxSize(140, 18));
  Frame f;
  auto* link = new CHyperLink(f.frame, 500, "help");
  int clicks = 0;
  f.frame->Bind(wxEVT_BUTTON, [&](wxCommandEvent& e) {
    if (e.GetId() == 500) ++clicks;
  });
  link->openOnClick = false;  // no browser in the tests
  // Without an address, Open reports -1.
  EXPECT_EQ(link->Open(), -1);
  // A button release alone counts as a click here; no press is sent first. ProcessEvent runs the
  // handlers before it returns, so the counter can be read straight away.
  auto release = [&] {
    wxMouseEvent up(wxEVT_LEFT_UP);
    link->GetEventHandler()->ProcessEvent(up);
  };
  release();
  EXPECT_EQ(clicks, 1);  // no address: nothing opens, the parent still hears the click
  // Disabling sets the link's own state and leaves the window enabled as far as wxWidgets is
  // concerned. The release that follows must therefore be ignored by the link itself, and the
  // count stays at 1.
  link->Enable(false);
  EXPECT_TRUE(link->IsEnabled());  // the pointer still reaches it
  EXPECT_TRUE(link->IsLinkDisabled());
  release();
  EXPECT_EQ(clicks, 1);
  // Address and text are separate: setting the address leaves "help" in place.
  link->SetURL("https://example.invalid/");
  EXPECT_EQ(link->GetURL(), "https://example.invalid/");
  EXPECT_EQ(link->GetText(), "help");
  link->SetText("other");
  EXPECT_EQ(link->GetText(), "other");
}

TEST(CBalloonMsgWnd, OneBalloonAtATime) {
  Frame f;
  CloseBalloonTip();  // none open: nothing happens
  EXPECT_EQ(GetOpenBalloonTip(), nullptr);
  // A balloon can be placed by a screen point, as here, or by a window, as the second one is.
  const wxPoint at(200, 200);
  ShowBalloonTip("First", "The first balloon", &at, balloonWarning);
  CBalloonMsgWnd* first = GetOpenBalloonTip();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetTitle(), "First");
  EXPECT_EQ(first->GetIcon(), balloonWarning);
  EXPECT_TRUE(first->IsShown());
  ShowBalloonTip("Second", wxString('x', 300), f.frame, balloonError);
  CBalloonMsgWnd* second = GetOpenBalloonTip();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetTitle(), "Second");  // the first one is gone (its memory may be reused)
  EXPECT_EQ(second->GetText().length(), 300u);
  Pump();
  // The open balloon is forgotten as soon as this returns, before events are pumped. The Pump at
  // the end lets any postponed destruction run while the frame still exists.
  CloseBalloonTip();
  EXPECT_EQ(GetOpenBalloonTip(), nullptr);
  Pump();
}

TEST(CGdiPlusBitmapResource, LoadsPngsAndStaysEmptyOnFailure) {
  // The process id keeps test runs that happen at the same time from sharing a folder and deleting
  // each other's files.
  const auto dir = std::filesystem::temp_directory_path() / ("vozivo-res-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  wxImage image(3, 2);
  image.SetRGB(1, 1, 10, 20, 30);
  image.SetAlpha();
  // Handlers are registered for the whole program, so an earlier test may already have added this
  // one. wxImage takes ownership of the new handler.
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  ASSERT_TRUE(image.SaveFile((dir / "Button.png").string(), wxBITMAP_TYPE_PNG));
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before Load reads it.
  std::ofstream((dir / "Broken.png").string()) << "not a picture";

  CGdiPlusBitmapResource bitmap;
  EXPECT_TRUE(bitmap.Load("Button", "PNG", wxString(dir.string())));
  EXPECT_FALSE(bitmap.IsEmpty());
  EXPECT_EQ(bitmap.GetBitmap().GetSize(), wxSize(3, 2));
  // A failed load also discards the picture held from the successful one, so the object never
  // shows a stale image.
  EXPECT_FALSE(bitmap.Load("Missing", "PNG", wxString(dir.string())));
  EXPECT_TRUE(bitmap.IsEmpty());
  EXPECT_FALSE(bitmap.Load("Broken", "PNG", wxString(dir.string())));
  EXPECT_TRUE(bitmap.IsEmpty());
  // Only the first four bytes match the eight-byte PNG signature, so data that merely starts like
  // a PNG must be refused. The hex escape ends before the P, which is not a hexadecimal digit.
  const char junk[] = "\x89PNG but no more";
  EXPECT_FALSE(bitmap.LoadFromMemory(junk, sizeof junk));
  std::filesystem::remove_all(dir);
}

TEST(COwnerDrawnButton, SettersRejectBadArgumentsColoursShiftAndCheckBoxModeToggles) {
  Frame f;
  auto* button = new COwnerDrawnButton(f.frame, wxID_ANY, "Go", wxPoint(10, 10), wxSize(80, 30));
  // Setters answer 0 on success and a non-zero code on refusal, and the code tells which argument
  // was bad: 4 for the layout, 3 for a state index, 6 for the pressed offset, 5 for a colour
  // shift. A refused layout leaves the old one in force.
  EXPECT_EQ(button->SetImageLayout(7), 4);
  EXPECT_EQ(button->GetImageLayout(), 0);
  EXPECT_EQ(button->SetImageLayout(3), 0);
  EXPECT_EQ(button->SetStateColor(6, *wxRED), 3);
  EXPECT_EQ(button->SetPressedOffset(2), 6);
  EXPECT_EQ(button->SetPressedOffset(1), 0);
  // The argument picks a kind of offset and is not a distance: 1 gives a move of 2 pixels
  // downwards.
  EXPECT_EQ(button->GetPressedOffset(), wxPoint(0, 2));
  EXPECT_EQ(button->ShiftStateColor(0, 256), 5);
  EXPECT_EQ(button->ShiftStateColor(9, 1), 3);
  // A shift is shortened for all three channels together when one would leave 0 to 255, so the
  // differences between channels survive. Adding 100 to (200, 10, 10) is cut to 55, the room left
  // above 200, giving (255, 65, 65). Taking 20 from (5, 100, 100) is cut to 5, giving (0, 95, 95).
  struct Shift {
    wxColour from;
    int offset;
    wxColour to;
  } shifts[] = {{wxColour(200, 10, 10), 100, wxColour(255, 65, 65)},
                {wxColour(5, 100, 100), -20, wxColour(0, 95, 95)},
                {wxColour(1, 2, 3), 10, wxColour(11, 12, 13)}};
  for (const Shift& s : shifts) {
    button->SetStateColor(2, s.from);
    EXPECT_EQ(button->ShiftStateColor(2, s.offset), 0);
    wxColour got;
    button->GetStateColor(2, got);
    EXPECT_EQ(got, s.to);
  }
  // A quarter off each channel turns 200 into 150 and 100 into 75. A factor of 1.5 is out of range
  // and leaves the colour as it was. Grey follows brightness, not the plain average: pure red
  // becomes 76, where the average would be 85.
  EXPECT_EQ(COwnerDrawnButton::DarkenColor(wxColour(200, 100, 0), 0.25), wxColour(150, 75, 0));
  EXPECT_EQ(COwnerDrawnButton::DarkenColor(wxColour(200, 100, 0), 1.5), wxColour(200, 100, 0));
  EXPECT_EQ(COwnerDrawnButton::GrayColor(wxColour(255, 0, 0)), wxColour(76, 76, 76));

  // Check-box mode toggles on each click; the parent hears each click.
  int clicks = 0;
  f.frame->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++clicks; });
  button->SetCheckBoxMode(true);
  // Three clicks take the box from off to on, off and on again, so an odd count must end checked.
  // Press and release both lie inside the 80 by 30 button.
  for (int i = 0; i < 3; ++i) {
    wxMouseEvent down(wxEVT_LEFT_DOWN), up(wxEVT_LEFT_UP);
    down.SetPosition(wxPoint(5, 5));
    up.SetPosition(wxPoint(5, 5));
    button->GetEventHandler()->ProcessEvent(down);
    button->GetEventHandler()->ProcessEvent(up);
  }
  EXPECT_EQ(clicks, 3);
  EXPECT_TRUE(button->IsChecked());
}

TEST(COwnerDrawnButton, LoadsItsPictureAndFitsToIt) {
  Frame f;
  const auto dir = std::filesystem::temp_directory_path() / ("vozivo-button-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  // The picture is neither square nor the size of the button, so swapped sides or a missing resize
  // would show up in GetSize.
  ASSERT_TRUE(wxImage(20, 18).SaveFile((dir / "Next.png").string(), wxBITMAP_TYPE_PNG));
  CGdiPlusBitmapResource::SetResourceFolder(wxString(dir.string()));
  auto* button = new COwnerDrawnButton(f.frame, wxID_ANY, wxString(), wxPoint(0, 0), wxSize(60, 40));
  EXPECT_EQ(button->LoadIconsFromResource("Missing"), 1);
  EXPECT_EQ(button->LoadIconsFromResource("Next", COwnerDrawnButton::kSecondGray), 0);
  button->FitToImage();
  EXPECT_EQ(button->GetSize(), wxSize(20, 18));
  EXPECT_EQ(button->RefreshParentBackground(nullptr), 5);
  // The folder setting is static and applies to every later load, so it must stop naming this
  // directory before the directory is removed.
  CGdiPlusBitmapResource::SetResourceFolder(wxString());
  std::filesystem::remove_all(dir);
}

TEST(COwnerDrawnButton, ImagePlacementFollowsTheLayout) {
  Frame f;
  auto* button = new COwnerDrawnButton(f.frame, wxID_ANY, "Go", wxPoint(0, 0), wxSize(100, 40));
  const wxRect item(0, 0, 100, 40);
  // The expected places come from a 100 by 40 item, a 16 by 16 image and a margin of 3. Layout 0
  // centres the image vertically at (40 - 16) / 2 = 12 and starts the caption at 3 + 16 = 19.
  // Layout 2 puts the image at 100 - 16 - 3 = 81 and the caption between 3 and 81. Without text
  // the image is centred both ways at (42, 12). Layout 3 leaves image and caption at the item's
  // own corner.
  struct Case {
    int layout;
    bool text;
    wxRect image, caption;
  } cases[] = {
      {0, true, wxRect(3, 12, 16, 16), wxRect(19, 0, 81, 40)},
      {1, true, wxRect(42, 3, 16, 16), wxRect(0, 16, 100, 24)},
      {2, true, wxRect(81, 12, 16, 16), wxRect(3, 0, 78, 40)},
      {0, false, wxRect(42, 12, 16, 16), item},
      {3, true, wxRect(0, 0, 16, 16), item},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    button->SetImageLayout(c.layout);
    // The caption goes in as the whole item and comes back trimmed, so it has to be reset for each
    // case.
    wxRect caption = item;
    EXPECT_EQ(button->PlaceImage(c.text, item, caption, false, 16, 16), c.image);
    EXPECT_EQ(caption, c.caption);
  }
  button->SetImageLayout(0);
  wxRect caption = item;
  // Pressing moves the image by one pixel each way from its resting place of (42, 12).
  EXPECT_EQ(button->PlaceImage(false, item, caption, true, 16, 16), wxRect(43, 13, 16, 16));  // pressed
}

TEST(CThemedButton, ToolbarStatesFollowHoverPressAndEnable) {
  // The buttons may still paint after the test, until the frame's deferred destruction: their
  // theme helpers live as long as the program, as the dialogs' own helper does.
  static CThemeHelper& theme = *new CThemeHelper();
  static CThemeHelper& none = *new CThemeHelper(false);
  Frame f;
  auto* button = new CThemedButton(f.frame, wxID_ANY, wxString(), wxPoint(10, 10), wxSize(24, 24));
  button->AttachThemeHelper(&theme);
  button->SetToolbarLook(true);
  EXPECT_FALSE(button->GetDrawBorder());
  EXPECT_EQ(button->ThemeState(false, false), themeStateNormal);
  button->SetHover(true);
  EXPECT_EQ(button->ThemeState(false, false), themeStateHot);
  // Hover is still set here: pressed wins over hover, and on the next line disabled wins over
  // pressed.
  EXPECT_EQ(button->ThemeState(true, false), themeStatePressed);
  EXPECT_EQ(button->ThemeState(true, true), themeStateDisabled);
  button->SetHover(false);
  button->SetDefaultButton(true);
  EXPECT_EQ(button->ThemeState(false, false), themeStateNormal);  // toolbar look ignores default
  button->SetToolbarLook(false);
  EXPECT_EQ(button->ThemeState(false, false), themeStateDefaulted);

  // Drawing goes through the theme with the state; the toolbar part when asked.
  button->SetToolbarLook(true);
  // Hover was switched off above and is needed again, or the drawn state would be normal instead
  // of hot.
  button->SetHover(true);
  wxBitmap canvas(24, 24);
  {
    // The inner scope ends the device context, and with it the hold on the bitmap, as soon as the
    // painting is done.
    wxMemoryDC dc(canvas);
    wxRect rect(0, 0, 24, 24);
    button->PaintFace(dc, rect);
  }
  EXPECT_EQ(theme.GetLastDrawnState(), themeStateHot);
  EXPECT_TRUE(theme.GetLastDrawnToolbar());

  // Without the native look: classic, flat, with edges while hovered.
  EXPECT_FALSE(none.IsAppThemed());
  EXPECT_EQ(none.OpenThemeData(button, L"BUTTON"), nullptr);
  auto* classic = new CThemedButton(f.frame, wxID_ANY, "x", wxPoint(40, 10), wxSize(24, 24));
  classic->AttachThemeHelper(&none);
  EXPECT_TRUE(classic->GetDrawBorder());
  EXPECT_TRUE(classic->IsFlat());
}
