#pragma once
// The descriptor dictionary and the program stream of a font the layer makes.
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <string>

#include "PDFontDescriptor.h"

// The font's name: the base font, or "Font" when it has none.
std::string FontNameOf(const PDFontDescriptorValues& values);
// A direct descriptor dictionary without a program.
QPDFObjectHandle NewFontDescriptor(const PDFontDescriptorValues& values);
// A program stream of q holding bytes.
QPDFObjectHandle NewFontProgramStream(QPDF& q, const std::string& bytes);
