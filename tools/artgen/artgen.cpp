// Draws every picture of the program's skin from code and writes them as PNG files named after
// their resource ids. The outputs are committed under resources/skins, so that a build never needs
// this program; run tools/artgen/build.sh after changing a drawing.
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/wx.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Set once in main from the command line, before the first picture is saved; Canvas::Save builds
// each path from it.
wxString g_outDir;

// One palette for every picture, so that the window reads as one piece.
const wxColour kMagenta(255, 0, 255);
const wxColour kBandTop(0x26, 0x4B, 0x77);
const wxColour kBandBottom(0x17, 0x31, 0x52);
const wxColour kAccent(0x3E, 0x86, 0xD6);
const wxColour kAccentDark(0x2A, 0x63, 0xA8);
const wxColour kPageBg(0xED, 0xF1, 0xF6);
const wxColour kCard(0xFF, 0xFF, 0xFF);
const wxColour kCardBorder(0xD3, 0xDB, 0xE6);
const wxColour kInk(0x25, 0x34, 0x48);
const wxColour kMuted(0x6A, 0x7A, 0x8E);
const wxColour kHoverFill(0xF4, 0xF8, 0xFD);
const wxColour kHoverBorder(0x9C, 0xC0, 0xEA);
const wxColour kPressedFill(0xDA, 0xE7, 0xF7);
const wxColour kRed(0xD6, 0x45, 0x3D);
const wxColour kGreen(0x3C, 0x9A, 0x5F);

// The window is 787 wide; the content picture is shown from its row 30 at window row 52.
constexpr int kWidth = 787;
constexpr int kContentHeight = 500;
// 52 - 30 = 22: subtracting this from a window row gives the row in the content picture.
constexpr int kContentToWindow = 22;

// An image together with the context that draws on it. The order of the members matters: gc is
// declared last and so destroyed first, while the image it writes back to still exists.
struct Canvas {
  wxImage image;
  std::unique_ptr<wxGraphicsContext> gc;

  Canvas(int w, int h, bool transparent, const wxColour& bg = *wxWHITE) : image(w, h) {
    image.SetRGB(wxRect(0, 0, w, h), bg.Red(), bg.Green(), bg.Blue());
    if (transparent) {
      image.InitAlpha();
      // InitAlpha leaves the channel opaque, so it is cleared here; otherwise the background
      // colour would show wherever nothing is drawn.
      std::fill(image.GetAlpha(), image.GetAlpha() + w * h, 0);
    }
    // Asking for the Cairo renderer by name keeps the drawing independent of the platform's
    // default renderer.
    gc.reset(wxGraphicsRenderer::GetCairoRenderer()->CreateContextFromImage(image));
    gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
  }
  // Ends drawing: the context writes its pixels back into the image when it goes.
  void Flush() { gc.reset(); }
  // Flushes first, because the drawing is not in the image until the context is gone. Flushing
  // twice does no harm, so callers that edited pixels after their own Flush can use it too.
  // Nothing may be drawn afterwards, since gc is then null. A failed write ends the program with
  // status 1.
  void Save(int id) {
    Flush();
    wxString path = wxString::Format("%s/%d.png", g_outDir, id);
    if (!image.SaveFile(path, wxBITMAP_TYPE_PNG)) {
      std::fprintf(stderr, "cannot write %s\n", path.utf8_str().data());
      std::exit(1);
    }
  }
};

// wxGraphicsPenInfo keeps fractional widths such as 1.6, as well as caps and joins, in one
// expression.
void SetPen(wxGraphicsContext& gc, const wxGraphicsPenInfo& info) { gc.SetPen(gc.CreatePen(info)); }

// Sizes are in pixels, not points, so the text does not depend on the screen's resolution. The
// fraction is dropped: 11.5 and 11 give the same font.
wxFont Font(double px, bool bold = false) {
  wxFont f(wxFontInfo(wxSize(0, static_cast<int>(px))).Family(wxFONTFAMILY_SWISS).FaceName("DejaVu Sans"));
  f.SetPixelSize(wxSize(0, static_cast<int>(px)));
  if (bold) f.SetWeight(wxFONTWEIGHT_BOLD);
  return f;
}

// The point (x, y) is the top left corner of the text, not its baseline.
void Text(wxGraphicsContext& gc, const wxString& s, double x, double y, double px, const wxColour& c,
          bool bold = false) {
  gc.SetFont(Font(px, bold), c);
  gc.DrawText(s, x, y);
}

// Measures with the font that Text would choose, so size and weight must be those used for
// drawing. The colour has no effect on the width, but the context keeps this font until the next
// SetFont.
double TextWidth(wxGraphicsContext& gc, const wxString& s, double px, bool bold = false) {
  gc.SetFont(Font(px, bold), *wxBLACK);
  double w, h;
  gc.GetTextExtent(s, &w, &h);
  return w;
}

void CentredText(wxGraphicsContext& gc, const wxString& s, double cx, double y, double px, const wxColour& c,
                 bool bold = false) {
  Text(gc, s, cx - TextWidth(gc, s, px, bold) / 2, y, px, c, bold);
}

// An invalid colour, written wxColour() by the callers, leaves out the fill or the border. Callers
// with a one-pixel border pass coordinates ending in .5, so that the line covers whole pixels and
// is not smeared over two rows.
void RoundRect(wxGraphicsContext& gc, double x, double y, double w, double h, double r, const wxColour& fill,
               const wxColour& border, double pen = 1.0) {
  gc.SetBrush(fill.IsOk() ? wxBrush(fill) : *wxTRANSPARENT_BRUSH);
  gc.SetPen(border.IsOk() ? wxPen(border, pen) : *wxTRANSPARENT_PEN);
  gc.DrawRoundedRectangle(x, y, w, h, r);
}

