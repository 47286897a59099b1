/*
 * Fills a text box record from a domain's rectangle and frame settings, either after refitting the
 * domain to its children or from the rectangle as it is now.
 */
#include "MSWordTextBox.h"
#include "PDFObjectDomain.h"

void PDFObjectDomain::GetTextBox(MSWordTextBox* out) {
  if (out == nullptr) return;
  FitQuadToChildren(true);
  TextBoxAsItStands(out);
}

// Writes through out without a null test, so the caller must make one, as GetTextBox does.
void PDFObjectDomain::TextBoxAsItStands(MSWordTextBox* out) const {
  const PDFRect r = GetRect();
  *out = MSWordTextBox{};
  out->left = out->innerLeft = r.left;
  out->top = out->innerTop = r.top;
  out->right = out->innerRight = r.right;
  out->bottom = out->innerBottom = r.bottom;
  // Without a frame these stay -1.
  out->borderColor = out->fillColor = out->shadowColor = -1;
  if (hasFrame_) {
    if (border_ && GetOutputType() != PDFOUT_XLS) {
      // The border takes its width inside the outer rectangle.
      const int32_t inset = borderWidth_ - borderWidth_ / 2;
      // Half the width, rounded up: a border of 5 gives 5 - 2 = 3 on each side.
      out->innerLeft += inset;
      out->innerTop += inset;
      out->innerRight -= inset;
      out->innerBottom -= inset;
    }
    // Still set for XLS, where the inner rectangle stays equal to the outer one.
    out->hasBorder = border_ ? 1 : 0;
    out->borderColor = borderColour_;
    out->borderWidth = borderWidth_;
    out->hasFill = fill_ ? 1 : 0;
    out->fillColor = frameFillColour_;
    out->hasShadow = shadow_ ? 1 : 0;
    out->shadowColor = shadowColour_;
    out->shadowOffsetX = shadowDx_;
    out->shadowOffsetY = shadowDy_;
    out->marginLeft = marginLeft_;
    out->marginTop = marginTop_;
    out->marginRight = marginRight_;
    out->marginBottom = marginBottom_;
  }
  out->anchorId = textBoxNumber_;
  out->alignment = alignment_;
  out->fitToText = 0;
}
