/*
 * Checks which picture the skinned buttons paint, how wide they report themselves, and how they
 * turn mouse events into hover changes and clicks. Painting is tested off screen: Painted lets a
 * button draw on a grey bitmap and returns the middle pixel, so plain-coloured pictures from Solid
 * tell which one was chosen. Mouse behaviour is tested with events made by Send, with
 * CountingButton counting the repaints. The buttons are children of the fixture's frame, which
 * destroys them along with itself.
 */
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

#include "PngButton.h"
#include "PngButtonSimple.h"
#include "SkinTestSupport.h"

namespace {

// As large as the field in Painted, so a drawn picture covers the pixel that is read.
wxBitmap Solid(const wxColour& colour) {
  wxImage image(20, 10);
  image.SetRGB(wxRect(0, 0, 20, 10), colour.Red(), colour.Green(), colour.Blue());
  return wxBitmap(image);
}

// The colour of the middle pixel after DrawItem with `state` over a grey field.
template <typename Button>
wxColour Painted(Button& button, int state) {
  wxBitmap target(20, 10, 24);
  {
    // The inner block ends the DC's life before the conversion, because a bitmap should not be
    // read while it is still selected into a DC.
    wxMemoryDC dc(target);
    dc.SetBackground(wxBrush(wxColour(128, 128, 128)));
    dc.Clear();
    button.DrawItem(dc, wxRect(0, 0, 20, 10), state);
  }
  const wxImage image = target.ConvertToImage();
  return wxColour(image.GetRed(10, 5), image.GetGreen(10, 5), image.GetBlue(10, 5));
}

// Counts repaints requested, so hover changes can be checked.
class CountingButton : public CHoverButton {
 public:
  CountingButton(wxWindow* parent, wxWindowID id) : CHoverButton(parent, id, "b", wxDefaultPosition, wxSize(40, 20)) {}
  // Refresh is virtual, so calls made inside CHoverButton are counted too and then passed on.
  int refreshes = 0;
  void Refresh(bool erase = true, const wxRect* rect = nullptr) override {
    ++refreshes;
    CHoverButton::Refresh(erase, rect);
  }
};

void Send(wxWindow* window, wxEventType type, wxPoint at) {
  wxMouseEvent event(type);
  event.SetPosition(at);
  event.SetEventObject(window);
  // Handled at once, without a real pointer or a running event loop, so results can be checked
  // right after the call.
  window->GetEventHandler()->ProcessEvent(event);
}

class SkinButtons : public testing::Test {
 protected:
  void SetUp() override { frame = new wxFrame(nullptr, wxID_ANY, "buttons"); }
  void TearDown() override { frame->Destroy(); }
  wxFrame* frame = nullptr;
};

}  // namespace

TEST_F(SkinButtons, PngButtonPaintsTheStateAndModePicture) {
  int mode = 2;
  // The button keeps the address of `mode`, so the variable has to live as long as the button may
  // paint.
  auto* button = new CPngButton(frame, 283, &mode);
  button->SetImage(CPngButton::kNormal, 2, Solid(*wxBLUE));
  button->SetImage(CPngButton::kPressed, 2, Solid(*wxRED));
  button->SetImage(CPngButton::kHover, 2, Solid(*wxGREEN));
  button->SetImage(CPngButton::kNormal, 0, Solid(*wxWHITE));
  EXPECT_EQ(Painted(*button, 0), *wxBLUE);
  EXPECT_EQ(Painted(*button, CHoverButton::kStateSelected), *wxRED);
  // No disabled picture: a disabled button shows its normal picture, never nothing.
  EXPECT_EQ(Painted(*button, CHoverButton::kStateDisabled), *wxBLUE);
  button->SetImage(CPngButton::kDisabled, 2, Solid(*wxLIGHT_GREY));
  EXPECT_EQ(Painted(*button, CHoverButton::kStateDisabled), *wxLIGHT_GREY);
  mode = 0;  // follows the owner's mode on every paint
  EXPECT_EQ(Painted(*button, 0), *wxWHITE);
  mode = 1;  // nothing for a mode without pictures
  // The grey is Painted's own background, which proves that nothing was drawn.
  EXPECT_EQ(Painted(*button, 0), wxColour(128, 128, 128));
}

TEST_F(SkinButtons, PngButtonWidthIsTheFirstPlacementWithAWidth) {
  int mode = 0;
  CPngButton* button = new CPngButton(frame, 1, &mode);
  EXPECT_EQ(button->GetWidth(), 0);
  button->SetPlacement(2, wxRect(5, 5, 68, 90));
  // Set after mode 2 but expected to win: the search goes by mode number, not by order of calls.
  // Mode 0 has no placement and is passed over, so the width is 30 and not 68.
  button->SetPlacement(1, wxRect(5, 5, 30, 90));
  EXPECT_EQ(button->GetWidth(), 30);
}

TEST_F(SkinButtons, SimpleButtonChoosesByStateOnly) {
  auto* button = new CPngButtonSimple(frame, 1);
  button->m_normal = Solid(*wxBLUE);
  button->m_pressed = Solid(*wxRED);
  button->m_disabled = Solid(*wxBLACK);
  EXPECT_EQ(Painted(*button, 0), *wxBLUE);
  EXPECT_EQ(Painted(*button, CHoverButton::kStateSelected), *wxRED);
  EXPECT_EQ(Painted(*button, CHoverButton::kStateDisabled), *wxBLACK);
}

TEST_F(SkinButtons, HoverFollowsThePointerAndRepaintsOncePerChange) {
  auto* a = new CountingButton(frame, 1);
  auto* b = new CountingButton(frame, 2);
  Send(a, wxEVT_MOTION, {5, 5});
  Send(a, wxEVT_MOTION, {6, 5});  // still over a: no repaint
  EXPECT_TRUE(a->IsHover());
  EXPECT_EQ(a->refreshes, 1);
  // Counts for `a`: one repaint on entering, none for the second move, one on leaving, 2 in all.
  // `b` is only entered, so it has 1.
  Send(a, wxEVT_LEAVE_WINDOW, {50, 5});
  Send(b, wxEVT_MOTION, {5, 5});
  EXPECT_FALSE(a->IsHover());
  EXPECT_TRUE(b->IsHover());
  EXPECT_EQ(a->refreshes, 2);
  EXPECT_EQ(b->refreshes, 1);
}

TEST_F(SkinButtons, ClickSendsTheButtonCommand) {
  auto* button = new CountingButton(frame, 77);
  int clicks = 0;
  // Adds 1 for each command with id 77. The command climbs from the button to its parent, so the
  // frame can count it.
  frame->Bind(wxEVT_BUTTON, [&](wxCommandEvent& e) { clicks += e.GetId() == 77; }, 77);
  Send(button, wxEVT_LEFT_DOWN, {5, 5});
  Send(button, wxEVT_LEFT_UP, {5, 5});
  Send(button, wxEVT_LEFT_DOWN, {5, 5});
  Send(button, wxEVT_LEFT_UP, {200, 5});  // released outside: no click
  // The third press and release hit the button but find it disabled, so of three pairs only the
  // first counts.
  button->Disable();
  Send(button, wxEVT_LEFT_DOWN, {5, 5});
  Send(button, wxEVT_LEFT_UP, {5, 5});
  EXPECT_EQ(clicks, 1);
}
