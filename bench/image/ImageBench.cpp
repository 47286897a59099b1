// Times the image library's resampling (shrink and enlarge, Lanczos with repeated edges, as the
// page-image code uses it) and its colour reduction to 256 colours (octree palette, then
// mapping), and the same operations by ImageMagick in the same run; prints the ratios.
//   image_bench [width height]     (default 4000 x 3000; a plasma picture stands in for a photo)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "OctreeQuantizer.h"
#include "ImageMagickTiming.h"
#include "RasterImage.h"

using namespace bench;

namespace {

// ImageMagick's time for the operation alone: the same command without it is subtracted.
double ImageMagickSeconds(const std::string& input, const std::string& operation, const std::string& limits) {
  std::string base = std::string(kConvert) + " " + limits + " " + input;
  double with = Seconds([&] { Run(base + " " + operation + " null:"); });
  double without = Seconds([&] { Run(base + " null:"); });
  return with - without > 0.001 ? with - without : 0.001;
}

void Report(const char* what, double ours, double theirs, double theirsOneThread) {
  std::printf("%-34s ours %7.3f s   ImageMagick %7.3f s (ratio %.2f)   one thread %7.3f s (ratio %.2f)\n",
              what, ours, theirs, ours / theirs, theirsOneThread, ours / theirsOneThread);
}

}  // namespace

int main(int argc, char** argv) {
  int width = argc > 2 ? std::atoi(argv[1]) : 4000;
  int height = argc > 2 ? std::atoi(argv[2]) : 3000;
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "vozivo-image-bench";
  std::filesystem::create_directories(dir);
  std::string bmp = (dir / "photo.bmp").string();
  std::string mpc = (dir / "photo.mpc").string();
  std::string size = std::to_string(width) + "x" + std::to_string(height);
  if (!Run(std::string(kConvert) + " -seed 7 -size " + size + " plasma:fractal -blur 0x1 BMP3:" + bmp) ||
      !Run(std::string(kConvert) + " " + bmp + " " + mpc)) {
    std::fprintf(stderr, "could not make the test picture with %s\n", kConvert);
    return 1;
  }
  RasterImage photo(bmp.c_str(), RASTER_FORMAT_BMP);
  if (!photo.IsValid()) {
    std::fprintf(stderr, "could not read %s: %s\n", bmp.c_str(), photo.GetLastError());
    return 1;
  }
  std::printf("picture %s, 24 bits\n", size.c_str());
  const std::string oneThread = "-limit thread 1";

  double shrink = Seconds([&] {
    RasterImage out;
    photo.Resample2(width / 4, height / 4, 6, 5, &out);
  });
  Report("shrink to 25% (Lanczos)", shrink,
         ImageMagickSeconds(mpc, "-filter Lanczos -resize 25%", ""),
         ImageMagickSeconds(mpc, "-filter Lanczos -resize 25%", oneThread));

  double enlarge = Seconds([&] {
    RasterImage out;
    photo.Resample2(width * 2, height * 2, 6, 5, &out);
  });
  Report("enlarge to 200% (Lanczos)", enlarge,
         ImageMagickSeconds(mpc, "-filter Lanczos -resize 200%", ""),
         ImageMagickSeconds(mpc, "-filter Lanczos -resize 200%", oneThread));

  double reduce = Seconds([&] {
    RasterImage work(photo);
    OctreeQuantizer quantizer(256, 7);
    quantizer.ProcessImage(work.GetDIB());
    RGBQUAD palette[256] = {};
    quantizer.SetColorTable(palette);
    work.DecreaseBpp(8, false, palette, quantizer.GetColorCount());
  });
  Report("reduce to 256 colours", reduce, ImageMagickSeconds(mpc, "+dither -colors 256", ""),
         ImageMagickSeconds(mpc, "+dither -colors 256", oneThread));

  std::filesystem::remove_all(dir);
  return 0;
}
