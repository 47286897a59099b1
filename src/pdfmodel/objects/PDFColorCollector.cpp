// Preparing the colour evaluator for a colour space.
#include "PDFColorCollector.h"

#include <algorithm>
#include <vector>

#include "PDFColorTransformCollection.h"
#include "PDFFunctionEval.h"
#include "PDFFunctionLoader.h"

namespace {

// Base and alternate spaces nest (an ICC profile's alternate, an Indexed base); a file can make
// them loop.
constexpr int kMaxBaseDepth = 8;

// Indexed table entries hold the base space's component bytes in eight-byte slots.
constexpr int kMaxIndexedBaseComponents = 8;

// Element 1 of a colour space array as a dictionary (a stream's dictionary); null otherwise.
CosObj ParameterDictionary(CosObj space) {
  if (CosObjGetType(space) != CosArray) return CosObj();
  const CosObj p = CosArrayGet(space, 1);
  const CosType t = CosObjGetType(p);
  if (t == CosStream) return CosStreamDict(p);
  return t == CosDict ? p : CosObj();
}

}  // namespace

PDFColorCollector::PDFColorCollector(PDFColorTransformCollection* owner) : owner_(owner) {}

PDFColorCollector::~PDFColorCollector() {
  Reset();
  owner_ = nullptr;
}

void PDFColorCollector::Reset() {
  base_.reset();
  transform_ = nullptr;
  family_ = PDFCOLOR_NONE;
  entryCount_ = 0;
  tintTransform_ = CosObj();
  tintFunction_.reset();
  components_ = 0;
  std::fill(std::begin(lookup_), std::end(lookup_), 0u);
}

bool PDFColorCollector::SetDeviceSpace(int family) {
  Reset();
  static constexpr int kComponents[] = {0, 1, 3, 4};
  if (family < PDFCOLOR_DEVICEGRAY || family > PDFCOLOR_DEVICECMYK) return false;
  std::fill(std::begin(rangeMin_), std::end(rangeMin_), 0);
  std::fill(std::begin(rangeMax_), std::end(rangeMax_), fixedOne);
  components_ = kComponents[family];
  family_ = family;
  return true;
}

bool PDFColorCollector::SetDeviceSpaceByName(ASAtom name) {
  const PDFColorFamilyRow* row = findcolorspacefamily(name);
  if (row == nullptr || row->family < PDFCOLOR_DEVICEGRAY || row->family > PDFCOLOR_DEVICECMYK) return false;
  return SetDeviceSpace(row->family);
}

bool PDFColorCollector::SetColorSpace(PDEColorSpace space, ASAtom intentName) {
  return SetColorSpaceAt(space, intentName, 0);
}

bool PDFColorCollector::SetColorSpaceAt(PDEColorSpace space, ASAtom intentName, int depth) {
  Reset();
  intent_ = RenderingIntentFromName(intentName);
  bool ok = false;
  const ASErrorCode error = PDFLTry([&] { ok = PrepareFamily(space, depth); });
  if (error != kASErrNone || !ok) {
    Reset();
    return false;
  }
  return true;
}

bool PDFColorCollector::PrepareFamily(PDEColorSpace space, int depth) {
  if (space == nullptr || depth > kMaxBaseDepth) return false;
  const PDFColorFamilyRow* row = findcolorspacefamily(PDEColorSpaceGetName(space));
  if (row == nullptr) return false;
  const int32_t components = PDEColorSpaceGetNumComps(space);
  // More colorants than the evaluator holds cannot be converted faithfully.
  if (components < 0 || components > kMaxColorComponents) return false;
  components_ = components;
  std::fill(std::begin(rangeMin_), std::end(rangeMin_), 0);
  std::fill(std::begin(rangeMax_), std::end(rangeMax_), fixedOne);
  family_ = row->family;
  ReadRanges(space);
  switch (family_) {
    case PDFCOLOR_DEVICEGRAY:
    case PDFCOLOR_DEVICERGB:
    case PDFCOLOR_PATTERN:
      return true;
    case PDFCOLOR_DEVICECMYK:
      if (owner_ != nullptr) transform_ = owner_->FindOrCreate(PDFCOLOR_DEVICECMYK, nullptr, intent_);
      return true;
    case PDFCOLOR_CALGRAY:
    case PDFCOLOR_CALRGB:
    case PDFCOLOR_LAB:
      return SetCalibrated(space);
    case PDFCOLOR_ICCBASED: {
      const CosObj profile = CosArrayGet(PDEColorSpaceGetCosObj(space), 1);
      if (CosObjGetType(profile) != CosStream) return false;
      if (owner_ != nullptr) {
        PDFColorTransformKey key{};
        key.profile = profile;
        transform_ = owner_->FindOrCreate(PDFCOLOR_ICCBASED, &key, intent_);
      }
      return SetBaseSpace(space, depth);
    }
    case PDFCOLOR_INDEXED:
      return SetIndexed(space, depth);
    case PDFCOLOR_SEPARATION:
    case PDFCOLOR_DEVICEN:
      return SetBaseSpace(space, depth);
    default:
      return false;
  }
}

