#include "RTFShapeProperties.h"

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

const char* PictureTypeWord(int32_t format) { return format == kPictureJpeg ? "\\jpegblip " : "\\pngblip "; }
