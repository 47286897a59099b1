#include "DialogWithBackground.h"

#include <gtest/gtest.h>

#include <memory>

#include "PngButton.h"
#include "SkinTestSupport.h"
#include "XShapeProbe.h"

namespace {

struct DialogCloser {
  void operator()(wxDialog* d) const { d->Destroy(); }
};
using DialogPtr = std::unique_ptr<CDialogWithBackground, DialogCloser>;

DialogPtr ShowSkinnedWindow(const wxString& title, int mode) {
  UseSourceSkins();
  DialogPtr dialog(new CDialogWithBackground(nullptr, wxID_ANY, title));
  // The plain controls the layout places, as the main window has them.
  for (int id : {skin::kPreview, skin::kStatusPicture, skin::kHorizontalScrollBar, skin::kVerticalScrollBar})
    new wxWindow(dialog.get(), id);
  dialog->Move(40, 30);
  dialog->Show();
  dialog->SetMode(mode);
  PumpEvents();
  return dialog;
}

// The window's outline as the X server keeps it.
wxRegion ServerShape(const std::string& title) {
  wxRegion shape;
  for (const auto& r : ServerShapeRectangles(title, wxGetX11Display())) shape.Union(r[0], r[1], r[2], r[3]);
  return shape;
}

struct Expected {
  int id;
  wxRect rect[3];  // window coordinates; empty when hidden in that mode
};

// The main window's buttons in window coordinates: content-picture y + 52 (top band) - 30 (cut rows).
std::vector<Expected> ExpectedButtons() {
  const wxRect none;
  auto all = [](wxRect r) { return Expected{0, {r, r, r}}; };
  auto nav = [&](int x, int size) { wxRect r(x, 346 + 22, size, size); return Expected{0, {r, none, r}}; };
  auto tool = [&](int x, int y, int width) { return Expected{0, {none, none, wxRect(x, y + 22, width, 90)}}; };
  std::vector<std::pair<int, Expected>> table = {
      {170, all({650, 399 + 22, 131, 47})}, {322, all({723, 1, 40, 18})}, {321, all({699, 1, 24, 18})},
      {130, nav(506, 22)}, {132, nav(533, 22)}, {135, nav(618, 22)}, {138, nav(645, 22)},
      {140, nav(746, 23)}, {147, nav(688, 23)},
      {283, tool(35, 75, 68)}, {282, tool(108, 75, 80)}, {286, tool(193, 75, 84)}, {285, tool(282, 75, 86)},
      {287, tool(374, 75, 86)}, {331, tool(30, 215, 68)}, {284, tool(102, 215, 94)},
      {339, tool(200, 215, 110)}, {340, tool(315, 215, 96)}, {315, tool(35, 345, 78)},
      {316, tool(116, 345, 86)}, {319, tool(207, 345, 80)}, {332, tool(291, 345, 86)},
  };
  std::vector<Expected> out;
  for (auto& [id, e] : table) {
    e.id = id;
    out.push_back(e);
  }
  return out;
}

}  // namespace

TEST(SkinnedWindow, ComposedBackgroundIsTheWindowSize) {
  DialogPtr dialog = ShowSkinnedWindow("skin-size", 2);
  EXPECT_EQ(dialog->GetTopBandHeight(), 52);
  for (int mode = 0; mode < 3; ++mode) EXPECT_EQ(dialog->GetBackground(mode).GetSize(), wxSize(787, 476));
  EXPECT_EQ(dialog->GetClientSize(), wxSize(787, 476));
}

TEST(SkinnedWindow, ShapeExcludesTheKeyColourAndIncludesTheRest) {
  DialogPtr dialog = ShowSkinnedWindow("skin-shape", 0);
  const wxRegion shape = ServerShape("skin-shape");
  ASSERT_FALSE(shape.IsEmpty()) << "no shape on the window";
  const wxImage background = dialog->GetBackground(0).ConvertToImage();
  int keyPixels = 0;
  for (int y = 0; y < background.GetHeight(); ++y)
    for (int x = 0; x < background.GetWidth(); ++x) {
      const bool key = background.GetRed(x, y) == 255 && background.GetGreen(x, y) == 0 &&
                       background.GetBlue(x, y) == 255;
      keyPixels += key;
      ASSERT_EQ(shape.Contains(x, y) == wxInRegion, !key) << "pixel " << x << "," << y;
    }
  EXPECT_GT(keyPixels, 0) << "the skin should cut the window's corners";
  EXPECT_EQ(shape.Contains(0, 0), wxOutRegion);
  EXPECT_EQ(shape.Contains(786, 475), wxOutRegion);
}

