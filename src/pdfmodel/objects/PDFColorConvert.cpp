// Converting colours of the prepared space to RGB: single values, tables and image samples.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "PDFColorCollector.h"
#include "PDFColorTransformCollection.h"
#include "PDFFunctionEval.h"
#include "PDFFunctionLoader.h"
#include "PackedBitmap.h"

namespace {

// A 16.16 component as a byte; components beyond 0..1 are taken as 0 or 1.
int Byte(ASFixed x) { return static_cast<int>(static_cast<int64_t>(std::clamp<ASFixed>(x, 0, fixedOne)) * 255 / 65536); }

int32_t Rgb(int r, int g, int b) { return r | g << 8 | b << 16; }

// Lab's component scale: L in 0..100, a and b in their ranges, taken as they are.
int LabComponent(ASFixed v) { return v / 65536; }

}  // namespace

int32_t PDFColorCollector::LabToRGB(int L, int a, int b) {
  const double fy = (L + 16) * (1.0 / 116);
  const double fx = fy + a * 0.002;
  const double fz = fy - b * 0.005;
  auto inverse = [](double f) {
    const double cube = f * f * f;
    return cube > 0.008856 ? cube : (f - 0.13793103448275862) * 0.1284191601386927;
  };
  const double x = inverse(fx) * 0.95047;
  const double y = inverse(fy);
  const double z = inverse(fz) * 1.08883;
  const double linear[3] = {3.2406 * x - 1.5372 * y - 0.4986 * z, -0.9689 * x + 1.8758 * y + 0.0415 * z,
                            0.0557 * x - 0.2040 * y + 1.0570 * z};
  int bytes[3];
  for (int i = 0; i < 3; ++i) {
    double c = linear[i];
    c = c > 0.0031308 ? 1.055 * std::pow(c, 0.4166666666666667) - 0.055 : 12.92 * c;
    bytes[i] = static_cast<int>(std::clamp(c, 0.0, 1.0) * 255);
  }
  return Rgb(bytes[0], bytes[1], bytes[2]);
}

bool PDFColorCollector::ApplyTransform(const uint8_t* source, ACFormat format, int32_t* out) const {
  uint8_t rgb[3];
  if (transform_ == nullptr || ACApplyTransform(transform_, source, rgb, 1, format, kACFormatRGB8) != 0) return false;
  *out = Rgb(rgb[0], rgb[1], rgb[2]);
  return true;
}

// The colour through the space's colour transform; false without one, or when it fails.
bool PDFColorCollector::TransformToRGB(const ASFixed values[], int32_t* out) const {
  if (transform_ == nullptr) return false;
  uint8_t bytes[4] = {};
  switch (family_) {
    case PDFCOLOR_DEVICEGRAY:
    case PDFCOLOR_CALGRAY:
      bytes[0] = static_cast<uint8_t>(Byte(values[0]));
      return ApplyTransform(bytes, kACFormatGray8, out);
    case PDFCOLOR_CALRGB:
      for (int i = 0; i < 3; ++i) bytes[i] = static_cast<uint8_t>(Byte(values[i]));
      return ApplyTransform(bytes, kACFormatRGB8, out);
    case PDFCOLOR_DEVICECMYK:
      for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(Byte(values[i]));
      return ApplyTransform(bytes, kACFormatCMYK8, out);
    case PDFCOLOR_LAB: {
      // L scaled to 0..255, a and b offset by 128, each kept inside a byte.
      auto clampByte = [](double v) { return static_cast<uint8_t>(std::clamp(std::trunc(v), 0.0, 255.0)); };
      bytes[0] = clampByte(ASFixedToFloat(values[0]) * 255 * 0.01);
      bytes[1] = clampByte(ASFixedToFloat(values[1]) + 128);
      bytes[2] = clampByte(ASFixedToFloat(values[2]) + 128);
      return ApplyTransform(bytes, kACFormatLab8, out);
    }
    case PDFCOLOR_ICCBASED: {
      static constexpr ACFormat kByCount[] = {0, kACFormatGray8, 0, kACFormatRGB8, kACFormatCMYK8};
      if (components_ != 1 && components_ != 3 && components_ != 4) return false;
      for (int i = 0; i < components_; ++i) bytes[i] = static_cast<uint8_t>(Byte(values[i]));
      return ApplyTransform(bytes, kByCount[components_], out);
    }
    default:
      return false;
  }
}

