#pragma once
// Named shape properties ({\sp{\sn name}{\sv value}}) inside a shape group.
#include <cstdint>
#include <string>
#include <string_view>

void AppendShapeNumber(std::string& out, const char* name, int64_t value);
void AppendShapeText(std::string& out, const char* name, std::u16string_view text);
void AppendShapeUtf8(std::string& out, const char* name, std::string_view text);
// A hyperlink on the whole shape; nothing for a null link.
void AppendShapeLink(std::string& out, const char* link);
// "\jpegblip " or "\pngblip " for a writable picture format.
const char* PictureTypeWord(int32_t format);