// The round caps reach half the width past both end points, which counts when a line has to stay
// inside a box.
void Line(wxGraphicsContext& gc, double x1, double y1, double x2, double y2, const wxColour& c, double w) {
  SetPen(gc, wxGraphicsPenInfo(c).Width(w).Cap(wxCAP_ROUND).Join(wxJOIN_ROUND));
  gc.StrokeLine(x1, y1, x2, y2);
}

// A sheet of paper with a folded corner, the motif of every tool picture.
void Page(wxGraphicsContext& gc, double x, double y, double w, double h, const wxColour& ink,
          const wxColour& fill = kCard) {
  // The fold takes 30 percent of the width, so a page 24 wide loses a corner of 7.2 by 7.2.
  double fold = w * 0.3;
  wxGraphicsPath p = gc.CreatePath();
  p.MoveToPoint(x, y);
  p.AddLineToPoint(x + w - fold, y);
  p.AddLineToPoint(x + w, y + fold);
  p.AddLineToPoint(x + w, y + h);
  p.AddLineToPoint(x, y + h);
  p.CloseSubpath();
  gc.SetBrush(wxBrush(fill));
  SetPen(gc, wxGraphicsPenInfo(ink).Width(1.6).Join(wxJOIN_ROUND));
  gc.DrawPath(p);
  // The crease is stroked with the pen still set from the outline, and after it, since the filled
  // sheet would cover it.
  wxGraphicsPath f = gc.CreatePath();
  f.MoveToPoint(x + w - fold, y);
  f.AddLineToPoint(x + w - fold, y + fold);
  f.AddLineToPoint(x + w, y + fold);
  gc.StrokePath(f);
}

void PageLines(wxGraphicsContext& gc, double x, double y, double w, int n, const wxColour& c) {
  // Rows are 5 apart, and every third one is cut to 60 percent like the end of a paragraph: with w
  // = 10 the third line is 6 long.
  for (int i = 0; i < n; ++i) Line(gc, x, y + i * 5, x + w * (i % 3 == 2 ? 0.6 : 1.0), y + i * 5, c, 1.4);
}

void Arrow(wxGraphicsContext& gc, double x1, double y1, double x2, double y2, const wxColour& c, double w = 2.2) {
  Line(gc, x1, y1, x2, y2, c, w);
  // atan2 gives the direction for vertical and leftward shafts too. The head's other corners lie
  // 5.5 behind the tip, turned 0.5 radians to either side: a rightward arrow ending at (20, 20)
  // gets corners near (15.2, 22.6) and (15.2, 17.4).
  double a = std::atan2(y2 - y1, x2 - x1);
  double s = 5.5;
  wxGraphicsPath p = gc.CreatePath();
  p.MoveToPoint(x2, y2);
  p.AddLineToPoint(x2 - s * std::cos(a - 0.5), y2 - s * std::sin(a - 0.5));
  p.AddLineToPoint(x2 - s * std::cos(a + 0.5), y2 - s * std::sin(a + 0.5));
  p.CloseSubpath();
  gc.SetBrush(wxBrush(c));
  SetPen(gc, wxGraphicsPenInfo(c).Width(1).Join(wxJOIN_ROUND));
  gc.DrawPath(p);
}

void Disc(wxGraphicsContext& gc, double cx, double cy, double r, const wxColour& fill) {
  // Without a pen the disc is exactly r in radius, as no outline adds to it.
  gc.SetBrush(wxBrush(fill));
  gc.SetPen(*wxTRANSPARENT_PEN);
  gc.DrawEllipse(cx - r, cy - r, 2 * r, 2 * r);
}

// A new value needs a case in ToolIcon, which has no default and would draw nothing for it, and a
// row in main's table to be saved at all.
enum class Tool { Split, Merge, Extract, Insert, Delete, Sign, Passwords, Permissions, Encrypt, Watermark,
                  Bookmark, Stamp, Attach };