bool PDFColorCollector::ToRGB(const ASFixed values[], int32_t* out) {
  if (values == nullptr || out == nullptr) return false;
  if (TransformToRGB(values, out)) return true;
  switch (family_) {
    case PDFCOLOR_DEVICEGRAY:
    case PDFCOLOR_CALGRAY:
      *out = Byte(values[0]) * 0x010101;
      return true;
    case PDFCOLOR_DEVICERGB:
    case PDFCOLOR_CALRGB:
      *out = Rgb(Byte(values[0]), Byte(values[1]), Byte(values[2]));
      return true;
    case PDFCOLOR_DEVICECMYK: {
      auto channel = [&](ASFixed c) { return Byte(fixedOne - std::min<int64_t>(fixedOne, int64_t{c} + values[3])); };
      *out = Rgb(channel(values[0]), channel(values[1]), channel(values[2]));
      return true;
    }
    case PDFCOLOR_LAB:
      *out = LabToRGB(LabComponent(values[0]), LabComponent(values[1]), LabComponent(values[2]));
      return true;
    case PDFCOLOR_ICCBASED:
      return base_ != nullptr && base_->ToRGB(values, out);
    case PDFCOLOR_PATTERN:
      *out = 0xE0E0E0;
      return true;
    case PDFCOLOR_INDEXED: {
      const int i = values[0] / 65536;
      if (i < 0 || i >= entryCount_) return false;
      *out = static_cast<int32_t>(lookup_[i]);
      return true;
    }
    case PDFCOLOR_SEPARATION:
    case PDFCOLOR_DEVICEN:
      return TintToRGB(values, out);
    default:
      family_ = PDFCOLOR_NONE;
      return false;
  }
}

// The tint transform maps the colorants to the alternate space, whose evaluator finishes the job.
bool PDFColorCollector::TintToRGB(const ASFixed values[], int32_t* out) {
  if (base_ == nullptr) return false;
  float inputs[kMaxColorComponents] = {};
  for (int i = 0; i < components_; ++i) inputs[i] = static_cast<float>(values[i] / 65536.0);
  const int outputs = base_->GetNumComponents();
  float results[kMaxColorComponents] = {};
  // The library evaluates every kind of function; what it cannot read or run is tried once more here.
  if (!EvaluateLibraryFunction(tintFunction_, inputs, components_, results, outputs)) {
    std::fill(std::begin(results), std::end(results), 0.0f);
    pdffunctioneval(tintTransform_, inputs, results, outputs, true);
  }
  ASFixed converted[kMaxColorComponents] = {};
  for (int i = 0; i < outputs; ++i) converted[i] = DoubleToFixed(results[i]);
  return base_->ToRGB(converted, out);
}

bool PDFColorCollector::ConvertColorSpec(const PDEColorSpecRec* spec, int32_t* out, ASAtom intentName) {
  if (spec == nullptr || !SetColorSpace(spec->space, intentName)) return false;
  ASFixed values[kMaxColorComponents];
  std::copy(std::begin(spec->value.color), std::end(spec->value.color), values);
  if (family_ == PDFCOLOR_DEVICEN && spec->value.colorObj != nullptr) {
    // A colour of many colorants keeps its values in an object of its own.
    PDFLTry([&] {
      if (PDEObjectGetType(spec->value.colorObj) != kPDEDeviceNColors) return;
      for (int i = 0; i < components_; ++i) values[i] = PDEDeviceNColorsGetColorValue(spec->value.colorObj, i);
    });
  }
  return ToRGB(values, out);
}

bool PDFColorCollector::ComponentScales(int bitsPerComponent, const ASFixed* decode, double scale[],
                                        ASFixed minimum[]) const {
  const double maxValue = std::ldexp(1.0, bitsPerComponent) - 1;
  bool unitRanges = true;
  for (int k = 0; k < kMaxColorComponents; ++k) {
    ASFixed lo = rangeMin_[k];
    ASFixed hi = rangeMax_[k];
    if (decode != nullptr && k < components_) {
      lo = decode[2 * k];
      hi = decode[2 * k + 1];
    } else if (decode == nullptr && family_ == PDFCOLOR_INDEXED && k == 0) {
      lo = 0;
      hi = DoubleToFixed(maxValue);
    }
    scale[k] = (static_cast<double>(hi) - lo) / maxValue;
    minimum[k] = lo;
    if (k < components_ && (lo != 0 || hi != fixedOne)) unitRanges = false;
  }
  return unitRanges;
}

bool PDFColorCollector::ConvertSamples(uint8_t (*slots)[8], int count, int bitsPerComponent, const ASFixed* decode) {
  if (slots == nullptr || count <= 0 || bitsPerComponent < 1 || bitsPerComponent > 16) return false;
  double scale[kMaxColorComponents];
  ASFixed minimum[kMaxColorComponents];
  ComponentScales(bitsPerComponent, decode, scale, minimum);
  for (int s = 0; s < count; ++s) {
    ASFixed values[kMaxColorComponents] = {};
    for (int k = 0; k < std::min(components_, 8); ++k) {
      values[k] = static_cast<ASFixed>(std::trunc(slots[s][k] * scale[k])) + minimum[k];
    }
    int32_t rgb = 0;
    if (!ToRGB(values, &rgb)) return false;
    const uint32_t v = static_cast<uint32_t>(rgb);
    slots[s][0] = v & 0xFF;
    slots[s][1] = v >> 8 & 0xFF;
    slots[s][2] = v >> 16 & 0xFF;
    slots[s][3] = v >> 24 & 0xFF;
  }
  return true;
}

