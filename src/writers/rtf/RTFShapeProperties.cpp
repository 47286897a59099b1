#include "RTFShapeProperties.h"

#include <cstring>

#include "MSWordImage.h"
#include "RTFEscape.h"

namespace {

void OpenProperty(std::string& out, const char* name) {
  out += "{\\sp{\\sn ";
  out += name;
  out += "}{\\sv ";
}

}  // namespace

void AppendShapeNumber(std::string& out, const char* name, int64_t value) {
  OpenProperty(out, name);
  AppendNumber(out, value);
  out += "}}";
}

void AppendShapeText(std::string& out, const char* name, std::u16string_view text) {
  OpenProperty(out, name);
  AppendEscapedText(out, text);
  out += "}}";
}

void AppendShapeUtf8(std::string& out, const char* name, std::string_view text) {
  OpenProperty(out, name);
  AppendEscapedUtf8(out, text);
  out += "}}";
}

void AppendShapeLink(std::string& out, const char* link) {
  if (link == nullptr) return;
  std::string target;
  AppendEscapedUtf8(target, link);
  OpenProperty(out, "pihlShape");
  out += "{\\*\\hl{\\hlfr " + target + "}{\\hlsrc " + target + "}}}}";
  AppendShapeNumber(out, "fIsButton", 1);
}

bool IsWritablePicture(int32_t format, const uint8_t* data, int64_t size) {
  static const uint8_t kJpeg[] = {0xFF, 0xD8, 0xFF};
  static const uint8_t kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (data == nullptr) return false;
  if (format == kPictureJpeg) return size > int64_t(sizeof kJpeg) && std::memcmp(data, kJpeg, sizeof kJpeg) == 0;
  if (format == kPicturePng) return size > int64_t(sizeof kPng) && std::memcmp(data, kPng, sizeof kPng) == 0;
  return false;
}

const char* PictureTypeWord(int32_t format) { return format == kPictureJpeg ? "\\jpegblip " : "\\pngblip "; }