// Each tool picture fills a 40 x 40 box at (x, y).
void ToolIcon(wxGraphicsContext& gc, Tool t, double x, double y) {
  const wxColour ink = kInk;
  const wxColour line(0xB8, 0xC4, 0xD3);
  switch (t) {
    case Tool::Split:
      Page(gc, x + 2, y + 6, 17, 24, ink);
      Page(gc, x + 21, y + 6, 17, 24, ink);
      PageLines(gc, x + 5, y + 16, 10, 3, line);
      PageLines(gc, x + 24, y + 16, 10, 3, line);
      Arrow(gc, x + 16, y + 36, x + 4, y + 36, kAccent, 2);
      Arrow(gc, x + 24, y + 36, x + 36, y + 36, kAccent, 2);
      break;
    case Tool::Merge:
      Page(gc, x + 1, y + 1, 15, 19, ink);
      Page(gc, x + 24, y + 1, 15, 19, ink);
      // The merged page is drawn after both sources because it overlaps their lower inner corners
      // and must lie on top.
      Page(gc, x + 11, y + 17, 18, 22, ink, wxColour(0xE4, 0xEE, 0xFA));
      PageLines(gc, x + 14, y + 27, 10, 3, line);
      Arrow(gc, x + 8, y + 22, x + 10, y + 29, kAccent, 2);
      Arrow(gc, x + 32, y + 22, x + 30, y + 29, kAccent, 2);
      break;
    case Tool::Extract:
      Page(gc, x + 4, y + 4, 22, 30, ink);
      PageLines(gc, x + 8, y + 16, 13, 4, line);
      Page(gc, x + 22, y + 16, 14, 19, ink, wxColour(0xE4, 0xEE, 0xFA));
      Arrow(gc, x + 16, y + 28, x + 28, y + 8, kAccent, 2.2);
      break;
    case Tool::Insert:
      Page(gc, x + 12, y + 4, 24, 32, ink);
      PageLines(gc, x + 16, y + 17, 14, 4, line);
      // The arrow starts outside the sheet and ends 8 units inside its left edge, so it has to
      // follow the page.
      Arrow(gc, x + 1, y + 20, x + 20, y + 20, kAccent, 2.4);
      break;
    case Tool::Delete:
      Page(gc, x + 7, y + 3, 24, 32, ink);
      PageLines(gc, x + 11, y + 16, 14, 4, line);
      // Centre 29 and radius 9 reach 38, which keeps the badge inside the 40-unit box. The cross
      // runs from 25.5 to 32.5, centred on the same point.
      Disc(gc, x + 29, y + 29, 9, kRed);
      Line(gc, x + 25.5, y + 25.5, x + 32.5, y + 32.5, *wxWHITE, 2.2);
      Line(gc, x + 32.5, y + 25.5, x + 25.5, y + 32.5, *wxWHITE, 2.2);
      break;
    case Tool::Sign: {
      Page(gc, x + 4, y + 3, 24, 32, ink);
      wxGraphicsPath p = gc.CreatePath();
      p.MoveToPoint(x + 7, y + 28);
      p.AddCurveToPoint(x + 10, y + 20, x + 13, y + 20, x + 13, y + 27);
      // The first control point lies straight below the point where the previous curve ended, in
      // line with that curve's last control point, so the signature passes through the join
      // without a kink.
      p.AddCurveToPoint(x + 13, y + 32, x + 18, y + 22, x + 21, y + 27);
      gc.SetBrush(*wxTRANSPARENT_BRUSH);
      SetPen(gc, wxGraphicsPenInfo(kAccent).Width(1.8).Cap(wxCAP_ROUND));
      gc.StrokePath(p);
      // pen
      Line(gc, x + 24, y + 30, x + 37, y + 12, kAccentDark, 4.5);
      Line(gc, x + 24, y + 30, x + 22.5, y + 33.5, ink, 1.8);
      break;
    }
    case Tool::Passwords: {
      Disc(gc, x + 13, y + 20, 9, kAccent);
      // The hole in the key is painted white, not left open, so it stays white on the hover and
      // pressed backgrounds.
      Disc(gc, x + 13, y + 20, 3.5, *wxWHITE);
      Line(gc, x + 20, y + 20, x + 37, y + 20, kAccent, 4);
      Line(gc, x + 31, y + 20, x + 31, y + 27, kAccent, 3.5);
      Line(gc, x + 36, y + 20, x + 36, y + 25, kAccent, 3.5);
      for (int i = 0; i < 4; ++i) Disc(gc, x + 8 + i * 8, y + 35, 2, ink);
      break;
    }
    case Tool::Permissions: {
      wxGraphicsPath p = gc.CreatePath();
      p.MoveToPoint(x + 20, y + 3);
      p.AddLineToPoint(x + 34, y + 8);
      // The two curves mirror each other about x + 20 (34 and 6, 29 and 11), so a change to one
      // side of the shield needs the same change on the other.
      p.AddCurveToPoint(x + 34, y + 24, x + 29, y + 32, x + 20, y + 37);
      p.AddCurveToPoint(x + 11, y + 32, x + 6, y + 24, x + 6, y + 8);
      p.CloseSubpath();
      gc.SetBrush(wxBrush(wxColour(0xE4, 0xEE, 0xFA)));
      SetPen(gc, wxGraphicsPenInfo(kAccentDark).Width(2).Join(wxJOIN_ROUND));
      gc.DrawPath(p);
      wxGraphicsPath c = gc.CreatePath();
      c.MoveToPoint(x + 13, y + 20);
      c.AddLineToPoint(x + 18, y + 25);
      c.AddLineToPoint(x + 27, y + 14);
      gc.SetBrush(*wxTRANSPARENT_BRUSH);
      SetPen(gc, wxGraphicsPenInfo(kGreen).Width(3).Cap(wxCAP_ROUND).Join(wxJOIN_ROUND));
      gc.StrokePath(c);
      break;
    }
    case Tool::Encrypt: {
      gc.SetBrush(*wxTRANSPARENT_BRUSH);
      SetPen(gc, wxGraphicsPenInfo(ink).Width(3.2));
      wxGraphicsPath shackle = gc.CreatePath();
      shackle.MoveToPoint(x + 12, y + 18);
      shackle.AddLineToPoint(x + 12, y + 12);
      // With y growing downwards, the clockwise arc from pi to 2 pi passes over the top, from (12,
      // 12) to (28, 12), where the straight legs meet it.
      shackle.AddArc(x + 20, y + 12, 8, M_PI, 2 * M_PI, true);
      shackle.AddLineToPoint(x + 28, y + 18);
      gc.StrokePath(shackle);
      // The body starts one unit above the lower ends of the shackle and is drawn later, so it
      // hides them.
      RoundRect(gc, x + 7, y + 17, 26, 20, 3, kAccent, kAccentDark, 1.2);
      Disc(gc, x + 20, y + 25, 3, *wxWHITE);
      Line(gc, x + 20, y + 26, x + 20, y + 31, *wxWHITE, 2.2);
      break;
    }
    case Tool::Watermark: {
      Page(gc, x + 6, y + 3, 26, 34, ink);
      // A faint drop across the page, the usual sign for a watermark.
      wxGraphicsPath drop = gc.CreatePath();
      drop.MoveToPoint(x + 19, y + 13);
      drop.AddCurveToPoint(x + 24, y + 20, x + 26, y + 23, x + 26, y + 26);
      // Here the clockwise arc from 0 to pi runs through the bottom, from (26, 26) to (12, 26).
      // The side curves mirror each other about x + 19.
      drop.AddArc(x + 19, y + 26, 7, 0, M_PI, true);
      drop.AddCurveToPoint(x + 12, y + 23, x + 14, y + 20, x + 19, y + 13);
      drop.CloseSubpath();
      gc.SetBrush(wxBrush(wxColour(0x9C, 0xC4, 0xEE)));
      SetPen(gc, wxGraphicsPenInfo(kAccent).Width(1.4).Join(wxJOIN_ROUND));
      gc.DrawPath(drop);
      break;
    }
    case Tool::Bookmark: {
      Page(gc, x + 5, y + 4, 26, 33, ink);
      PageLines(gc, x + 9, y + 20, 15, 3, line);
      wxGraphicsPath p = gc.CreatePath();
      p.MoveToPoint(x + 20, y + 2);
      p.AddLineToPoint(x + 30, y + 2);
      p.AddLineToPoint(x + 30, y + 19);
      // This point sits 4.5 above the two lower corners and cuts the notch into the ribbon's end.
      p.AddLineToPoint(x + 25, y + 14.5);
      p.AddLineToPoint(x + 20, y + 19);
      p.CloseSubpath();
      gc.SetBrush(wxBrush(kRed));
      SetPen(gc, wxGraphicsPenInfo(wxColour(0xA8, 0x2E, 0x28)).Width(1).Join(wxJOIN_ROUND));
      gc.DrawPath(p);
      break;
    }
    case Tool::Stamp: {
      RoundRect(gc, x + 15, y + 3, 10, 14, 4, kAccentDark, wxColour());
      RoundRect(gc, x + 8, y + 16, 24, 7, 2, kAccent, kAccentDark, 1);
      RoundRect(gc, x + 5, y + 23, 30, 5, 1.5, kInk, wxColour());
      Line(gc, x + 5, y + 35, x + 35, y + 35, kRed, 2.4);
      break;
    }
    case Tool::Attach: {
      Page(gc, x + 4, y + 6, 24, 31, ink);
      PageLines(gc, x + 8, y + 19, 14, 4, line);
      wxGraphicsPath p = gc.CreatePath();
      p.MoveToPoint(x + 29, y + 26);
      p.AddLineToPoint(x + 29, y + 8);
      // The arcs take over exactly where the lines stop: 32.5 - 3.5 = 29 and 32.5 + 3.5 = 36 at
      // the top, 31 + 5 = 36 and 31 - 5 = 26 at the bottom. AddArc would bridge any gap with a
      // straight line, so centres and radii have to change together with the lines.
      p.AddArc(x + 32.5, y + 8, 3.5, M_PI, 2 * M_PI, true);
      p.AddLineToPoint(x + 36, y + 27);
      p.AddArc(x + 31, y + 27, 5, 0, M_PI, true);
      p.AddLineToPoint(x + 26, y + 12);
      gc.SetBrush(*wxTRANSPARENT_BRUSH);
      SetPen(gc, wxGraphicsPenInfo(kMuted).Width(2).Cap(wxCAP_ROUND));
      gc.StrokePath(p);
      break;
    }
  }
}

