#pragma once
// The fields of the five writer records by name, for the text form of call scripts. Each visitor
// call gets a field's name and a reference to it; links and picture bytes are kept by the call
// itself and are not fields here.
#include "MSWordWriter.h"

namespace writer_script {

template <class Visit>
void VisitFields(MSWordCharFormat& r, Visit&& v) {
  v("size", r.size);
  v("face", r.faceName);
  v("panose", r.panose);
  v("family", r.family);
  v("signature", r.fontSignature);
  v("bold", r.bold);
  v("italic", r.italic);
  v("underline", r.underline);
  v("strikeout", r.strikeout);
  v("smallCaps", r.smallCaps);
  v("allCaps", r.allCaps);
  v("shadow", r.shadow);
  v("subscript", r.subscript);
  v("superscript", r.superscript);
  v("shadowColor", r.shadowColor);
  v("shadowOffsetX", r.shadowOffsetX);
  v("shadowOffsetY", r.shadowOffsetY);
  v("baselineShift", r.baselineShift);
  v("trailingSpacing", r.trailingSpacing);
  v("horizontalScale", r.horizontalScale);
  v("fixedPitch", r.fixedPitch);
  v("color", r.color);
  v("spaceWidth", r.spaceWidth);
}

template <class Visit>
void VisitFields(MSWordParaFormat& r, Visit&& v) {
  v("left", r.left);
  v("top", r.top);
  v("right", r.right);
  v("bottom", r.bottom);
  v("firstLineIndent", r.firstLineIndent);
  v("leftIndent", r.leftIndent);
  v("rightIndent", r.rightIndent);
  v("spaceBefore", r.spaceBefore);
  v("spaceAfter", r.spaceAfter);
  v("lineSpacing", r.lineSpacing);
  v("lineSpacingBase", r.lineSpacingBase);
  v("textDirection", r.textDirection);
  v("alignment", r.alignment);
}

template <class Visit>
void VisitFields(MSWordTextBox& r, Visit&& v) {
  v("left", r.left);
  v("top", r.top);
  v("right", r.right);
  v("bottom", r.bottom);
  v("innerLeft", r.innerLeft);
  v("innerTop", r.innerTop);
  v("innerRight", r.innerRight);
  v("innerBottom", r.innerBottom);
  v("marginLeft", r.marginLeft);
  v("marginTop", r.marginTop);
  v("marginRight", r.marginRight);
  v("marginBottom", r.marginBottom);
  v("anchorId", r.anchorId);
  v("hasBorder", r.hasBorder);
  v("borderColor", r.borderColor);
  v("borderWidth", r.borderWidth);
  v("hasFill", r.hasFill);
  v("fillColor", r.fillColor);
  v("hasShadow", r.hasShadow);
  v("shadowColor", r.shadowColor);
  v("shadowOffsetX", r.shadowOffsetX);
  v("shadowOffsetY", r.shadowOffsetY);
  v("alignment", r.alignment);
  v("fitToText", r.fitToText);
  v("wrapsText", r.wrapsText);
}

template <class Visit>
void VisitFields(MSWordImage& r, Visit&& v) {
  v("left", r.left);
  v("top", r.top);
  v("right", r.right);
  v("bottom", r.bottom);
  v("pixelWidth", r.pixelWidth);
  v("pixelHeight", r.pixelHeight);
  v("format", r.format);
  v("dataSize", r.dataSize);
  v("flipH", r.flipH);
  v("flipV", r.flipV);
  v("rotation", r.rotation);
  v("transparentColor", r.transparentColor);
  v("zOrder", r.zOrder);
  v("inFront", r.inFront);
  v("paragraphAnchor", r.paragraphAnchor);
  v("paragraphTop", r.paragraphTop);
  v("behindDocument", r.behindDocument);
}

template <class Visit>
void VisitFields(MSWordTableCell& r, Visit&& v) {
  v("left", r.left);
  v("right", r.right);
  v("shading", r.shading);
  v("hasLeft", r.hasLeft);
  v("hasTop", r.hasTop);
  v("hasRight", r.hasRight);
  v("hasBottom", r.hasBottom);
  v("leftWidth", r.leftWidth);
  v("topWidth", r.topWidth);
  v("rightWidth", r.rightWidth);
  v("bottomWidth", r.bottomWidth);
  v("leftColor", r.leftColor);
  v("topColor", r.topColor);
  v("rightColor", r.rightColor);
  v("bottomColor", r.bottomColor);
  v("rowSpan", r.rowSpan);
  v("columnSpan", r.columnSpan);
  v("mergeContinuation", r.mergeContinuation);
}

}  // namespace writer_script
