// The entries of a font dictionary that loading a font reads, each read inside the PDF layer's
// error frame: a damaged entry reads as an absent one.
#include <optional>

#include "PDFFontDictionary.h"

namespace {

std::string NameOf(CosObj obj) {
  std::string name;
  PDFLTry([&] {
    if (CosObjGetType(obj) == CosName) name = ASAtomGetString(CosNameValue(obj));
  });
  return name;
}

bool IsType(CosObj obj, CosType type) {
  bool is = false;
  PDFLTry([&] { is = CosObjGetType(obj) == type; });
  return is;
}

std::optional<int32_t> IntegerOf(CosObj obj) {
  std::optional<int32_t> value;
  PDFLTry([&] {
    if (CosObjGetType(obj) == CosInteger) value = CosIntegerValue(obj);
  });
  return value;
}

// The decoded bytes of a stream, at most maxBytes; empty when it cannot be read.
std::vector<uint8_t> ReadStream(CosObj stream, size_t maxBytes) {
  std::vector<uint8_t> bytes;
  const ASErrorCode error = PDFLTry([&] {
    ASStm stm = CosStreamOpenStm(stream, cosOpenFiltered);
    uint8_t chunk[65536];
    size_t got;
    while (bytes.size() < maxBytes && (got = ASStmRead(chunk, 1, sizeof chunk, stm)) > 0)
      bytes.insert(bytes.end(), chunk, chunk + std::min(got, maxBytes - bytes.size()));
    ASStmClose(stm);
  });
  if (error != kASErrNone) bytes.clear();
  return bytes;
}

}  // namespace

CosObj PDFFontDictionary::Entry(const char* key) const {
  CosObj value;
  PDFLTry([&] { value = CosDictGetKeyString(dict_, key); });
  return value;
}

CosObj PDFFontDictionary::DescriptorEntry(const char* key) const {
  const CosObj descriptor = Entry("FontDescriptor");
  CosObj value;
  PDFLTry([&] {
    if (CosObjGetType(descriptor) == CosDict) value = CosDictGetKeyString(descriptor, key);
  });
  return value;
}

int32_t PDFFontDictionary::ObjectId() const {
  int32_t id = -1;
  PDFLTry([&] {
    if (CosObjIsIndirect(dict_)) id = CosObjGetID(dict_);
  });
  return id;
}

std::string PDFFontDictionary::Subtype() const { return NameOf(Entry("Subtype")); }
std::string PDFFontDictionary::FontStretch() const { return NameOf(DescriptorEntry("FontStretch")); }
std::optional<int32_t> PDFFontDictionary::FontWeight() const { return IntegerOf(DescriptorEntry("FontWeight")); }
std::optional<int32_t> PDFFontDictionary::FirstChar() const { return IntegerOf(Entry("FirstChar")); }

std::string PDFFontDictionary::EncodingName() const {
  const CosObj encoding = Entry("Encoding");
  if (IsType(encoding, CosName)) return NameOf(encoding);
  if (!IsType(encoding, CosDict)) return {};
  CosObj base;
  PDFLTry([&] { base = CosDictGetKeyString(encoding, "BaseEncoding"); });
  return NameOf(base);
}

bool PDFFontDictionary::HasToUnicodeStream() const { return IsType(Entry("ToUnicode"), CosStream); }
bool PDFFontDictionary::HasDescendantArray() const { return IsType(Entry("DescendantFonts"), CosArray); }

int32_t PDFFontDictionary::DescendantCount() const {
  int32_t count = 0;
  const CosObj array = Entry("DescendantFonts");
  PDFLTry([&] {
    if (CosObjGetType(array) == CosArray) count = CosArrayLength(array);
  });
  return count;
}

std::unique_ptr<PDFFontSource> PDFFontDictionary::FirstDescendant() const {
  CosObj first;
  const CosObj array = Entry("DescendantFonts");
  PDFLTry([&] {
    if (CosObjGetType(array) == CosArray && CosArrayLength(array) > 0) first = CosArrayGet(array, 0);
  });
  if (!IsType(first, CosDict)) return nullptr;
  return std::make_unique<PDFFontDictionary>(first);
}

CidToGidKind PDFFontDictionary::CidToGidMapKind() const {
  const CosObj map = Entry("CIDToGIDMap");
  if (IsType(map, CosName)) return CidToGidKind::kName;
  if (IsType(map, CosStream)) return CidToGidKind::kStream;
  return CidToGidKind::kNone;
}

std::vector<uint8_t> PDFFontDictionary::CidToGidMapBytes(size_t maxBytes) const {
  const CosObj map = Entry("CIDToGIDMap");
  return IsType(map, CosStream) ? ReadStream(map, maxBytes) : std::vector<uint8_t>();
}

bool PDFFontDictionary::HasFontDescriptor() const { return IsType(Entry("FontDescriptor"), CosDict); }

std::optional<FontProgramStream> PDFFontDictionary::FontFile(int index) const {
  static const char* const kKeys[] = {"FontFile", "FontFile2", "FontFile3"};
  if (index < 0 || index > 2) return std::nullopt;
  const CosObj stream = DescriptorEntry(kKeys[index]);
  if (!IsType(stream, CosStream)) return std::nullopt;
  FontProgramStream program;
  PDFLTry([&] {
    program.objectId = CosObjIsIndirect(stream) ? CosObjGetID(stream) : -1;
    program.encodedLength = CosStreamLength(stream);
    if (index == 2) program.subtype = NameOf(CosDictGetKeyString(CosStreamDict(stream), "Subtype"));
  });
  // Font programs are read whole; the layer's own stream limit bounds them.
  program.readDecoded = [stream] { return ReadStream(stream, SIZE_MAX); };
  return program;
}

bool PDFFontDictionary::HasCharProcs() const { return IsType(Entry("CharProcs"), CosDict); }
