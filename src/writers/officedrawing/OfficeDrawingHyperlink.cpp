// The persisted hyperlink object that a shape's hyperlink property carries: the class id of the
// standard hyperlink object, then the object itself (version 2 layout) with a URL moniker, or,
// for a page of this document ("bkm://<bookmark>"), with only a location.
#include <cstring>

#include "Guid.h"
#include "LittleEndian.h"
#include "OfficeDrawing.h"
#include "TextEncoding.h"

namespace {

constexpr size_t kMaxLinkLength = 2048;
constexpr char kBookmarkPrefix[] = "bkm://";

constexpr ole::Guid kStdHlink = {0x79EAC9D0, 0xBAF9, 0x11CE, {0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B}};
constexpr ole::Guid kUrlMoniker = {0x79EAC9E0, 0xBAF9, 0x11CE, {0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B}};

// Flags of the hyperlink object.
constexpr uint32_t kHasMoniker = 0x01;
constexpr uint32_t kIsAbsolute = 0x02;
constexpr uint32_t kSiteGaveDisplayName = 0x04;
constexpr uint32_t kHasLocation = 0x08;
constexpr uint32_t kHasDisplayName = 0x10;

void AppendGuid(std::vector<uint8_t>& out, const ole::Guid& g) {
  uint8_t bytes[16];
  g.WriteTo(bytes);
  ole::AppendBytes(out, bytes, 16);
}

void AppendUtf16(std::vector<uint8_t>& out, const std::u16string& text) {
  for (char16_t c : text) ole::AppendU16(out, c);
  ole::AppendU16(out, 0);
}

// A counted string: characters with the terminating zero, then those characters.
void AppendHyperlinkString(std::vector<uint8_t>& out, const std::u16string& text) {
  ole::AppendU32(out, uint32_t(text.size() + 1));
  AppendUtf16(out, text);
}

}  // namespace

std::vector<uint8_t> OfficeDrawing::MakeHyperlinkData(const char* link) {
  if (link == nullptr) return {};
  size_t length = strnlen(link, kMaxLinkLength);
  if (length == 0 || length >= kMaxLinkLength) return {};
  std::u16string text = ole::DecodeUtf8(std::string_view(link, length));
  size_t prefix = sizeof kBookmarkPrefix - 1;
  bool bookmark = length > prefix && std::strncmp(link, kBookmarkPrefix, prefix) == 0;

  std::vector<uint8_t> out;
  AppendGuid(out, kStdHlink);
  ole::AppendU32(out, 2);
  if (bookmark) {
    ole::AppendU32(out, kSiteGaveDisplayName | kHasLocation | kHasDisplayName);
    AppendHyperlinkString(out, text);
    AppendHyperlinkString(out, text.substr(prefix));
  } else {
    ole::AppendU32(out, kHasMoniker | kIsAbsolute | kSiteGaveDisplayName | kHasDisplayName);
    AppendHyperlinkString(out, text);
    AppendGuid(out, kUrlMoniker);
    ole::AppendU32(out, uint32_t(2 * (text.size() + 1)));
    AppendUtf16(out, text);
  }
  return out;
}
