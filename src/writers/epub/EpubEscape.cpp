/*
 * Turns text, link targets and numbers into ASCII-friendly markup for the EPUB files. Each
 * function builds and returns a new string and keeps no state, and EmText is FixedText applied to
 * a converted length.
 */
#include "EpubEscape.h"

#include <charconv>
#include <cmath>

std::string EscapeEpubText(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    switch (c) {
      case u'"': out += "&quot;"; continue;
      case u'&': out += "&amp;"; continue;
      case u'<': out += "&lt;"; continue;
      case u'>': out += "&gt;"; continue;
      default: break;
    }
    // Tabs and line breaks become spaces as well; U+FFFE and U+FFFF are not allowed in XML even as
    // references.
    if (c <= 32 || c == 0xFFFE || c == 0xFFFF) {
      out += ' ';
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      const bool pair = c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
      if (!pair) {
        out += ' ';
        continue;
      }
      // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written as
      // "&#128512;". The low half is then skipped.
      const uint32_t cp = 0x10000 + ((uint32_t(c) - 0xD800) << 10) + (uint32_t(text[i + 1]) - 0xDC00);
      out += "&#" + std::to_string(cp) + ";";
      ++i;
    } else if (c >= 128) {
      out += "&#" + std::to_string(static_cast<unsigned>(c)) + ";";
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string EscapeEpubLink(std::string_view link) {
  std::string out;
  for (char c : link) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: {
        // Controls cannot stand in XML and spaces not in an address: percent-encoded.
        const unsigned char u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F) {
          static const char kHex[] = "0123456789ABCDEF";
          out += '%';
          out += kHex[u >> 4];
          out += kHex[u & 15];
        } else {
          out += c;
        }
      }
    }
  }
  return out;
}

std::string FixedText(double value, int decimals) {
  if (!std::isfinite(value)) value = 0;
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  // A number too long for the buffer, such as 1e70, comes out as "0".
  if (result.ec != std::errc()) return "0";
  return std::string(buffer, result.ptr);
}

// A twip is a twentieth of a point, so 240 twips are 12 points and give "1.000".
std::string EmText(double twips) { return FixedText(twips * 0.05 / 12, 3); }