enum class Face { Normal, Hover, Pressed };

// One row of main's table: the picture's width in pixels, its label and the resource ids, which
// become the file names of the three faces. The height is the same for all tools.
struct ToolButton {
  Tool tool;
  int width;
  const char* label;
  int normal, hover, pressed;
};

void DrawToolButton(const ToolButton& b, Face face, int id) {
  Canvas c(b.width, 90, true);
  wxGraphicsContext& gc = *c.gc;
  // The normal face gets no background and stays transparent around icon and label, so the card
  // beneath shows through.
  if (face == Face::Hover) RoundRect(gc, 1.5, 1.5, b.width - 3, 87, 8, kHoverFill, kHoverBorder, 1.2);
  if (face == Face::Pressed) RoundRect(gc, 1.5, 1.5, b.width - 3, 87, 8, kPressedFill, kAccentDark, 1.2);
  // The pressed face moves icon and label one pixel right and down while its frame stays in place.
  double shift = face == Face::Pressed ? 1 : 0;
  // Centres the 40-unit icon: a button 68 wide puts it at x = 14.
  ToolIcon(gc, b.tool, (b.width - 40) / 2.0 + shift, 12 + shift);
  // The label starts at 12 pixels and shrinks until it leaves 4 pixels free on each side, so a
  // button 68 wide allows 60. Shrinking stops at 9 even if the label is still wider, which makes
  // the width in the table matter for long labels.
  double px = 12;
  while (px > 9 && TextWidth(gc, b.label, px, true) > b.width - 8) px -= 0.5;
  CentredText(gc, b.label, b.width / 2.0 + shift, 62 + shift, px, face == Face::Pressed ? kAccentDark : kInk,
              true);
  c.Save(id);
}

enum class Glyph { First, Previous, Next, Last, ZoomIn, ZoomOut };

// Here x is the left edge whichever way the triangle points, while cy is its vertical middle. The
// tip is at x when left is set and at x + w otherwise.
void Triangle(wxGraphicsContext& gc, double x, double cy, double w, double h, bool left, const wxColour& c) {
  wxGraphicsPath p = gc.CreatePath();
  if (left) {
    p.MoveToPoint(x + w, cy - h / 2);
    p.AddLineToPoint(x, cy);
    p.AddLineToPoint(x + w, cy + h / 2);
  } else {
    p.MoveToPoint(x, cy - h / 2);
    p.AddLineToPoint(x + w, cy);
    p.AddLineToPoint(x, cy + h / 2);
  }
  p.CloseSubpath();
  gc.SetBrush(wxBrush(c));
  gc.SetPen(*wxTRANSPARENT_PEN);
  gc.FillPath(p);
}