// Lab's a and b ranges and an ICC profile's Range; missing or odd entries keep the defaults.
void PDFColorCollector::ReadRanges(PDEColorSpace space) {
  if (family_ == PDFCOLOR_LAB) {
    rangeMin_[0] = 0;
    rangeMax_[0] = 100 * fixedOne;
    rangeMin_[1] = rangeMin_[2] = -100 * fixedOne;
    rangeMax_[1] = rangeMax_[2] = 100 * fixedOne;
  } else if (family_ == PDFCOLOR_INDEXED) {
    rangeMax_[0] = 255 * fixedOne;
  }
  if (family_ != PDFCOLOR_LAB && family_ != PDFCOLOR_ICCBASED) return;
  const CosObj dict = ParameterDictionary(PDEColorSpaceGetCosObj(space));
  if (CosObjGetType(dict) == CosNull) return;
  const CosObj range = CosDictGetKeyString(dict, "Range");
  const int expected = family_ == PDFCOLOR_LAB ? 4 : 2 * components_;
  if (CosObjGetType(range) != CosArray || CosArrayLength(range) != expected) return;
  ASFixed* targets[2 * kMaxColorComponents];
  int n = 0;
  for (int c = family_ == PDFCOLOR_LAB ? 1 : 0; n < expected; ++c) {
    targets[n++] = &rangeMin_[c];
    targets[n++] = &rangeMax_[c];
  }
  for (int i = 0; i < expected; ++i) {
    const CosObj v = CosArrayGet(range, i);
    const CosType t = CosObjGetType(v);
    if (t != CosInteger && t != CosFixed) return;
    *targets[i] = CosFixedValue(v);
  }
}

namespace {

// Exactly n numbers under key, as single precision widened; false (out untouched) otherwise.
bool ReadNumbers(CosObj dict, const char* key, double out[], int n) {
  float values[9];
  if (n > 9 || !dictgetfloatarray(dict, key, values, n)) return false;
  std::copy(values, values + n, out);
  return true;
}

}  // namespace

// CalGray, CalRGB and Lab go through a colour transform made from their calibration when the
// document has a colour engine; a space without a white point keeps the formulas.
bool PDFColorCollector::SetCalibrated(PDEColorSpace space) {
  const CosObj array = PDEColorSpaceGetCosObj(space);
  if (CosObjGetType(array) != CosArray || CosArrayLength(array) != 2) return true;
  const CosObj dict = CosArrayGet(array, 1);
  if (CosObjGetType(dict) != CosDict) return true;
  PDFColorTransformKey key{};
  double white[3];
  if (!ReadNumbers(dict, "WhitePoint", white, 3)) return true;
  double black[3] = {0, 0, 0};
  ReadNumbers(dict, "BlackPoint", black, 3);
  switch (family_) {
    case PDFCOLOR_CALGRAY: {
      std::copy(white, white + 3, key.gray.whitePoint);
      std::copy(black, black + 3, key.gray.blackPoint);
      key.gray.gamma = 1;
      const CosObj gamma = CosDictGetKeyString(dict, "Gamma");
      if (CosObjGetType(gamma) == CosInteger || CosObjGetType(gamma) == CosFixed) {
        key.gray.gamma = static_cast<float>(CosFloatValue(gamma));
      }
      break;
    }
    case PDFCOLOR_CALRGB:
      std::copy(white, white + 3, key.rgb.whitePoint);
      std::copy(black, black + 3, key.rgb.blackPoint);
      ReadNumbers(dict, "Gamma", key.rgb.gamma, 3);
      ReadNumbers(dict, "Matrix", key.rgb.matrix, 9);
      break;
    default:  // Lab
      std::copy(white, white + 3, key.lab.whitePoint);
      std::copy(black, black + 3, key.lab.blackPoint);
      key.lab.range[0] = rangeMin_[1] / 65536;
      key.lab.range[1] = rangeMax_[1] / 65536;
      key.lab.range[2] = rangeMin_[2] / 65536;
      key.lab.range[3] = rangeMax_[2] / 65536;
      break;
  }
  if (owner_ != nullptr) transform_ = owner_->FindOrCreate(family_, &key, intent_);
  return true;
}

