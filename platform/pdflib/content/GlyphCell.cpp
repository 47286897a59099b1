#include "internal/GlyphCell.h"

GlyphCorners GlyphCell(const GlyphRecord& g, const ContentFont* font, const Affine& toSpace) {
  double ascent = 800, descent = -200;
  if (font) font->CellMetrics(&ascent, &descent);
  double left = 0, right = g.advanceX, top = ascent / 1000.0, bottom = descent / 1000.0;
  if (font && font->IsVertical()) {
    left = 0;
    right = 2 * g.originX;
    top = g.originY;
    bottom = g.originY + g.advanceY;
  }
  const Affine m = g.textMatrix.Then(toSpace);
  const double xs[4] = {left, right, right, left}, ys[4] = {top, top, bottom, bottom};
  GlyphCorners cell;
  for (int i = 0; i < 4; ++i) m.Apply(xs[i], ys[i], cell.x[i], cell.y[i]);
  return cell;
}
