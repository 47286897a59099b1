#include "PDFColorTransformCollection.h"

#include <cstring>
#include <string>

namespace {

bool SameRecord(const void* a, const void* b, size_t size) { return std::memcmp(a, b, size) == 0; }

bool Matches(const PDFColorTransform& e, int kind, const PDFColorTransformKey* key, int intent) {
  if (e.kind != kind || e.intent != intent) return false;
  switch (kind) {
    case 4: return SameRecord(&e.key.gray, &key->gray, sizeof key->gray);
    case 5: return SameRecord(&e.key.rgb, &key->rgb, sizeof key->rgb);
    case 6: return SameRecord(&e.key.lab, &key->lab, sizeof key->lab);
    case 7: return e.profileId == CosObjGetID(key->profile);
    default: return true;
  }
}

// The profile stream's decoded bytes; empty when they cannot be read.
std::string ReadProfile(CosObj stream) {
  std::string bytes;
  PDFLTry([&] {
    ASStm stm = CosStreamOpenStm(stream, cosOpenFiltered);
    char buffer[16384];
    for (size_t n; (n = ASStmRead(buffer, 1, sizeof buffer, stm)) > 0;) bytes.append(buffer, n);
    ASStmClose(stm);
  });
  return bytes;
}

ACProfile MakeSourceProfile(int kind, const PDFColorTransformKey* key) {
  ACProfile profile = nullptr;
  switch (kind) {
    case 3: ACProfileFromCode(&profile, kACBuiltInCMYK); break;
    case 4: ACMakeCalGray(&profile, &key->gray); break;
    case 5: ACMakeCalRGB(&profile, &key->rgb); break;
    case 7: {
      const std::string bytes = ReadProfile(key->profile);
      if (!bytes.empty() && ACMakeBufferProfile(&profile, bytes.data(), bytes.size()) != 0) profile = nullptr;
      break;
    }
    default: break;
  }
  return profile;
}

}  // namespace

PDFColorTransformCollection::~PDFColorTransformCollection() {
  for (auto& e : elements_) ACUnReferenceTransform(e->transform);
}

ACTransform PDFColorTransformCollection::MakeTransformToSRGB(ACProfile profile, int intent) {
  ACProfile srgb = nullptr;
  ACTransform transform = nullptr;
  if (profile != nullptr && ACProfileFromCode(&srgb, kACsRGB) == 0 &&
      ACMakeColorTransform(&transform, profile, srgb, intent) != 0) {
    transform = nullptr;
  }
  if (srgb != nullptr) ACUnReferenceProfile(srgb);
  if (profile != nullptr) ACUnReferenceProfile(profile);
  return transform;
}

ACTransform PDFColorTransformCollection::MakeLabTransform(const ACCalLabRec& record, int intent) {
  ACProfile profile = nullptr;
  if (ACMakeCalLab(&profile, &record) != 0) return nullptr;
  return MakeTransformToSRGB(profile, intent);
}

ACTransform PDFColorTransformCollection::FindOrCreate(int kind, const PDFColorTransformKey* key, int intent) {
  if (kind < 3 || kind > 7 || (kind != 3 && key == nullptr)) return nullptr;
  for (const auto& e : elements_) {
    if (Matches(*e, kind, key, intent)) return e->transform;
  }
  const ACTransform transform =
      kind == 6 ? MakeLabTransform(key->lab, intent) : MakeTransformToSRGB(MakeSourceProfile(kind, key), intent);
  if (transform == nullptr) return nullptr;
  auto element = std::make_unique<PDFColorTransform>();
  element->kind = kind;
  element->intent = intent;
  if (key != nullptr) element->key = *key;
  if (kind == 7) element->profileId = CosObjGetID(key->profile);
  element->transform = transform;
  elements_.push_back(std::move(element));
  return transform;
}
