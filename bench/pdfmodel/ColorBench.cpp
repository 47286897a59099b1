// Times the colour evaluator: a million colours through each colour-space family (ToRGB, every
// value different from the last), and the same number as image samples (ImageToDib, which converts
// a pixel only when it differs from the one before).
//   ColorBench [colours]     (default 1000000)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "IccProfiles.h"
#include "ImageMagickTiming.h"
#include "PDDoc.h"
#include "PDFColorCollector.h"
#include "PDFColorTransformCollection.h"
#include "PackedBitmap.h"
#include "PdfFromObjects.h"

namespace {

struct Family {
  const char* name;
  const char* space;  // PDF syntax
  int components;
};

const Family kFamilies[] = {
    {"DeviceGray", "/DeviceGray", 1},
    {"DeviceRGB", "/DeviceRGB", 3},
    {"DeviceCMYK", "/DeviceCMYK", 4},
    {"CalGray", "[/CalGray << /WhitePoint [0.9505 1 1.089] /Gamma 2.2 >>]", 1},
    {"CalRGB", "[/CalRGB << /WhitePoint [0.9505 1 1.089] /Gamma [2.2 2.2 2.2] >>]", 3},
    {"Lab", "[/Lab << /WhitePoint [0.9505 1 1.089] >>]", 3},
    {"ICCBased", "[/ICCBased 5 0 R]", 3},
    {"Indexed", "[/Indexed /DeviceRGB 3 <FF000000FF000000FF808080>]", 1},
    {"Separation 2", "[/Separation /S /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 1 1 0] /N 1 >>]", 1},
    {"Separation 3", "[/Separation /S /DeviceRGB << /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Encode [0 1 0 1] "
                  "/Functions [<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 1 0] /N 1 >> "
                  "<< /FunctionType 2 /Domain [0 1] /C0 [0 1 0] /C1 [0 0 1] /N 2 >>] >>]", 1},
    {"Separation 0", "[/Separation /S /DeviceRGB 6 0 R]", 1},
    {"DeviceN 4", "[/DeviceN [/A /B] /DeviceRGB 7 0 R]", 2},
};
constexpr int kIndexedRow = 7;

std::string Stream(const std::string& dictionary, const std::string& data) {
  return "<< " + dictionary + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// A one-page document whose resources name every family's space CS0, CS1, ...
std::string WriteDocument(const std::filesystem::path& path) {
  std::string resources;
  for (size_t i = 0; i < std::size(kFamilies); ++i) resources += "/CS" + std::to_string(i) + " " + kFamilies[i].space + " ";
  const std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Resources << /ColorSpace << " + resources +
          ">> >> /Contents 4 0 R >>",
      "<< /Length 0 >>\nstream\n\nendstream",
      Stream("/N 3", icc::Profile("rgb")),
      Stream("/FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1] /Size [2] /BitsPerSample 8",
             std::string("\xff\xff\xff\x10\x60\x50", 6)),
      Stream("/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1]",
             "{ 2 copy mul 3 1 roll add 2 div 1 exch sub exch 0.5 }")};
  std::ofstream(path, std::ios::binary) << fixtures::PdfFromObjects(objects, "1.5");
  return path.string();
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 1000000;
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vozivo-colour-bench";
  std::filesystem::create_directories(dir);
  const std::string file = WriteDocument(dir / "colours.pdf");
  ASPathNameHolder name(std::u16string(file.begin(), file.end()).c_str());
  PDDoc doc = PDDocOpenEx(name.get(), ASGetDefaultFileSys(), nullptr, nullptr, true);
  PDPage page = PDDocAcquirePage(doc, 0);
  const CosObj spaces = CosDictGetKeyString(PDPageGetCosResources(page), "ColorSpace");
  std::printf("%d colours per family\n%-14s %12s %12s\n", count, "family", "ToRGB ns", "image ns");
  PDFColorTransformCollection transforms;
  for (size_t i = 0; i < std::size(kFamilies); ++i) {
    const Family& f = kFamilies[i];
    PDEColorSpace space = PDEColorSpaceCreateFromCosObj(CosDictGetKeyString(spaces, ("CS" + std::to_string(i)).c_str()));
    PDFColorCollector collector(&transforms);
    if (!collector.SetColorSpace(space, ASAtomNull)) {
      std::printf("%-14s cannot be prepared\n", f.name);
      continue;
    }
    // Values that change every time; Indexed takes its four entries in turn.
    int64_t checksum = 0;
    const double single = bench::Best(3, [&] {
      ASFixed v[kMaxColorComponents] = {};
      for (int n = 0; n < count; ++n) {
        for (int k = 0; k < f.components; ++k) v[k] = i == kIndexedRow ? (n % 4) << 16 : ((n * 7919 + k * 104729) & 0xFFFF);
        int32_t rgb = 0;
        collector.ToRGB(v, &rgb);
        checksum += rgb;
      }
    });
    std::vector<uint8_t> samples(static_cast<size_t>(count) * f.components);
    for (size_t s = 0; s < samples.size(); ++s) samples[s] = i == kIndexedRow ? s % 4 : static_cast<uint8_t>(s * 31 / 7);
    const double image = bench::Best(3, [&] {
      BITMAPINFOHEADER* dib = collector.ImageToDib(samples.data(), samples.size(), nullptr, 0, count, 1, 8, nullptr);
      std::free(dib);
    });
    std::printf("%-14s %12.1f %12.1f   (%lld)\n", f.name, single * 1e9 / count, image * 1e9 / count,
                static_cast<long long>(checksum % 1000));
    PDERelease(space);
  }
  PDPageRelease(page);
  PDDocClose(doc);
  return 0;
}