void DrawNavButton(Glyph g, int size, Face face, int id) {
  Canvas c(size, size, true);
  wxGraphicsContext& gc = *c.gc;
  wxColour fill = face == Face::Normal ? kCard : face == Face::Hover ? kHoverFill : kAccent;
  wxColour border = face == Face::Normal ? kCardBorder : face == Face::Hover ? kHoverBorder : kAccentDark;
  wxColour ink = face == Face::Pressed ? *wxWHITE : kInk;
  // Inset by half a pixel and one pixel smaller than the picture, so the border falls on the
  // outermost pixels and is not clipped.
  RoundRect(gc, 0.5, 0.5, size - 1, size - 1, 4, fill, border, 1);
  double m = size / 2.0;
  switch (g) {
    case Glyph::First:
      // First and Last mirror each other about the middle: bar at -4.5 and triangle from -3 to 4
      // here, triangle from -4 to 3 and bar at 4.5 there.
      Line(gc, m - 4.5, m - 4.5, m - 4.5, m + 4.5, ink, 1.8);
      Triangle(gc, m - 3, m, 7, 9, true, ink);
      break;
    case Glyph::Previous: Triangle(gc, m - 3.5, m, 7, 9, true, ink); break;
    case Glyph::Next: Triangle(gc, m - 3.5, m, 7, 9, false, ink); break;
    case Glyph::Last:
      Triangle(gc, m - 4, m, 7, 9, false, ink);
      Line(gc, m + 4.5, m - 4.5, m + 4.5, m + 4.5, ink, 1.8);
      break;
    case Glyph::ZoomIn:
      Line(gc, m - 5, m, m + 5, m, ink, 2);
      Line(gc, m, m - 5, m, m + 5, ink, 2);
      break;
    case Glyph::ZoomOut: Line(gc, m - 5, m, m + 5, m, ink, 2); break;
  }
  c.Save(id);
}

void DrawCaptionButton(bool close, Face face, int id) {
  int w = close ? 40 : 24;
  Canvas c(w, 18, true);
  wxGraphicsContext& gc = *c.gc;
  // In the normal state just the white sign is drawn, and the band behind the button shows
  // through. Hover and pressed add a fill, red for the close button and blue for the other.
  if (face != Face::Normal) {
    wxColour fill = close ? (face == Face::Hover ? kRed : wxColour(0xA8, 0x2E, 0x28))
                          : (face == Face::Hover ? wxColour(0x3A, 0x66, 0x99) : wxColour(0x10, 0x24, 0x3E));
    RoundRect(gc, 0, 0, w, 18, 3, fill, wxColour());
  }
  double cx = w / 2.0, cy = 9;
  if (close) {
    Line(gc, cx - 4, cy - 4, cx + 4, cy + 4, *wxWHITE, 1.7);
    Line(gc, cx + 4, cy - 4, cx - 4, cy + 4, *wxWHITE, 1.7);
  } else {
    Line(gc, cx - 5, cy + 4, cx + 5, cy + 4, *wxWHITE, 1.9);
  }
  c.Save(id);
}

void DrawHelpButton(Face face, int id) {
  Canvas c(131, 47, true);
  wxGraphicsContext& gc = *c.gc;
  wxColour fill = face == Face::Normal ? kCard : face == Face::Hover ? kHoverFill : kPressedFill;
  wxColour border = face == Face::Normal ? kCardBorder : face == Face::Hover ? kHoverBorder : kAccentDark;
  double s = face == Face::Pressed ? 1 : 0;
  // The radius of 17 is half the height of 34, which makes both ends full semicircles. Only the
  // contents shift when pressed, not this outline.
  RoundRect(gc, 4.5, 6.5, 122, 34, 17, fill, border, 1.2);
  Disc(gc, 27 + s, 23.5 + s, 11, kAccent);
  CentredText(gc, "?", 27 + s, 14.5 + s, 15, *wxWHITE, true);
  Text(gc, "Help", 50 + s, 15.5 + s, 14, kInk, true);
  c.Save(id);
}

// Pixels outside a rounded corner become the key colour, exactly and without blending, so that the
// window outline has no tinted fringe.
void CutCorners(wxImage& img, int radius, bool top, bool bottom) {
  int w = img.GetWidth(), h = img.GetHeight();
  // Takes the centre of the corner's circle and the square of pixels to test, clamped to the
  // image. Pixels beyond the radius are overwritten and the others stay as drawn.
  auto cut = [&](int cx, int cy, int x0, int x1, int y0, int y1) {
    for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(w, x1); ++x) {
        // Distances are taken from pixel centres. With radius 9, pixel (2, 2) has dx = dy = -6.5
        // and 84.5 > 81, so it is cut; pixel (3, 3) gives 60.5 and stays.
        double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
        if (dx * dx + dy * dy > radius * radius) img.SetRGB(x, y, 255, 0, 255);
      }
  };
  if (top) {
    cut(radius, radius, 0, radius, 0, radius);
    cut(w - radius, radius, w - radius, w, 0, radius);
  }
  if (bottom) {
    cut(radius, h - radius, 0, radius, h - radius, h);
    cut(w - radius, h - radius, w - radius, w, h - radius, h);
  }
}

