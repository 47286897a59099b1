/*
 * Tests the page range cell in the selected row of a list box: its position, its editing and its
 * highlighting. The fixture sends mouse and focus events straight to the controls and reads
 * results from the row structures the list points to. Colours are checked by drawing a row into a
 * bitmap and searching its pixels.
 */
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include "NiceListBoxWithPageRanges.h"
#include "SkinTestSupport.h"

namespace {

class PageRangeListBox : public testing::Test {
 protected:
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, "ranges", wxPoint(10, 10), wxSize(400, 200));
    list = new CNiceListBoxWithPageRanges(frame, 300, wxPoint(0, 0), wxSize(400, 200));
    list->Append("report.pdf", &rows[0]);
    list->Append("appendix.pdf", &rows[1]);
    frame->Show();
    list->SetSelection(1);
    PumpEvents(5);
  }
  // Gone at once: the list must not paint after the rows it points to have gone.
  void TearDown() override { delete frame; }

  // Goes to the list's event handler directly, so the real pointer plays no part.
  void Mouse(wxEventType type, wxPoint at) {
    wxMouseEvent event(type);
    event.SetPosition(at);
    event.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(event);
  }
  // Clicks the range cell, types `text` into the editor that opens and leaves it.
  void EditRange(const wxString& text) {
    const wxPoint centre = list->RangeCell().GetPosition() + wxPoint(5, 5);
    // Press and release are sent separately because the cell is first only pressed; the editor is
    // expected after the release.
    Mouse(wxEVT_LEFT_DOWN, centre);
    EXPECT_TRUE(list->IsCellPressed());
    Mouse(wxEVT_LEFT_UP, centre);
    ASSERT_TRUE(list->GetRangeEdit()->IsShown());
    list->GetRangeEdit()->SetValue(text);
    // Sent by hand, so the test does not depend on the desktop giving the window focus.
    wxFocusEvent leave(wxEVT_KILL_FOCUS, list->GetRangeEdit()->GetId());
    leave.SetEventObject(list->GetRangeEdit());
    list->GetRangeEdit()->GetEventHandler()->ProcessEvent(leave);
    EXPECT_FALSE(list->GetRangeEdit()->IsShown());
  }
  // Whether the selected row's cell shows text in the colour of a changed range.
  bool CellShowsChangedColour() {
    const wxRect item = list->GetItemRect(1);
    wxBitmap bitmap(item.width, item.height, 24);
    {
      wxMemoryDC dc(bitmap);
      // Moves the row's top left corner to the bitmap's origin, since DrawItem gets list
      // coordinates.
      dc.SetDeviceOrigin(-item.x, -item.y);
      list->DrawItem(dc, item, 1, true);
    }
    const wxImage image = bitmap.ConvertToImage();
    const wxColour blue = CNiceListBoxWithPageRanges::kChangedRangeColour;
    // Searches from 83% of the width, where the cell begins; a difference below 30 per channel
    // allows for smoothed text edges.
    for (int y = 0; y < image.GetHeight(); ++y)
      for (int x = item.width * 83 / 100; x < image.GetWidth(); ++x)
        if (std::abs(image.GetRed(x, y) - blue.Red()) < 30 && std::abs(image.GetGreen(x, y) - blue.Green()) < 30 &&
            std::abs(image.GetBlue(x, y) - blue.Blue()) < 30)
          return true;
    return false;
  }

  // The two ranges of a row start out equal, so nothing counts as changed at first.
  PageRangeRow rows[2] = {{u"", u"1-12", u"1-12"}, {u"", u"1-3", u"1-3"}};
  wxFrame* frame = nullptr;
  CNiceListBoxWithPageRanges* list = nullptr;
};

}  // namespace

TEST_F(PageRangeListBox, RangeCellIsTheRightPartOfTheSelectedRow) {
  const wxRect item = list->GetItemRect(1);
  const wxRect cell = list->RangeCell();
  // Integer arithmetic: a row 400 pixels wide has its cell start at 332.
  EXPECT_EQ(cell.x, item.x + item.width * 83 / 100);
  EXPECT_EQ(cell.GetRight(), item.GetRight());
  EXPECT_EQ(cell.y, item.y);
  list->SetSelection(wxNOT_FOUND);
  EXPECT_TRUE(list->RangeCell().IsEmpty());
}

TEST_F(PageRangeListBox, ValidRangeIsStoredAsTypedAndDrawnInBlue) {
  EXPECT_FALSE(CellShowsChangedColour());
  EditRange("2 - 3,  1");
  // The text is kept as typed, with its spaces.
  EXPECT_EQ(rows[1].range, u"2 - 3,  1");
  EXPECT_TRUE(CellShowsChangedColour());
  EditRange("1-3");  // back to the default: normal colour again
  EXPECT_FALSE(CellShowsChangedColour());
}

TEST_F(PageRangeListBox, InvalidRangeKeepsThePreviousOne) {
  for (const char* bad : {"abc", "0", "3-", ""}) {
    SCOPED_TRACE(bad);
    EditRange(bad);
    EXPECT_EQ(rows[1].range, u"1-3");
  }
  EXPECT_EQ(rows[0].range, u"1-12");
}

TEST_F(PageRangeListBox, PointerOverTheCellMakesItHot) {
  const wxPoint inside = list->RangeCell().GetPosition() + wxPoint(3, 3);
  Mouse(wxEVT_MOTION, inside);
  EXPECT_TRUE(list->IsCellHot());
  // Same height but far left, so still on the row and outside the cell.
  Mouse(wxEVT_MOTION, wxPoint(5, inside.y));
  EXPECT_FALSE(list->IsCellHot());
  Mouse(wxEVT_MOTION, inside);
  // Leaving the window must clear the state too, without a motion event outside the cell.
  Mouse(wxEVT_LEAVE_WINDOW, wxPoint(-5, -5));
  EXPECT_FALSE(list->IsCellHot());
}
