#pragma once
// Stream data decoded as far as it goes: other readers keep what a damaged stream decodes before the
// damage (a flate or LZW error part way, data cut short), and so do these.
#include <qpdf/QPDFObjectHandle.hh>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// One filter of a stream and its decoding parameters (a dictionary, or null).
struct StreamFilter {
  std::string name;  // full name, "FlateDecode"
  QPDFObjectHandle parms;
};

// The filters of a stream's dictionary, in order, with their parameters. Raises kPDErrUnsupported
// for a filter that is not a name.
std::vector<StreamFilter> StreamFiltersOf(QPDFObjectHandle dict);

// Hexadecimal digits into *out, two to a byte (an odd last digit as if followed by 0), up to ">", the
// end of text or `wanted` bytes; whitespace is skipped. Another character is damage (*stray): the
// digit 0 with strayAsZero (as readers take the ASCIIHex filter and strings of content), else
// skipped. Returns where reading stopped (the ">" or the end).
size_t HexToBytes(std::string_view text, bool strayAsZero, size_t wanted, std::string* out, bool* stray);

// What damage did to decoded data.
struct StreamDamage {
  bool any = false;  // part of the data was damaged (and may be wrong)
  bool cut = false;  // decoding stopped at the damage: what followed it is lost
};

// Flate, LZW, ASCII85, ASCIIHex and RunLength, by their full names.
bool IsGeneralFilter(const std::string& name);

// The general filters (Flate and LZW with their predictors, ASCII85, ASCIIHex, RunLength) decoded one
// after another, each handing on what it decoded before its first error. Decoding stops quietly once
// `wanted` bytes have come out. Raises kPDErrUnsupported for a filter or parameters that cannot be
// decoded.
std::string DecodeAsFarAsPossible(std::string_view encoded, const std::vector<StreamFilter>& filters, size_t wanted,
                                  StreamDamage* damage);

// The decoded data of a stream; when its filters fail part way, what they decoded before (and after,
// where they read through) the damage (nothing at all when not even that). Raises kASErrLimit
// beyond the layer's size limit and kPDErrUnsupported for filters that are not the general ones.
std::string ReadStreamDataAsFarAsPossible(QPDFObjectHandle stream, StreamDamage* damage);

// Data whose filters are not known (their names lost to damage), decoded as far as they look like
// the output of ASCII85 (its digits only, ending in "~>") and then of flate (a zlib header); the data
// as they are when they look like neither. *damage says what decoding met, and that the filters
// were guessed.
std::string DecodeByItsLooks(std::string data, StreamDamage* damage);
