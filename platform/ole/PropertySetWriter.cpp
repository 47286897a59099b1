#include "PropertySetWriter.h"

#include "LittleEndian.h"
#include "TextEncoding.h"

namespace ole {

namespace {

constexpr uint32_t kSectionOffset = 48;

void PadToFour(std::vector<uint8_t>& out) {
  while (out.size() % 4) out.push_back(0);
}

// Cuts text to the byte limit without splitting a UTF-8 sequence.
std::string CutText(std::string text, bool utf8) {
  if (text.size() <= kMaxPropertyTextBytes) return text;
  size_t end = kMaxPropertyTextBytes;
  if (utf8)
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text;
}

}  // namespace

void PropertySetWriter::AddText(uint32_t pid, std::u16string_view text) {
  properties_.push_back({pid, kVtLpstr, 0, 0, std::u16string(text)});
}

void PropertySetWriter::AddInt32(uint32_t pid, int32_t value) {
  properties_.push_back({pid, kVtI4, value, 0, {}});
}

void PropertySetWriter::AddFileTime(uint32_t pid, uint64_t fileTime) {
  properties_.push_back({pid, kVtFiletime, 0, fileTime, {}});
}

std::vector<uint8_t> PropertySetWriter::Serialize() const {
  bool utf8 = false;
  std::string scratch;
  for (const Property& p : properties_)
    if (p.type == kVtLpstr && !EncodeCp1252(p.text, &scratch)) utf8 = true;

  // Values, each with its offset from the section start.
  std::vector<uint8_t> values;
  std::vector<std::pair<uint32_t, uint32_t>> index;  // pid, offset
  const uint32_t tableEnd = 8 + 8 * uint32_t(properties_.size() + 1);
  index.push_back({kPidCodePage, tableEnd});
  AppendU32(values, kVtI2);
  AppendU16(values, utf8 ? kCodePageUtf8 : kCodePage1252);
  AppendU16(values, 0);
  for (const Property& p : properties_) {
    index.push_back({p.pid, tableEnd + uint32_t(values.size())});
    AppendU32(values, p.type);
    if (p.type == kVtI4) {
      AppendU32(values, uint32_t(p.intValue));
    } else if (p.type == kVtFiletime) {
      AppendU64(values, p.timeValue);
    } else {
      std::string bytes;
      if (utf8) bytes = EncodeUtf8(p.text);
      else EncodeCp1252(p.text, &bytes);
      bytes = CutText(std::move(bytes), utf8);
      AppendU32(values, uint32_t(bytes.size() + 1));
      AppendBytes(values, bytes.data(), bytes.size());
      values.push_back(0);
      PadToFour(values);
    }
  }

  std::vector<uint8_t> out;
  AppendU16(out, 0xFFFE);
  AppendU16(out, 0);
  // Written on Windows NT (system 2), version 5.1.
  AppendU8(out, 5);
  AppendU8(out, 1);
  AppendU16(out, 2);
  out.resize(out.size() + 16, 0);  // class id: none
  AppendU32(out, 1);
  uint8_t fmtid[16];
  formatId_.WriteTo(fmtid);
  AppendBytes(out, fmtid, 16);
  AppendU32(out, kSectionOffset);
  AppendU32(out, tableEnd + uint32_t(values.size()));
  AppendU32(out, uint32_t(index.size()));
  for (const auto& [pid, offset] : index) {
    AppendU32(out, pid);
    AppendU32(out, offset);
  }
  AppendBytes(out, values.data(), values.size());
  return out;
}

}  // namespace ole
