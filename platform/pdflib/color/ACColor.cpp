#include "ACColor.h"

#include <lcms2.h>

#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <new>
#include <utility>

namespace {

enum : int32_t { kACOk = 0, kACErrBadParm = 1, kACErrUnsupported = 2, kACErrEngine = 3 };

// Little CMS reports errors through a process-wide handler; the engine's answers are enough here.
void QuietErrors(cmsContext, cmsUInt32Number, const char*) {}

void InstallErrorHandler() {
  static std::once_flag once;
  std::call_once(once, [] { cmsSetLogErrorHandler(QuietErrors); });
}

bool ValidWhitePoint(const double w[3]) {
  return std::isfinite(w[0]) && std::isfinite(w[1]) && std::isfinite(w[2]) && w[0] > 0 && w[2] > 0 &&
         std::fabs(w[1] - 1) < 1e-3;
}

cmsCIExyY WhiteXyY(const double w[3]) {
  cmsCIEXYZ xyz{w[0], w[1], w[2]};
  cmsCIExyY xyY;
  cmsXYZ2xyY(&xyY, &xyz);
  return xyY;
}

}  // namespace

struct ACProfileRec {
  explicit ACProfileRec(cmsHPROFILE h) : handle(h) {}
  ~ACProfileRec() { cmsCloseProfile(handle); }
  cmsHPROFILE handle;
  std::atomic<int> references{1};
};

struct ACTransformRec {
  ~ACTransformRec() {
    for (auto& [format, t] : transforms) cmsDeleteTransform(t);
    ACUnReferenceProfile(source);
    ACUnReferenceProfile(destination);
  }
  ACProfile source = nullptr;
  ACProfile destination = nullptr;
  int32_t intent = kACIntentRelativeColorimetric;
  std::mutex mutex;
  std::map<std::pair<ACFormat, ACFormat>, cmsHTRANSFORM> transforms;
  std::atomic<int> references{1};
};

namespace {

int32_t Wrap(cmsHPROFILE handle, ACProfile* profile) {
  if (handle == nullptr) return kACErrEngine;
  *profile = new (std::nothrow) ACProfileRec(handle);
  if (*profile == nullptr) {
    cmsCloseProfile(handle);
    return kACErrEngine;
  }
  return kACOk;
}

// The engine's pixel type of a format, when it fits the colour space of a profile.
bool EngineFormat(ACFormat format, cmsColorSpaceSignature space, cmsUInt32Number* type) {
  switch (format) {
    case kACFormatGray8: *type = TYPE_GRAY_8; return space == cmsSigGrayData;
    case kACFormatRGB8: *type = TYPE_RGB_8; return space == cmsSigRgbData;
    case kACFormatCMYK8: *type = TYPE_CMYK_8; return space == cmsSigCmykData;
    case kACFormatLab8: *type = TYPE_Lab_8; return space == cmsSigLabData;
    default: return false;
  }
}

}  // namespace

int32_t ACProfileFromCode(ACProfile* profile, ACProfileCode code) {
  if (profile == nullptr) return kACErrBadParm;
  *profile = nullptr;
  InstallErrorHandler();
  if (code != kACsRGB) return kACErrUnsupported;
  return Wrap(cmsCreate_sRGBProfile(), profile);
}

int32_t ACMakeCalGray(ACProfile* profile, const ACCalGrayRec* r) {
  if (profile == nullptr) return kACErrBadParm;
  *profile = nullptr;
  if (r == nullptr || !ValidWhitePoint(r->whitePoint) || !(r->gamma > 0) || !std::isfinite(r->gamma))
    return kACErrBadParm;
  InstallErrorHandler();
  cmsCIExyY white = WhiteXyY(r->whitePoint);
  cmsToneCurve* curve = cmsBuildGamma(nullptr, r->gamma);
  if (curve == nullptr) return kACErrEngine;
  cmsHPROFILE h = cmsCreateGrayProfile(&white, curve);
  cmsFreeToneCurve(curve);
  return Wrap(h, profile);
}