void AppIcon(wxGraphicsContext& gc, double x, double y, double s) {
  // All positions are given on a 48-unit grid and scaled by k, so the 32-pixel icon in the top
  // band uses k = 0.667 and the icon file k = 1.
  double k = s / 48.0;
  wxGraphicsBrush bg = gc.CreateLinearGradientBrush(x, y, x, y + s, wxColour(0x4F, 0x9A, 0xE8), kAccentDark);
  gc.SetBrush(bg);
  gc.SetPen(*wxTRANSPARENT_PEN);
  gc.DrawRoundedRectangle(x + 1 * k, y + 1 * k, 46 * k, 46 * k, 10 * k);
  // Ink and fill are both white, so the outline and the crease vanish into the sheet, leaving a
  // plain white shape with a slanted corner.
  Page(gc, x + 12 * k, y + 8 * k, 24 * k, 32 * k, wxColour(0xFF, 0xFF, 0xFF), wxColour(0xFF, 0xFF, 0xFF));
  wxGraphicsPath z = gc.CreatePath();
  z.MoveToPoint(x + 17 * k, y + 19 * k);
  z.AddLineToPoint(x + 29 * k, y + 19 * k);
  z.AddLineToPoint(x + 17 * k, y + 33 * k);
  z.AddLineToPoint(x + 30 * k, y + 33 * k);
  gc.SetBrush(*wxTRANSPARENT_BRUSH);
  SetPen(gc, wxGraphicsPenInfo(kAccentDark).Width(3.2 * k).Cap(wxCAP_ROUND).Join(wxJOIN_ROUND));
  gc.StrokePath(z);
}

void DrawTopBand() {
  Canvas c(kWidth, 52, false, kBandTop);
  wxGraphicsContext& gc = *c.gc;
  gc.SetBrush(gc.CreateLinearGradientBrush(0, 0, 0, 52, kBandTop, kBandBottom));
  gc.SetPen(*wxTRANSPARENT_PEN);
  gc.DrawRectangle(0, 0, kWidth, 52);
  gc.SetBrush(wxBrush(kAccent));
  // Covers rows 50 and 51, the last two of the band, and therefore comes after the gradient.
  gc.DrawRectangle(0, 50, kWidth, 2);
  AppIcon(gc, 14, 9, 32);
  Text(gc, "Vozivo ZAR Odizu", 56, 13, 18, *wxWHITE, true);
  // The subtitle starts 12 pixels after the measured title. Text, size and weight in the
  // measurement must match the title drawn above, or the gap changes.
  Text(gc, "PDF toolkit", 56 + TextWidth(gc, "Vozivo ZAR Odizu", 18, true) + 12, 18, 12,
       wxColour(0xA9, 0xC4, 0xE4));
  // The context must be gone before the corners are cut, because it writes its whole drawing back
  // when destroyed and would undo them.
  c.Flush();
  CutCorners(c.image, 9, true, false);
  c.Save(5007);
}

void DrawBottomBand() {
  Canvas c(kWidth, 6, false, kBandBottom);
  c.Flush();
  // With radius and height both 6 the circle centres lie on the top edge, so the rounding takes up
  // the full height of the band.
  CutCorners(c.image, 6, false, true);
  c.Save(5141);
}

// Content pictures are drawn in window coordinates: the picture's row 30 lands on window row 52.
struct ContentCanvas : Canvas {
  // After the shift, callers use window rows directly: y = 52 lands on row 30, and the 500 rows
  // show window rows 22 to 521. The x coordinates are the same in both.
  ContentCanvas() : Canvas(kWidth, kContentHeight, false, kPageBg) { gc->Translate(0, -kContentToWindow); }
};

void Card(wxGraphicsContext& gc, double x, double y, double w, double h) {
  // The shadow is the same shape 1.5 lower. It goes first, so just a thin strip remains visible
  // below the card.
  RoundRect(gc, x, y + 1.5, w, h, 7, wxColour(0xDC, 0xE3, 0xEC), wxColour());
  RoundRect(gc, x + 0.5, y + 0.5, w - 1, h - 1, 7, kCard, kCardBorder, 1);
}

void SectionTitle(wxGraphicsContext& gc, const wxString& title, double x, double y, double right) {
  Text(gc, title, x, y, 11, kMuted, true);
  // The rule begins 10 pixels after the measured title and always ends at right, so titles of
  // different lengths still line up on that side.
  double w = TextWidth(gc, title, 11, true);
  Line(gc, x + w + 10, y + 7.5, right, y + 7.5, wxColour(0xE1, 0xE7, 0xEF), 1);
}

// The preview card with the page area, the navigation row and the fields behind the two labels.
void PreviewCard(wxGraphicsContext& gc) {
  // The numbers are window coordinates, so gc must come from a ContentCanvas. Two content pictures
  // share this function, which keeps the card in the same place when the window switches between
  // them.
  Card(gc, 497, 55, 284, 345);
  gc.SetBrush(wxBrush(wxColour(0xF6, 0xF8, 0xFB)));
  gc.SetPen(wxPen(kCardBorder, 1));
  gc.DrawRectangle(504.5, 58.5, 269, 296);
  Line(gc, 505, 360.5, 773, 360.5, wxColour(0xE6, 0xEB, 0xF1), 1);
  RoundRect(gc, 561.5, 368.5, 51, 22, 4, kPageBg, kCardBorder, 1);
  RoundRect(gc, 714.5, 368.5, 30, 22, 4, kPageBg, kCardBorder, 1);
}