TEST(SkinnedWindow, ImageButtonsSitAtTheirPlacesInEachMode) {
  DialogPtr dialog = ShowSkinnedWindow("skin-layout", 0);
  const std::vector<Expected> expected = ExpectedButtons();
  ASSERT_EQ(dialog->GetSkinButtons().size(), expected.size());
  for (int mode : {0, 1, 2, 0}) {
    dialog->SetMode(mode);
    for (const Expected& e : expected) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << ", button " << e.id);
      wxWindow* window = dialog->FindWindow(e.id);
      ASSERT_NE(dynamic_cast<CPngButton*>(window), nullptr);
      EXPECT_EQ(window->IsShown(), !e.rect[mode].IsEmpty());
      if (!e.rect[mode].IsEmpty()) {
        EXPECT_EQ(window->GetRect(), e.rect[mode]);
      }
    }
  }
}

TEST(SkinnedWindow, ModesShowTheirControls) {
  DialogPtr dialog = ShowSkinnedWindow("skin-controls", 1);
  auto shown = [&](int id) { return dialog->FindWindow(id)->IsShown(); };
  // Creator: no preview, scroll bars, labels or navigation.
  for (int id : {int(skin::kPreview), int(skin::kHorizontalScrollBar), int(skin::kVerticalScrollBar), int(skin::kPageLabel),
                 int(skin::kZoomLabel), 130, 132, 135, 138, 140, 147})
    EXPECT_FALSE(shown(id)) << id;
  EXPECT_TRUE(shown(skin::kStatusLine));
  EXPECT_TRUE(shown(skin::kStatusPicture));
  // Page tools: the preview, no status line or picture.
  dialog->SetMode(2);
  EXPECT_TRUE(shown(skin::kPreview));
  EXPECT_TRUE(shown(skin::kPageLabel));
  EXPECT_FALSE(shown(skin::kStatusLine));
  EXPECT_FALSE(shown(skin::kStatusPicture));
  EXPECT_EQ(dialog->FindWindow(skin::kPageLabel)->GetRect(), wxRect(565, 372, 43, 12));
  EXPECT_EQ(dialog->FindWindow(skin::kPreview)->GetPosition(), wxPoint(505, 59));
  // The same mode again lays nothing out.
  dialog->FindWindow(283)->Move(0, 0);
  dialog->SetMode(2);
  EXPECT_EQ(dialog->FindWindow(283)->GetPosition(), wxPoint(0, 0));
}

TEST(SkinnedWindow, ButtonFacesShowTheBackgroundUnderTheirTransparentParts) {
  DialogPtr dialog = ShowSkinnedWindow("skin-faces", 2);
  auto* split = dynamic_cast<CPngButton*>(dialog->FindWindow(283));
  ASSERT_NE(split, nullptr);
  const wxImage face = split->GetImage(CPngButton::kNormal, 2).ConvertToImage();
  const wxImage background = dialog->GetBackground(2).ConvertToImage();
  const wxPoint at = split->GetPlacement(2).GetTopLeft();
  // The picture's corner is transparent: the face there is the background.
  EXPECT_EQ(face.GetRed(0, 0), background.GetRed(at.x, at.y));
  EXPECT_EQ(face.GetGreen(0, 0), background.GetGreen(at.x, at.y));
  EXPECT_EQ(face.GetBlue(0, 0), background.GetBlue(at.x, at.y));
  // Hidden in modes 0 and 1: no pictures there.
  EXPECT_FALSE(split->GetImage(CPngButton::kNormal, 0).IsOk());
}

TEST(SkinnedWindow, DraggingTheTopBandMovesTheWindow) {
  DialogPtr dialog = ShowSkinnedWindow("skin-drag", 2);
  const wxPoint start = dialog->GetPosition();
  // Mouse events as the toolkit delivers them to the dialog (client coordinates).
  auto send = [&](wxEventType type, wxPoint at, bool leftDown) {
    wxMouseEvent event(type);
    event.SetPosition(at);
    event.m_leftDown = leftDown;
    event.SetEventObject(dialog.get());
    dialog->GetEventHandler()->ProcessEvent(event);
  };
  // Presses at a client point, moves the pointer by `by` and releases; whether the press began a drag.
  auto drag = [&](wxPoint client, wxPoint by) {
    send(wxEVT_LEFT_DOWN, client, true);
    const bool dragging = dialog->IsDragging();
    // While the window follows the pointer, the pointer's client position stays where it was pressed.
    const wxPoint screenTarget = dialog->ClientToScreen(client) + by;
    send(wxEVT_MOTION, screenTarget - dialog->GetScreenPosition(), true);
    send(wxEVT_LEFT_UP, dialog->ScreenToClient(screenTarget), false);
    return dragging;
  };
  EXPECT_TRUE(drag(wxPoint(300, 30), wxPoint(40, 25)));
  EXPECT_FALSE(dialog->IsDragging());
  EXPECT_EQ(dialog->GetPosition(), start + wxPoint(40, 25));
  // Below the band the window stays where it is.
  const wxPoint moved = dialog->GetPosition();
  EXPECT_FALSE(drag(wxPoint(300, 200), wxPoint(40, 25)));
  EXPECT_EQ(dialog->GetPosition(), moved);
}
