#pragma once
// ICC profiles made by Little CMS, for colour fixtures of tests and benchmarks.
#include <lcms2.h>

#include <string>

namespace icc {

// The bytes of an sRGB ("rgb"), grey with gamma 2.2 ("gray") or Lab ("lab") profile.
inline std::string Profile(const std::string& kind) {
  cmsHPROFILE p = nullptr;
  if (kind == "rgb") {
    p = cmsCreate_sRGBProfile();
  } else if (kind == "gray") {
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
    p = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    cmsFreeToneCurve(curve);
  } else {
    p = cmsCreateLab4Profile(nullptr);
  }
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(p, nullptr, &size);
  std::string bytes(size, '\0');
  cmsSaveProfileToMem(p, bytes.data(), &size);
  cmsCloseProfile(p);
  return bytes;
}

}  // namespace icc
