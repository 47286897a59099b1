#pragma once
// The targets of link annotations: "bkm://bkmpage%d" for a page of this document (zero-based), or
// an outside address. Actions and destinations are resolved through the document's named
// destinations; targets are checked and tidied before a link is made of them.
#include <string>

#include "ConversionOptions.h"
#include "CosObj.h"
#include "PDDoc.h"

class DocumentContext;

// Not empty, and every byte one that may stand in a URL as written in a document.
bool isurltext(const char* s);
// Whether a target is a usable address: a scheme (letter, then letters, digits, '+', '-', '.') and
// a colon, or a host name beginning "www."; '%' only before two hexadecimal digits.
bool IsValidUrlTarget(const std::string& target);

// The link's target ("" for none): its URI or go-to action, or its destination.
std::string GetLinkTarget(PDDoc doc, CosObj annot, DocumentContext* context);
// The destination named by a name or string: the catalogue's old "Dests" dictionary first, then the
// "Dests" name tree; the null object when none.
CosObj ResolveNamedDest(PDDoc doc, CosObj name, DocumentContext* context);
// "bkm://bkmpage%d" for the page the destination array names first; "" when it names none.
std::string MakePageLink(CosObj destArray);

// The target as links keep it, or "" when it is dropped (counted): not URL text, a file for EPUB
// or MOBI, or not a valid address. "http:" without slashes gains them.
std::string FilterLinkTarget(std::string target, PDFDocumentOutputType outputType, DocumentContext* context);
// The last touches before the link is made: cut before a second '#', "www" gains "http://".
std::string FinishLinkTarget(std::string target, DocumentContext* context);
