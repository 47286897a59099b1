/*
 * Draws icons in code: a page with a coloured badge for a tool, and bars or triangles for the
 * preview's navigation. Both functions paint through a wxMemoryDC and release the bitmap from it
 * before returning it.
 */
#include "ToolIcons.h"

#include <wx/dcmemory.h>

namespace {

struct Badge {
  int iconId;
  unsigned char r, g, b;
  const char* mark;
};
const Badge kBadges[] = {
    {91, 0x2E, 0x7D, 0x32, "1|2"}, {92, 0x15, 0x65, 0xC0, "+"},  {93, 0x6A, 0x1B, 0x9A, ">>"},
    {94, 0xEF, 0x6C, 0x00, "&"},   {95, 0xC6, 0x28, 0x28, "x"},  {96, 0x45, 0x5A, 0x64, "***"},
    {1003, 0x00, 0x83, 0x8F, "!"}, {342, 0x37, 0x47, 0x4F, "#"},
};

}  // namespace

wxBitmap MakeToolIcon(int iconId) {
  // An id that is not in the table gets the first entry's badge.
  const Badge* badge = &kBadges[0];
  for (const Badge& b : kBadges) {
    if (b.iconId == iconId) badge = &b;
  }
  wxBitmap bitmap(50, 50);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  // The page with a folded corner.
  dc.SetPen(wxPen(wxColour(90, 90, 90)));
  dc.SetBrush(wxBrush(wxColour(250, 250, 250)));
  wxPoint page[] = {{6, 2}, {30, 2}, {40, 12}, {40, 47}, {6, 47}};
  dc.DrawPolygon(5, page);
  dc.DrawLine(30, 2, 30, 12);
  dc.DrawLine(30, 12, 40, 12);
  dc.SetPen(wxPen(wxColour(170, 170, 170)));
  // Lines at y = 16, 21 and 26 stay clear of the badge, which starts at y = 28.
  for (int y = 16; y <= 26; y += 5) dc.DrawLine(11, y, 34, y);
  // The tool's badge.
  wxColour colour(badge->r, badge->g, badge->b);
  dc.SetPen(wxPen(colour));
  dc.SetBrush(wxBrush(colour));
  dc.DrawRoundedRectangle(18, 28, 31, 21, 4);
  wxFont font(wxFontInfo(9).Bold());
  dc.SetFont(font);
  dc.SetTextForeground(*wxWHITE);
  wxSize extent = dc.GetTextExtent(badge->mark);
  // Centres the mark in the 31 by 21 badge: text measuring 11 by 13 starts at x = 28, y = 32.
  dc.DrawText(badge->mark, 18 + (31 - extent.x) / 2, 28 + (21 - extent.y) / 2);
  dc.SelectObject(wxNullBitmap);
  return bitmap;
}

// MakeNavigationIcon fills the area around its shapes with this colour, so code that masks it out
// has to use the same value.
wxColour NavigationIconBackground() { return wxColour(255, 0, 255); }

wxBitmap MakeNavigationIcon(int iconId) {
  int size = (iconId == 97 || iconId == 102) ? 22 : 23;
  wxBitmap bitmap(size, size, 24);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(wxBrush(NavigationIconBackground()));
  dc.Clear();
  wxColour ink(40, 70, 120);
  dc.SetPen(wxPen(ink));
  dc.SetBrush(wxBrush(ink));
  // Gives 11 for both sizes, 22 and 23, so the shapes share one centre.
  int c = size / 2;
  // The base lies 6 pixels behind the tip and spans 6 above and below the centre. For icon 99 the
  // tip is at x = 14 and the base at x = 8, from y = 5 to 17.
  auto triangle = [&](int tipX, int direction) {  // direction -1 points left, 1 right
    wxPoint points[] = {{tipX, c}, {tipX - 6 * direction, c - 6}, {tipX - 6 * direction, c + 6}};
    dc.DrawPolygon(3, points);
  };
  // An id without a case leaves just the background colour.
  switch (iconId) {
    case 97: dc.DrawRectangle(5, c - 1, size - 10, 3); break;
    case 102:
      dc.DrawRectangle(5, c - 1, size - 10, 3);
      dc.DrawRectangle(c - 1, 5, 3, size - 10);
      break;
    case 98: triangle(c - 3, -1); break;
    case 99: triangle(c + 3, 1); break;
    case 100:
      // The tips are at x = 11 and 17, so the second triangle's base starts where the first one
      // ends. Case 101 mirrors this with tips at 11 and 5.
      triangle(c, 1);
      triangle(c + 6, 1);
      break;
    case 101:
      triangle(c, -1);
      triangle(c - 6, -1);
      break;
  }
  dc.SelectObject(wxNullBitmap);
  return bitmap;
}