bool PDFColorCollector::SetBaseSpace(PDEColorSpace space, int depth) {
  const CosObj array = PDEColorSpaceGetCosObj(space);
  if (CosObjGetType(array) != CosArray) return false;
  tintTransform_ = CosObj();
  CosObj baseObject;
  switch (family_) {
    case PDFCOLOR_ICCBASED: {
      const CosObj profile = CosArrayGet(array, 1);
      if (CosObjGetType(profile) != CosStream) return false;
      baseObject = CosDictGetKeyString(CosStreamDict(profile), "Alternate");
      break;
    }
    case PDFCOLOR_INDEXED:
      baseObject = CosArrayGet(array, 1);
      break;
    case PDFCOLOR_SEPARATION:
    case PDFCOLOR_DEVICEN:
      baseObject = CosArrayGet(array, 2);
      tintTransform_ = CosArrayGet(array, 3);
      PDFLTry([&] { tintFunction_ = LoadPdfFunction(tintTransform_); });
      break;
    default:
      return false;
  }
  PDEColorSpace baseSpace = nullptr;
  const CosType type = CosObjGetType(baseObject);
  if (type == CosName || type == CosArray) {
    baseSpace = PDEColorSpaceCreateFromCosObj(baseObject);
  } else if (family_ == PDFCOLOR_ICCBASED && type == CosNull) {
    static constexpr const char* kDeviceByCount[] = {nullptr, "DeviceGray", nullptr, "DeviceRGB", "DeviceCMYK"};
    if (components_ < 1 || components_ > 4 || kDeviceByCount[components_] == nullptr) return false;
    baseSpace = PDEColorSpaceCreateFromName(ASAtomFromString(kDeviceByCount[components_]));
  } else {
    return false;
  }
  auto base = std::make_unique<PDFColorCollector>(owner_);
  const bool ok = base->SetColorSpaceAt(baseSpace, ASAtomFromString("RelativeColorimetric"), depth + 1);
  PDERelease(baseSpace);
  if (!ok) return false;
  base_ = std::move(base);
  return true;
}

bool PDFColorCollector::SetIndexed(PDEColorSpace space, int depth) {
  const int32_t entries = PDEColorSpaceGetHiVal(space) + 1;
  if (entries < 1 || entries > 256) return false;
  const int32_t baseComponents = PDEColorSpaceGetBaseNumComps(space);
  if (baseComponents < 1 || baseComponents > kMaxIndexedBaseComponents) return false;
  std::vector<uint8_t> table(static_cast<size_t>(entries) * baseComponents);
  PDEColorSpaceGetCTable(space, table.data());
  if (!SetBaseSpace(space, depth)) return false;
  if (base_->GetNumComponents() != baseComponents) return false;
  uint8_t slots[256][8] = {};
  for (int i = 0; i < entries; ++i) std::copy_n(&table[static_cast<size_t>(i) * baseComponents], baseComponents, slots[i]);
  if (!base_->ConvertSamples(slots, entries, 8, nullptr)) return false;
  for (int i = 0; i < entries; ++i) {
    lookup_[i] = slots[i][0] | slots[i][1] << 8 | slots[i][2] << 16 | static_cast<uint32_t>(slots[i][3]) << 24;
  }
  entryCount_ = entries;
  family_ = PDFCOLOR_INDEXED;
  return true;
}