// Status line and progress bar sit on the plain page colour under the left card.
void DrawConverterContent() {
  ContentCanvas c;
  wxGraphicsContext& gc = *c.gc;
  Card(gc, 16, 55, 474, 361);
  Text(gc, "PDF Converter", 34, 72, 16, kInk, true);
  Text(gc, "Turn PDF documents into editable files.", 34, 96, 12, kMuted);
  const char* formats[] = {"DOC", "RTF", "XLS", "EPUB", "HTML", "TXT"};
  for (int i = 0; i < 6; ++i) {
    // Fills a grid three across and two down: i = 4, HTML, falls in column 1 and row 1, at x = 185
    // and y = 270. The loop's limit has to match the length of formats.
    double x = 40 + (i % 3) * 145, y = 150 + (i / 3) * 120;
    Page(gc, x + 28, y, 52, 70, kCardBorder, wxColour(0xF7, 0xF9, 0xFC));
    PageLines(gc, x + 36, y + 26, 30, 5, wxColour(0xD9, 0xE1, 0xEB));
    // The tag starts 14 left of the sheet and so sticks out over its edge. Its centre, 14 + 46 / 2
    // = 37, is where the format name is centred.
    RoundRect(gc, x + 14, y + 40, 46, 20, 4, i % 2 ? kAccent : kAccentDark, wxColour());
    CentredText(gc, formats[i], x + 37, y + 43, 11, *wxWHITE, true);
  }
  PreviewCard(gc);
  c.Save(5011);
}

void DrawCreatorContent() {
  ContentCanvas c;
  wxGraphicsContext& gc = *c.gc;
  Card(gc, 16, 55, 765, 361);
  Text(gc, "PDF Creator", 34, 72, 16, kInk, true);
  Text(gc, "Make PDF documents from your files.", 34, 96, 12, kMuted);
  RoundRect(gc, 40.5, 135.5, 716, 250, 10, wxColour(0xF6, 0xF9, 0xFD), kHoverBorder, 1.2);
  Page(gc, 360, 185, 64, 84, kAccentDark, kCard);
  PageLines(gc, 370, 215, 40, 6, wxColour(0xB8, 0xC4, 0xD3));
  // The arrow points up at the sheet from below: the page ends at row 269 and the tip stops at
  // 275, both centred on x = 392.
  Arrow(gc, 392, 300, 392, 275, kAccent, 3);
  CentredText(gc, "Your documents become PDF files", 398, 320, 13, kMuted);
  c.Save(5218);
}

void DrawToolsContent() {
  ContentCanvas c;
  wxGraphicsContext& gc = *c.gc;
  Card(gc, 16, 55, 474, 409);
  // The left and right ends, 34 and 472, keep 18 pixels free inside a card that runs from 16 to
  // 490. Only headings are drawn, since the tool buttons are pictures of their own.
  SectionTitle(gc, "ORGANIZE PAGES", 34, 74, 472);
  SectionTitle(gc, "SIGN AND PROTECT", 34, 216, 472);
  SectionTitle(gc, "ANNOTATE", 34, 346, 472);
  PreviewCard(gc);
  c.Save(5033);
}

// The progress pictures are 24-bit (no alpha): their rounded ends are drawn over the page colour
// that lies under the bar.
void DrawProgress(int id, int frame, const wxColour& from, const wxColour& to) {
  Canvas c(301, 16, false, kPageBg);
  wxGraphicsContext& gc = *c.gc;
  RoundRect(gc, 0.5, 0.5, 300, 15, 7.5, wxColour(0xDF, 0xE5, 0xEC), wxColour(0xC4, 0xCD, 0xD9), 1);
  // The arguments select one of three pictures: a frame of 0 or more gives moving stripes, a valid
  // from colour gives a filled bar, and neither gives the empty trough.
  if (frame >= 0) {
    // The clip is a plain rectangle that spares the border rows and columns but not the rounded
    // ends, hence the corner repair further down.
    gc.Clip(wxRegion(1, 1, 299, 14));
    wxGraphicsPath clip = gc.CreatePath();
    clip.AddRoundedRectangle(1.5, 1.5, 298, 13, 6.5);
    gc.SetBrush(wxBrush(wxColour(0x9C, 0xC4, 0xEE)));
    gc.SetPen(*wxTRANSPARENT_PEN);
    gc.FillPath(clip);
    gc.SetBrush(wxBrush(kAccent));
    // Stripes repeat every 16 pixels and each frame moves them by 2, so the eight frames cover one
    // period and frame 7 leads back into frame 0 without a jump. Starting at least 18 pixels left
    // of the bar leaves no gap at its left end.
    for (int x = -32 + frame * 2; x < 320; x += 16) {
      wxGraphicsPath s = gc.CreatePath();
      s.MoveToPoint(x, 15);
      s.AddLineToPoint(x + 8, 15);
      s.AddLineToPoint(x + 16, 1);
      s.AddLineToPoint(x + 8, 1);
      s.CloseSubpath();
      gc.FillPath(s);
    }
    gc.ResetClip();
    // The repair below sets pixels in the image directly, so the stripes have to be written back
    // first.
    c.Flush();
    // Keep the stripes inside the rounded trough: restore the corners from a plain trough.
    Canvas trough(301, 16, false, kPageBg);
    RoundRect(*trough.gc, 0.5, 0.5, 300, 15, 7.5, wxColour(0xDF, 0xE5, 0xEC), wxColour(0xC4, 0xCD, 0xD9), 1);
    trough.Flush();
    for (int y = 0; y < 16; ++y)
      for (int x : {0, 1, 2, 3, 4, 5, 6, 7, 293, 294, 295, 296, 297, 298, 299, 300}) {
        // Each end is a circle centred on 8 or 293. Only pixels on its outer side and more than
        // 6.5 away are restored: (0, 8) gives 56.5 > 42.25 and is replaced, while (3, 8) gives
        // 20.5 and keeps its stripe.
        double cx = x < 150 ? 8 : 293, dx = x + 0.5 - cx, dy = y + 0.5 - 8;
        if (dx * dx + dy * dy > 6.5 * 6.5 && ((x < 150 && dx < 0) || (x >= 150 && dx > 0)))
          c.image.SetRGB(x, y, trough.image.GetRed(x, y), trough.image.GetGreen(x, y), trough.image.GetBlue(x, y));
      }
    c.Save(id);
    // The reference gc points to the context that Flush destroyed, so the drawing code below must
    // not be reached from here.
    return;
  }
  if (from.IsOk()) {
    gc.SetBrush(gc.CreateLinearGradientBrush(0, 1, 0, 15, from, to));
    gc.SetPen(wxPen(to, 1));
    gc.DrawRoundedRectangle(0.5, 0.5, 300, 15, 7.5);
    // White at an alpha of 60 lightens the upper part of the gradient as a gloss, so it has to be
    // drawn after the fill.
    gc.SetBrush(wxBrush(wxColour(255, 255, 255, 60)));
    gc.SetPen(*wxTRANSPARENT_PEN);
    gc.DrawRoundedRectangle(3, 2, 295, 5, 2.5);
  }
  c.Save(id);
}

