#include "PropertySetReader.h"

#include "LittleEndian.h"
#include "PropertySetWriter.h"
#include "TextEncoding.h"

namespace ole {

namespace {

constexpr uint16_t kVtLpwstr = 0x1F;
constexpr uint16_t kCodePageUtf16 = 1200;

std::u16string DecodeText(const uint8_t* p, size_t n, int codePage) {
  std::string_view bytes(reinterpret_cast<const char*>(p), n);
  if (codePage == kCodePageUtf16) {
    std::u16string out;
    for (size_t i = 0; i + 1 < n; i += 2) out.push_back(char16_t(GetU16(p + i)));
    while (!out.empty() && out.back() == 0) out.pop_back();
    return out;
  }
  while (!bytes.empty() && bytes.back() == 0) bytes.remove_suffix(1);
  return codePage == kCodePageUtf8 ? DecodeUtf8(bytes) : DecodeCp1252(bytes);
}

}  // namespace

bool PropertySetReader::Parse(const std::vector<uint8_t>& bytes) {
  values_.clear();
  codePage_ = 0;
  if (bytes.size() < 48 || GetU16(bytes.data()) != 0xFFFE || GetU32(&bytes[24]) < 1) return false;
  formatId_ = Guid::ReadFrom(&bytes[28]);
  uint64_t section = GetU32(&bytes[44]);
  if (section + 8 > bytes.size()) return false;
  uint64_t size = GetU32(&bytes[section]);
  uint32_t count = GetU32(&bytes[section + 4]);
  if (size < 8 || section + size > bytes.size() || uint64_t(count) * 8 + 8 > size) return false;
  const uint8_t* base = &bytes[section];
  std::vector<std::pair<uint32_t, uint32_t>> index;
  for (uint32_t i = 0; i < count; ++i)
    index.push_back({GetU32(base + 8 + 8 * i), GetU32(base + 12 + 8 * i)});
  // The code page first: it decides how the texts read.
  for (const auto& [pid, offset] : index)
    if (pid == kPidCodePage && uint64_t(offset) + 8 <= size && GetU16(base + offset) == kVtI2)
      codePage_ = GetU16(base + offset + 4);
  for (const auto& [pid, offset] : index) {
    if (uint64_t(offset) + 8 > size) return false;
    Value v;
    v.type = GetU16(base + offset);
    const uint8_t* data = base + offset + 4;
    if (v.type == kVtI2) {
      v.integer = int16_t(GetU16(data));
    } else if (v.type == kVtI4) {
      v.integer = int32_t(GetU32(data));
    } else if (v.type == kVtFiletime) {
      if (uint64_t(offset) + 12 > size) return false;
      v.fileTime = GetU64(data);
    } else if (v.type == kVtLpstr || v.type == kVtLpwstr) {
      uint64_t n = GetU32(data);
      if (v.type == kVtLpwstr) n *= 2;
      if (uint64_t(offset) + 8 + n > size) return false;
      v.text = DecodeText(data + 4, size_t(n), v.type == kVtLpwstr ? kCodePageUtf16 : codePage_);
    }
    values_[pid] = std::move(v);
  }
  return true;
}

const PropertySetReader::Value* PropertySetReader::Find(uint32_t pid) const {
  auto it = values_.find(pid);
  return it == values_.end() ? nullptr : &it->second;
}

}  // namespace ole
