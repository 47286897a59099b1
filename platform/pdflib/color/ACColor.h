#pragma once
// The colour engine: profiles and transforms towards sRGB, over Little CMS. Every call returns 0 on
// success and a non-zero code on failure (the out handle is then null). Handles are reference-counted;
// ACUnReference* drops one reference. A transform may be applied with any source format that fits
// its profile; one engine transform is made per format the first time it is asked for.
#include <cstddef>
#include <cstdint>

struct ACProfileRec;
using ACProfile = ACProfileRec*;
struct ACTransformRec;
using ACTransform = ACTransformRec*;

constexpr uint32_t ACFourCC(char a, char b, char c, char d) {
  return uint32_t(uint8_t(a)) << 24 | uint32_t(uint8_t(b)) << 16 | uint32_t(uint8_t(c)) << 8 | uint8_t(d);
}

// Built-in profiles.
using ACProfileCode = uint32_t;
constexpr ACProfileCode kACsRGB = ACFourCC('s', 'R', 'G', 'B');
// The engine's own CMYK profile: there is none here (no free CMYK profile ships with the system);
// asking for it fails, so that callers use their formula instead.
constexpr ACProfileCode kACBuiltInCMYK = ACFourCC('a', 'c', 'r', '5');

// Pixel formats, one byte per channel.
using ACFormat = uint32_t;
constexpr ACFormat kACFormatGray8 = ACFourCC('g', '8', 'k', '0');
constexpr ACFormat kACFormatRGB8 = ACFourCC('r', 'g', 'b', ' ');
constexpr ACFormat kACFormatCMYK8 = ACFourCC('c', 'm', 'y', 'w');
constexpr ACFormat kACFormatLab8 = ACFourCC('l', 'a', 'b', ' ');  // L x 255 / 100, a + 128, b + 128

enum : int32_t { kACIntentPerceptual = 0, kACIntentRelativeColorimetric = 1, kACIntentSaturation = 2,
                 kACIntentAbsoluteColorimetric = 3 };

// PDF's calibrated spaces. White points are CIE XYZ with Y = 1; black points are not used by the engine.
struct ACCalGrayRec {
  double gamma = 1;
  double whitePoint[3] = {};
  double blackPoint[3] = {};
};
struct ACCalRGBRec {
  double gamma[3] = {1, 1, 1};
  double matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // XYZ of the red, green and blue primaries in turn
  double whitePoint[3] = {};
  double blackPoint[3] = {};
};
struct ACCalLabRec {
  double whitePoint[3] = {};
  double blackPoint[3] = {};
  int32_t range[4] = {-100, 100, -100, 100};  // a min, a max, b min, b max
};

int32_t ACProfileFromCode(ACProfile* profile, ACProfileCode code);
int32_t ACMakeCalGray(ACProfile* profile, const ACCalGrayRec* record);
int32_t ACMakeCalRGB(ACProfile* profile, const ACCalRGBRec* record);
int32_t ACMakeCalLab(ACProfile* profile, const ACCalLabRec* record);
// An ICC profile from its bytes (copied; the caller keeps its buffer).
int32_t ACMakeBufferProfile(ACProfile* profile, const void* data, size_t size);
// Number of colour channels of a profile (1 grey, 3 RGB or Lab, 4 CMYK); 0 for others.
int32_t ACProfileGetChannels(ACProfile profile);

int32_t ACMakeColorTransform(ACTransform* transform, ACProfile source, ACProfile destination, int32_t intent);
// count pixels from src in srcFormat to dst in dstFormat. Fails when the formats do not fit the
// transform's profiles.
int32_t ACApplyTransform(ACTransform transform, const void* src, void* dst, uint32_t count, ACFormat srcFormat,
                         ACFormat dstFormat);

void ACUnReferenceProfile(ACProfile profile);
void ACUnReferenceTransform(ACTransform transform);