BITMAPINFOHEADER* PDFColorCollector::ImageToDib(const uint8_t* samples, size_t sampleBytes, const uint8_t* mask,
                                                int32_t maskColour, int width, int height, int bitsPerComponent,
                                                const ASFixed* decode) {
  if (samples == nullptr || width <= 0 || height <= 0 || components_ <= 0) return nullptr;
  if (bitsPerComponent != 8 && bitsPerComponent != 16 && (bitsPerComponent < 1 || bitsPerComponent > 8)) return nullptr;
  const size_t bytesPerSample = bitsPerComponent == 16 ? 2 : 1;
  const size_t needed = static_cast<size_t>(width) * height * components_ * bytesPerSample;
  if (sampleBytes < needed) return nullptr;
  int stride = 0;
  BITMAPINFOHEADER* dib = newdib(width, height, 24, &stride);
  if (dib == nullptr) return nullptr;
  uint8_t* pixels = DibPixels(dib);
  double scale[kMaxColorComponents];
  ASFixed minimum[kMaxColorComponents];
  const bool plain = ComponentScales(bitsPerComponent, decode, scale, minimum) && bitsPerComponent == 8;
  ASFixed previous[kMaxColorComponents] = {};
  int32_t remembered = 0;
  bool haveRemembered = false;
  size_t at = 0;  // next sample
  // CMYK rows of plain bytes go through the transform a whole row at a time.
  const bool wholeRows = family_ == PDFCOLOR_DEVICECMYK && transform_ != nullptr && mask == nullptr && plain;
  // Grey and RGB without a profile turn each component into its byte on its own: a table of every
  // sample value per component gives the same bytes as converting pixel by pixel.
  const bool grey = family_ == PDFCOLOR_DEVICEGRAY || family_ == PDFCOLOR_CALGRAY;
  const bool rgb = family_ == PDFCOLOR_DEVICERGB || family_ == PDFCOLOR_CALRGB;
  if (transform_ == nullptr && bytesPerSample == 1 && ((grey && components_ == 1) || (rgb && components_ == 3))) {
    uint8_t table[3][256];
    for (int k = 0; k < components_; ++k)
      for (int v = 0; v < 256; ++v)
        table[k][v] = static_cast<uint8_t>(Byte(static_cast<ASFixed>(std::trunc(v * scale[k])) + minimum[k]));
    const uint8_t removed[3] = {static_cast<uint8_t>(maskColour >> 16 & 0xFF),
                                static_cast<uint8_t>(maskColour >> 8 & 0xFF), static_cast<uint8_t>(maskColour & 0xFF)};
    for (int y = 0; y < height; ++y) {
      uint8_t* p = pixels + static_cast<size_t>(y) * stride;
      const uint8_t* s = samples + static_cast<size_t>(y) * width * components_;
      const uint8_t* m = mask != nullptr ? mask + static_cast<size_t>(y) * width : nullptr;
      for (int x = 0; x < width; ++x, p += 3, s += components_) {
        if (m != nullptr && m[x] != 0) {
          std::copy(removed, removed + 3, p);
        } else if (grey) {
          p[0] = p[1] = p[2] = table[0][s[0]];
        } else {
          p[0] = table[2][s[2]];
          p[1] = table[1][s[1]];
          p[2] = table[0][s[0]];
        }
      }
    }
    return dib;
  }
  for (int y = 0; y < height; ++y) {
    uint8_t* row = pixels + static_cast<size_t>(y) * stride;
    if (wholeRows && ACApplyTransform(transform_, samples + at, row, static_cast<uint32_t>(width), kACFormatCMYK8,
                                      kACFormatRGB8) == 0) {
      for (int x = 0; x < width; ++x) std::swap(row[3 * x], row[3 * x + 2]);
      at += static_cast<size_t>(4) * width;
      continue;
    }
    for (int x = 0; x < width; ++x) {
      int32_t colour = maskColour;
      if (mask != nullptr && mask[static_cast<size_t>(y) * width + x] != 0) {
        at += components_ * bytesPerSample;
      } else {
        ASFixed values[kMaxColorComponents] = {};
        for (int k = 0; k < components_; ++k, at += bytesPerSample) {
          const unsigned sample = bytesPerSample == 2 ? (samples[at] << 8 | samples[at + 1]) : samples[at];
          values[k] = static_cast<ASFixed>(std::trunc(sample * scale[k])) + minimum[k];
        }
        // Neighbouring pixels are mostly alike: convert only what changed (compared in a loop: a
        // library memcmp call per pixel costs more than the compare).
        bool same = haveRemembered;
        for (int k = 0; same && k < components_; ++k) same = values[k] == previous[k];
        if (!same) {
          if (!ToRGB(values, &remembered)) {
            std::free(dib);
            return nullptr;
          }
          std::copy(values, values + components_, previous);
          haveRemembered = true;
        }
        colour = remembered;
      }
      uint8_t* p = row + 3 * x;
      p[0] = colour >> 16 & 0xFF;
      p[1] = colour >> 8 & 0xFF;
      p[2] = colour & 0xFF;
    }
  }
  return dib;
}
