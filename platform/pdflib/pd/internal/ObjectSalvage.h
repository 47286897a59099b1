#pragma once
// Objects whose text is damaged, read as other readers read them: what stands before and around the
// damage is kept (qpdf's parser gives such an object up whole, as null).
#include <qpdf/QPDF.hh>

#include <string_view>

// The object whose text (after "n g obj") is `text`: its tokens up to "endobj" or "stream" (from the
// "<<" that a few stray bytes stand before), without those that are no PDF and without closing
// delimiters that close nothing, and with what is left open at the end closed; one that starts with a
// name lost its "<<", a lone ">" is a ">>" that lost its other half. References are to objects of q.
// Null when nothing is left of it.
QPDFObjectHandle SalvageObjectText(QPDF& q, std::string_view text);

// Where the "stream" keyword that ends a stream's dictionary stands in text, from `from` on; npos
// when there is none before an "endstream" or "endobj".
size_t FindStreamKeyword(std::string_view text, size_t from);
