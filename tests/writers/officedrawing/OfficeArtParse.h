#pragma once
// A small reader of OfficeArt records for checking what the drawing layer writes: it checks
// that every container's records fill it exactly and gives the tree.
#include <cstdint>
#include <string>
#include <vector>

#include "LittleEndian.h"

namespace officearttest {

struct Record {
  uint16_t version = 0;
  uint16_t instance = 0;
  uint16_t type = 0;
  uint32_t length = 0;
  size_t offset = 0;                 // of the header
  std::vector<uint8_t> data;         // the body of an atom
  std::vector<Record> children;      // the records of a container

  // The first record of this type at any depth below, or null.
  const Record* Find(uint16_t t) const {
    for (const Record& c : children) {
      if (c.type == t) return &c;
      if (const Record* r = c.Find(t)) return r;
    }
    return nullptr;
  }
  void FindAll(uint16_t t, std::vector<const Record*>* out) const {
    for (const Record& c : children) {
      if (c.type == t) out->push_back(&c);
      c.FindAll(t, out);
    }
  }
  uint32_t U32(size_t at) const {
    data.at(at + 3);  // in range
    return ole::GetU32(&data[at]);
  }
};

// Parses the records in bytes[begin, end); false (with a reason) when a length runs over.
inline bool ParseRecords(const std::vector<uint8_t>& bytes, size_t begin, size_t end,
                         std::vector<Record>* out, std::string* error) {
  size_t at = begin;
  while (at < end) {
    if (end - at < 8) {
      *error = "a header is cut at " + std::to_string(at);
      return false;
    }
    Record r;
    uint16_t verInst = ole::GetU16(&bytes[at]);
    r.version = verInst & 0xF;
    r.instance = verInst >> 4;
    r.type = ole::GetU16(&bytes[at + 2]);
    r.length = ole::GetU32(&bytes[at + 4]);
    r.offset = at;
    if (r.length > end - at - 8) {
      *error = "record " + std::to_string(r.type) + " at " + std::to_string(at) + " runs over";
      return false;
    }
    size_t body = at + 8;
    if (r.version == 0xF) {
      if (!ParseRecords(bytes, body, body + r.length, &r.children, error)) return false;
    } else {
      r.data.assign(bytes.begin() + body, bytes.begin() + body + r.length);
    }
    out->push_back(std::move(r));
    at = body + r.length;
  }
  return true;
}

// A property table (OPT) as id -> value, with the complex data split per complex entry.
struct Property {
  uint16_t id = 0;
  bool bid = false;
  bool complex = false;
  int32_t value = 0;
  std::vector<uint8_t> complexData;
};

inline std::vector<Property> ParseProperties(const Record& opt) {
  std::vector<Property> props;
  size_t complexAt = size_t(opt.instance) * 6;
  for (size_t i = 0; i < opt.instance; ++i) {
    Property p;
    uint16_t word = ole::GetU16(&opt.data[6 * i]);
    p.id = word & 0x3FFF;
    p.bid = word & 0x4000;
    p.complex = word & 0x8000;
    p.value = int32_t(ole::GetU32(&opt.data[6 * i + 2]));
    props.push_back(p);
  }
  for (Property& p : props) {
    if (!p.complex) continue;
    // Vertex arrays carry a 6-byte header that their value leaves out.
    size_t n = size_t(p.value) + (p.id == 0x0145 ? 6 : 0);
    if (complexAt + n <= opt.data.size())
      p.complexData.assign(opt.data.begin() + complexAt, opt.data.begin() + complexAt + n);
    complexAt += n;
  }
  return props;
}

inline const Property* FindProperty(const std::vector<Property>& props, uint16_t id) {
  for (const Property& p : props)
    if (p.id == id) return &p;
  return nullptr;
}

}  // namespace officearttest