void DrawAppIconFile() {
  Canvas c(48, 48, true);
  AppIcon(*c.gc, 0, 0, 48);
  c.Save(27);
}

}  // namespace

int main(int argc, char** argv) {
  // Status 2 means wrong usage; status 1 means that the toolkit did not start or a picture could
  // not be written.
  if (argc != 2) {
    std::fprintf(stderr, "usage: artgen OUTPUT-FOLDER\n");
    return 2;
  }
  // wxWidgets needs an application object before fonts and contexts can be used. No event loop
  // runs, and wxEntryCleanup deletes the object at the end.
  wxApp::SetInstance(new wxApp());
  if (!wxEntryStart(argc, argv)) return 1;
  // Registers the PNG handler; without it SaveFile would fail for the first picture and end the
  // run.
  wxInitAllImageHandlers();
  g_outDir = wxString::FromUTF8(argv[1]);

  DrawTopBand();
  DrawBottomBand();
  DrawConverterContent();
  DrawCreatorContent();
  DrawToolsContent();

  // The ids stand in the order normal, hover, pressed, which is not always rising: Merge has 5059,
  // 5060 and 5057. They become file names, so a swapped pair would exchange two faces without any
  // error.
  const ToolButton tools[] = {
      {Tool::Split, 68, "Split", 5127, 5128, 5129},
      {Tool::Merge, 80, "Merge", 5059, 5060, 5057},
      {Tool::Extract, 84, "Extract", 5212, 5213, 5210},
      {Tool::Insert, 86, "Insert", 5125, 5126, 5123},
      {Tool::Delete, 86, "Delete", 5216, 5217, 5214},
      {Tool::Sign, 68, "Sign", 5372, 5373, 5374},
      {Tool::Passwords, 94, "Passwords", 5250, 5251, 5248},
      {Tool::Permissions, 110, "Permissions", 5379, 5380, 5378},
      {Tool::Encrypt, 96, "Encrypt", 5381, 5382, 5383},
      {Tool::Watermark, 78, "Watermark", 5302, 5303, 5300},
      {Tool::Bookmark, 86, "Bookmark", 5329, 5330, 5327},
      {Tool::Stamp, 80, "Stamp", 5369, 5371, 5370},
      {Tool::Attach, 86, "Attach", 5375, 5376, 5377},
  };
  for (const ToolButton& b : tools) {
    DrawToolButton(b, Face::Normal, b.normal);
    DrawToolButton(b, Face::Hover, b.hover);
    DrawToolButton(b, Face::Pressed, b.pressed);
  }

  struct Nav { Glyph glyph; int size, normal, hover, pressed; };
  // The ids are again normal, hover, pressed; ZoomIn's hover id, 5145, lies below its normal one.
  // The zoom buttons are 23 pixels square and the others 22.
  const Nav navs[] = {
      {Glyph::First, 22, 5172, 5173, 5175},  {Glyph::Previous, 22, 5149, 5150, 5151},
      {Glyph::Next, 22, 5322, 5323, 5324},   {Glyph::Last, 22, 5076, 5077, 5078},
      {Glyph::ZoomIn, 23, 5147, 5145, 5148}, {Glyph::ZoomOut, 23, 5316, 5317, 5318},
  };
  for (const Nav& n : navs) {
    DrawNavButton(n.glyph, n.size, Face::Normal, n.normal);
    DrawNavButton(n.glyph, n.size, Face::Hover, n.hover);
    DrawNavButton(n.glyph, n.size, Face::Pressed, n.pressed);
  }

  DrawCaptionButton(true, Face::Normal, 5004);
  DrawCaptionButton(true, Face::Hover, 5003);
  DrawCaptionButton(true, Face::Pressed, 5002);
  DrawCaptionButton(false, Face::Normal, 5136);
  DrawCaptionButton(false, Face::Hover, 5138);
  DrawCaptionButton(false, Face::Pressed, 5137);
  DrawHelpButton(Face::Normal, 5034);
  DrawHelpButton(Face::Hover, 5035);
  DrawHelpButton(Face::Pressed, 5036);

  // A negative frame and invalid colours give the empty trough.
  DrawProgress(238, -1, wxColour(), wxColour());
  // The frames take the ids 239 to 246 in sequence, so the number of frames cannot grow past nine
  // without running into 248 below.
  for (int f = 0; f < 8; ++f) DrawProgress(239 + f, f, wxColour(), wxColour());
  DrawProgress(248, -1, wxColour(0x62, 0xA8, 0xEE), kAccentDark);
  DrawProgress(77, -1, wxColour(0x6F, 0xC9, 0x8C), wxColour(0x2E, 0x7D, 0x4A));
  DrawAppIconFile();

  // Every canvas is local to its drawing function, so no context is left when the toolkit shuts
  // down.
  wxEntryCleanup();
  return 0;
}
