// Times the codecs: each format encodes and decodes a large picture in memory, and ImageMagick
// writes and reads the same format in the same run; prints the ratios (ours / ImageMagick).
//   CodecBench [width height]     (default 3000 x 2000; a plasma picture stands in for a photo)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ImageMagickTiming.h"
#include "RasterImage.h"

using namespace bench;

namespace {

struct Format {
  const char* name;
  uint32_t type;
  const char* extension;
  const char* imageMagickOptions;
  uint32_t codecOption;
  bool palette;  // written from the 256-colour picture
};

}  // namespace

int main(int argc, char** argv) {
  int width = argc > 2 ? std::atoi(argv[1]) : 3000;
  int height = argc > 2 ? std::atoi(argv[2]) : 2000;
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "vozivo-codec-bench";
  std::filesystem::create_directories(dir);
  std::string size = std::to_string(width) + "x" + std::to_string(height);
  std::string bmp = (dir / "photo.bmp").string(), mpc = (dir / "photo.mpc").string();
  std::string bmp8 = (dir / "photo8.bmp").string(), mpc8 = (dir / "photo8.mpc").string();
  std::string tiny = (dir / "tiny.png").string();
  if (!Run(std::string(kConvert) + " -seed 7 -size " + size + " plasma:fractal -blur 0x1 BMP3:" + bmp) ||
      !Run(std::string(kConvert) + " " + bmp + " " + mpc) ||
      !Run(std::string(kConvert) + " " + bmp + " -colors 256 -type Palette BMP3:" + bmp8) ||
      !Run(std::string(kConvert) + " " + bmp8 + " " + mpc8) ||
      !Run(std::string(kConvert) + " -size 1x1 xc:white " + tiny)) {
    std::fprintf(stderr, "could not make the test pictures with %s\n", kConvert);
    return 1;
  }
  RasterImage photo(bmp.c_str(), RASTER_FORMAT_BMP), photo8(bmp8.c_str(), RASTER_FORMAT_BMP);
  if (!photo.IsValid() || !photo8.IsValid()) {
    std::fprintf(stderr, "could not read the test pictures\n");
    return 1;
  }
  std::printf("picture %s\n", size.c_str());
  double startup = Best(3, [&] { Run(std::string(kConvert) + " " + tiny + " null:"); });
  double readMpc = Best(3, [&] { Run(std::string(kConvert) + " " + mpc + " null:"); });

  const Format formats[] = {
      {"JPEG quality 90", RASTER_FORMAT_JPG, "jpg", "-quality 90 -sampling-factor 2x2", 0, false},
      {"PNG 24 bits", RASTER_FORMAT_PNG, "png", "-quality 75 -define png:color-type=2", 0, false},
      {"TIFF 24 bits LZW", RASTER_FORMAT_TIF, "tif", "-compress LZW", 5, false},
      {"TIFF 24 bits JPEG", RASTER_FORMAT_TIF, "tif", "-compress JPEG -quality 90", 7, false},
      {"GIF 256 colours", RASTER_FORMAT_GIF, "gif", "", 0, true},
  };
  for (const Format& f : formats) {
    RasterImage& source = f.palette ? photo8 : photo;
    source.SetJpegQuality(90);
    source.SetCodecOption(f.codecOption, f.type);
    std::vector<uint8_t> ours;
    double encode = Best(2, [&] {
      uint8_t* buffer = nullptr;
      int32_t n = 0;
      if (source.Encode(buffer, n, f.type)) ours.assign(buffer, buffer + n);
      RasterImage::FreeMemory(buffer);
    });
    double decode = Best(2, [&] {
      RasterImage back(ours.data(), uint32_t(ours.size()), f.type);
      if (!back.IsValid()) std::fprintf(stderr, "%s: %s\n", f.name, back.GetLastError());
    });
    std::string theirs = (dir / (std::string("im.") + f.extension)).string();
    std::string input = f.palette ? mpc8 : mpc;
    double imEncode = Best(2, [&] {
      Run(std::string(kConvert) + " " + input + " " + f.imageMagickOptions + " " + theirs);
    }) - readMpc;
    double imDecode = Best(2, [&] { Run(std::string(kConvert) + " " + theirs + " null:"); }) - startup;
    imEncode = std::max(imEncode, 0.001);
    imDecode = std::max(imDecode, 0.001);
    std::printf("%-18s encode ours %6.3f s  ImageMagick %6.3f s (ratio %.2f)   decode ours %6.3f s  "
                "ImageMagick %6.3f s (ratio %.2f)   %zu bytes\n",
                f.name, encode, imEncode, encode / imEncode, decode, imDecode, decode / imDecode, ours.size());
  }
  // Icons are small: many of them.
  RasterImage icon(photo);
  icon.Crop(0, 0, 255, 255);
  std::vector<uint8_t> ico;
  double encode = Seconds([&] {
    for (int i = 0; i < 50; ++i) {
      uint8_t* buffer = nullptr;
      int32_t n = 0;
      if (icon.Encode(buffer, n, RASTER_FORMAT_ICO)) ico.assign(buffer, buffer + n);
      RasterImage::FreeMemory(buffer);
    }
  });
  double decode = Seconds([&] {
    for (int i = 0; i < 50; ++i) RasterImage back(ico.data(), uint32_t(ico.size()), RASTER_FORMAT_ICO);
  });
  std::string iconFile = (dir / "icon.bmp").string(), theirs = (dir / "im.ico").string();
  icon.Save(iconFile.c_str(), RASTER_FORMAT_BMP);
  double imEncode = std::max(0.001, Seconds([&] { Run(std::string(kConvert) + " " + iconFile + " " + theirs); }) - startup) * 50;
  double imDecode = std::max(0.001, Seconds([&] { Run(std::string(kConvert) + " " + theirs + " null:"); }) - startup) * 50;
  std::printf("%-18s encode ours %6.3f s  ImageMagick %6.3f s (ratio %.2f)   decode ours %6.3f s  "
              "ImageMagick %6.3f s (ratio %.2f)   50 icons of 255 x 255\n",
              "ICO 32 bits", encode, imEncode, encode / imEncode, decode, imDecode, decode / imDecode);
  return 0;
}