int32_t ACMakeCalRGB(ACProfile* profile, const ACCalRGBRec* r) {
  if (profile == nullptr) return kACErrBadParm;
  *profile = nullptr;
  if (r == nullptr || !ValidWhitePoint(r->whitePoint)) return kACErrBadParm;
  cmsCIExyYTRIPLE primaries;
  cmsCIExyY* slots[3] = {&primaries.Red, &primaries.Green, &primaries.Blue};
  for (int i = 0; i < 3; ++i) {
    cmsCIEXYZ xyz{r->matrix[3 * i], r->matrix[3 * i + 1], r->matrix[3 * i + 2]};
    double sum = xyz.X + xyz.Y + xyz.Z;
    if (!std::isfinite(sum) || std::fabs(sum) < 1e-9 || !(r->gamma[i] > 0) || !std::isfinite(r->gamma[i]))
      return kACErrBadParm;
    cmsXYZ2xyY(slots[i], &xyz);
  }
  InstallErrorHandler();
  cmsCIExyY white = WhiteXyY(r->whitePoint);
  cmsToneCurve* curves[3] = {};
  for (int i = 0; i < 3; ++i) curves[i] = cmsBuildGamma(nullptr, r->gamma[i]);
  cmsHPROFILE h = nullptr;
  if (curves[0] && curves[1] && curves[2]) h = cmsCreateRGBProfile(&white, &primaries, curves);
  for (cmsToneCurve* c : curves)
    if (c) cmsFreeToneCurve(c);
  return Wrap(h, profile);
}

int32_t ACMakeCalLab(ACProfile* profile, const ACCalLabRec* r) {
  if (profile == nullptr) return kACErrBadParm;
  *profile = nullptr;
  if (r == nullptr || !ValidWhitePoint(r->whitePoint)) return kACErrBadParm;
  InstallErrorHandler();
  cmsCIExyY white = WhiteXyY(r->whitePoint);
  return Wrap(cmsCreateLab4Profile(&white), profile);
}

int32_t ACMakeBufferProfile(ACProfile* profile, const void* data, size_t size) {
  if (profile == nullptr) return kACErrBadParm;
  *profile = nullptr;
  if (data == nullptr || size < 128 || size > (64u << 20)) return kACErrBadParm;
  InstallErrorHandler();
  return Wrap(cmsOpenProfileFromMem(data, cmsUInt32Number(size)), profile);
}

int32_t ACProfileGetChannels(ACProfile profile) {
  if (profile == nullptr) return 0;
  switch (cmsGetColorSpace(profile->handle)) {
    case cmsSigGrayData: return 1;
    case cmsSigRgbData: case cmsSigLabData: return 3;
    case cmsSigCmykData: return 4;
    default: return 0;
  }
}

int32_t ACMakeColorTransform(ACTransform* transform, ACProfile source, ACProfile destination, int32_t intent) {
  if (transform == nullptr) return kACErrBadParm;
  *transform = nullptr;
  if (source == nullptr || destination == nullptr) return kACErrBadParm;
  auto* t = new (std::nothrow) ACTransformRec;
  if (t == nullptr) return kACErrEngine;
  t->source = source;
  t->destination = destination;
  source->references++;
  destination->references++;
  t->intent = intent >= 0 && intent <= 3 ? intent : kACIntentRelativeColorimetric;
  *transform = t;
  return kACOk;
}

int32_t ACApplyTransform(ACTransform t, const void* src, void* dst, uint32_t count, ACFormat srcFormat,
                         ACFormat dstFormat) {
  if (t == nullptr || src == nullptr || dst == nullptr) return kACErrBadParm;
  cmsUInt32Number inType = 0, outType = 0;
  if (!EngineFormat(srcFormat, cmsGetColorSpace(t->source->handle), &inType) ||
      !EngineFormat(dstFormat, cmsGetColorSpace(t->destination->handle), &outType))
    return kACErrUnsupported;
  cmsHTRANSFORM engine = nullptr;
  {
    std::lock_guard lock(t->mutex);
    auto key = std::make_pair(srcFormat, dstFormat);
    auto it = t->transforms.find(key);
    if (it == t->transforms.end()) {
      // Lab's few bytes reach far across the colour space: a precalculated table loses up to a tenth
      // of the range in dark colours, so Lab is computed in full.
      cmsUInt32Number flags = cmsFLAGS_NOCACHE | (srcFormat == kACFormatLab8 ? cmsFLAGS_NOOPTIMIZE : 0);
      engine = cmsCreateTransform(t->source->handle, inType, t->destination->handle, outType,
                                  cmsUInt32Number(t->intent), flags);
      if (engine == nullptr) return kACErrEngine;
      t->transforms.emplace(key, engine);
    } else {
      engine = it->second;
    }
  }
  cmsDoTransform(engine, src, dst, count);
  return kACOk;
}

void ACUnReferenceProfile(ACProfile profile) {
  if (profile != nullptr && --profile->references == 0) delete profile;
}

void ACUnReferenceTransform(ACTransform transform) {
  if (transform != nullptr && --transform->references == 0) delete transform;
}
