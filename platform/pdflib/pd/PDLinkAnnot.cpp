/*
 * Adds link annotations to a page, leading either to a URI or to a place on a page of the same
 * document. Each entry point checks its input, builds an action or a destination, and hands it to
 * one helper that makes the annotation and appends it to /Annots. The checks come before the page
 * is changed, so a refused call leaves it as it was.
 */
#include "PDLinkAnnot.h"

#include "internal/PDDocInternal.h"

#include <algorithm>

namespace {

// Writes at most three decimals and trims trailing zeros: 0.33333 becomes 0.333, and 10.5 stays
// 10.5.
QPDFObjectHandle Number(ASFixed value) { return QPDFObjectHandle::newReal(FixedToDouble(value), 3, true); }

void AddLink(PDPage page, const ASFixedRect& rect, const char* key, QPDFObjectHandle value) {
  QPDFObjectHandle pageObject = PageObject(page);
  QPDF& q = page->data->Q();
  QPDFObjectHandle box = QPDFObjectHandle::newArray();
  // The corners of rect may come in either order; /Rect gets left, bottom, right, top.
  for (ASFixed v : {std::min(rect.left, rect.right), std::min(rect.bottom, rect.top), std::max(rect.left, rect.right),
                    std::max(rect.bottom, rect.top)})
    box.appendItem(Number(v));
  QPDFObjectHandle border = QPDFObjectHandle::newArray();
  for (int i = 0; i < 3; ++i) border.appendItem(QPDFObjectHandle::newInteger(0));
  QPDFObjectHandle annot = QPDFObjectHandle::newDictionary();
  annot.replaceKey("/Type", QPDFObjectHandle::newName("/Annot"));
  annot.replaceKey("/Subtype", QPDFObjectHandle::newName("/Link"));
  annot.replaceKey("/Rect", box);
  annot.replaceKey("/Border", border);
  annot.replaceKey("/P", pageObject);
  annot.replaceKey(key, value);
  QPDFObjectHandle annots = pageObject.getKey("/Annots");
  // An array shared with other pages, or none, becomes the page's own.
  annots = annots.isArray() ? annots.shallowCopy() : QPDFObjectHandle::newArray();
  annots.appendItem(q.makeIndirectObject(annot));
  pageObject.replaceKey("/Annots", annots);
}

}  // namespace

void PDPageAddURILink(PDPage page, const ASFixedRect& rect, const std::string& uri) {
  PDFLGuard([&] {
    // The cast matters where char is signed: bytes from 0x80 up would compare as negative numbers
    // there.
    if (std::any_of(uri.begin(), uri.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80 || c == 0; }))
      ASRaise(kASErrBadParm, "a URI is 7-bit text");
    QPDFObjectHandle action = QPDFObjectHandle::newDictionary();
    action.replaceKey("/S", QPDFObjectHandle::newName("/URI"));
    action.replaceKey("/URI", QPDFObjectHandle::newString(uri));
    AddLink(page, rect, "/A", action);
  });
}

void PDPageAddGoToLink(PDPage page, const ASFixedRect& rect, PDPage target, ASFixed left, ASFixed top) {
  PDFLGuard([&] {
    QPDFObjectHandle targetObject = PageObject(target);
    PageObject(page);
    // An object of another document cannot be referred to from this one's file.
    if (target->data != page->data) ASRaise(kASErrBadParm, "the target is a page of another document");
    QPDFObjectHandle destination = QPDFObjectHandle::newArray();
    destination.appendItem(targetObject);
    destination.appendItem(QPDFObjectHandle::newName("/XYZ"));
    destination.appendItem(Number(left));
    destination.appendItem(Number(top));
    destination.appendItem(QPDFObjectHandle::newNull());
    AddLink(page, rect, "/Dest", destination);
  });
}
