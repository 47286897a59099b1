#pragma once
// Turns colour values of any PDF colour space into one 0x00BBGGRR value: device spaces by formula,
// calibrated, Lab and ICC spaces through the document's colour transforms where it has them, Indexed
// spaces through a table made once, Separation and DeviceN through their tint transform and their
// alternate space. Components are 16.16 values (1.0 = 0x10000).
#include <cstddef>
#include <cstdint>
#include <memory>

#include "ACColor.h"
#include "ASFixed.h"
#include "CosObj.h"
#include "PDEColorSpace.h"
#include "PDEGraphicState.h"
#include "PDFColorFamily.h"
#include "PdfFunction.h"
#include "RasterTypes.h"

class PDFColorTransformCollection;

constexpr int kMaxColorComponents = 7;

class PDFColorCollector {
 public:
  // owner: the document's transform cache; null makes no transforms.
  explicit PDFColorCollector(PDFColorTransformCollection* owner);
  PDFColorCollector(const PDFColorCollector&) = delete;
  PDFColorCollector& operator=(const PDFColorCollector&) = delete;
  virtual ~PDFColorCollector();

  // Forgets the space (and its base evaluator); the ranges stay.
  void Reset();
  // Prepares for a colour space; false (family 0) for a space that cannot be evaluated, among them
  // spaces of more components than the evaluator holds and base chains nested too deep.
  bool SetColorSpace(PDEColorSpace space, ASAtom intentName);
  // DeviceGray (1), DeviceRGB (2) or DeviceCMYK (3).
  bool SetDeviceSpace(int family);
  bool SetDeviceSpaceByName(ASAtom name);

  // One colour of the current space; false when it cannot be converted.
  bool ToRGB(const ASFixed values[], int32_t* out);
  bool ConvertColorSpec(const PDEColorSpecRec* spec, int32_t* out, ASAtom intentName);
  // Converts count slots in place: each holds up to 8 component bytes and receives its RGB value in
  // its first four bytes.
  bool ConvertSamples(uint8_t (*slots)[8], int count, int bitsPerComponent, const ASFixed* decode);
  // A 24-bit bitmap of the samples (one byte per component, two for 16 bits, row after row, no
  // padding); mask bytes that are not 0 give maskColour. Null when the samples are short of
  // sampleBytes, when a colour cannot be converted or memory runs out.
  BITMAPINFOHEADER* ImageToDib(const uint8_t* samples, size_t sampleBytes, const uint8_t* mask, int32_t maskColour,
                               int width, int height, int bitsPerComponent, const ASFixed* decode);

  int GetNumComponents() const { return components_; }
  int GetFamily() const { return family_; }

  // CIE Lab (D65 white) to sRGB.
  static int32_t LabToRGB(int L, int a, int b);

 private:
  bool SetColorSpaceAt(PDEColorSpace space, ASAtom intentName, int depth);
  bool PrepareFamily(PDEColorSpace space, int depth);
  void ReadRanges(PDEColorSpace space);
  bool SetCalibrated(PDEColorSpace space);
  bool SetBaseSpace(PDEColorSpace space, int depth);
  bool SetIndexed(PDEColorSpace space, int depth);
  bool ApplyTransform(const uint8_t* source, ACFormat format, int32_t* out) const;
  bool TransformToRGB(const ASFixed values[], int32_t* out) const;
  bool TintToRGB(const ASFixed values[], int32_t* out);
  // The scale and start of each component's samples; true when every range is exactly 0 to 1.0.
  bool ComponentScales(int bitsPerComponent, const ASFixed* decode, double scale[], ASFixed minimum[]) const;

  int32_t family_ = PDFCOLOR_NONE;
  uint32_t lookup_[256] = {};  // Indexed: the RGB value of each entry
  int32_t entryCount_ = 0;
  CosObj tintTransform_;
  PdfFunctionPtr tintFunction_;  // the tint transform read once, null when the library cannot read it
  int32_t components_ = 0;
  ASFixed rangeMin_[kMaxColorComponents] = {};
  ASFixed rangeMax_[kMaxColorComponents] = {fixedOne, fixedOne, fixedOne, fixedOne, fixedOne, fixedOne, fixedOne};
  std::unique_ptr<PDFColorCollector> base_;
  ACTransform transform_ = nullptr;  // borrowed from the cache
  PDFColorTransformCollection* owner_;
  int32_t intent_ = PDFINTENT_RELATIVE_COLORIMETRIC;
};
