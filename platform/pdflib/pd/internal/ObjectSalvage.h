#pragma once
// Objects whose text is damaged, read as other readers read them: what stands before and around the
// damage is kept (qpdf's parser gives such an object up whole, as null).
#include <qpdf/QPDF.hh>

#include <string_view>

// The object whose text (after "n g obj") is `text`: its tokens up to "endobj" or "stream", without
// those that are no PDF and without closing delimiters that close nothing, and with what is left open
// at the end closed. References are to objects of q. Null when nothing is left of it.
QPDFObjectHandle SalvageObjectText(QPDF& q, std::string_view text);
