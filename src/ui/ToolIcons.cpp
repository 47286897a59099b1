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
  dc.DrawText(badge->mark, 18 + (31 - extent.x) / 2, 28 + (21 - extent.y) / 2);
  dc.SelectObject(wxNullBitmap);
  return bitmap;
}
