// The texts of the book's markup: escaped character data and link targets.
#include <cstdio>

#include "MobiWriter.h"
#include "TextEncoding.h"

namespace {

void AppendReference(std::string& out, uint32_t codePoint) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "&#%u;", codePoint);
  out += buffer;
}

}  // namespace

std::string MobiWriter::EscapeText(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t u = text[i];
    switch (u) {
      case u'"': out += "&quot;"; continue;
      case u'&': out += "&amp;"; continue;
      case u'<': out += "&lt;"; continue;
      case u'>': out += "&gt;"; continue;
      default: break;
    }
    // Tabs and line breaks fall in this range too, so each becomes a space.
    if (u <= 32 || u == 0xFFFE || u == 0xFFFF) {
      out += ' ';
    } else if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written as
      // &#128512;. The extra step of i skips the low half, which would otherwise add a space.
      AppendReference(out, 0x10000 + ((u - 0xD800u) << 10) + (text[i + 1] - 0xDC00u));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      out += ' ';  // half a pair
    } else if (u >= 128) {
      AppendReference(out, u);
    } else {
      out += static_cast<char>(u);
    }
  }
  return out;
}

std::string MobiWriter::EscapeAmpersands(std::string_view link) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(link.size() + 8);
  for (char ch : link) {
    const auto c = static_cast<uint8_t>(ch);
    // A percent sign passes through unchanged, so targets that are already percent-encoded are not
    // encoded twice.
    if (c == '&') {
      out += "&amp;";
    } else if (c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>') {
      // Keeps the stream ASCII, so that no record boundary falls inside a character.
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

std::string MobiWriter::DatabaseNameOf(std::u16string_view path) {
  const size_t slash = path.find_last_of(u"/\\");
  std::u16string_view name = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
  // The dot is sought only after the folder is removed, so dots in folder names don't count. Only
  // the last extension goes: "a.b/book.v2.mobi" gives "book.v2".
  const size_t dot = name.find_last_of(u'.');
  if (dot != std::u16string_view::npos) name = name.substr(0, dot);
  std::string bytes = win::Utf16ToUtf8(name);
  if (bytes.size() > kMaxDatabaseNameBytes) {
    // bytes[cut] is the first byte dropped. If it continues a character, the cut moves back to
    // that character's lead byte: a two-byte character at 30 and 31 leaves 30 bytes.
    size_t cut = kMaxDatabaseNameBytes;
    while (cut > 0 && (static_cast<uint8_t>(bytes[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
    bytes.resize(cut);
  }
  return bytes;
}
