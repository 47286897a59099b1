// Times a Gaussian blur, a 3 x 3 median and an RGB to HSL conversion on a large photo through
// the image library, then the same operations with ImageMagick in the same run, and prints the
// ratios (library / ImageMagick). ImageMagick's time is its run with the operation minus its run
// that only reads and writes the file, so both sides count the operation alone.
// Usage: ImageOpsBench [photo.bmp] — without a photo a 3000 x 2000 fractal picture is made.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "RasterImage.h"

namespace fs = std::filesystem;

namespace {

const char* kConvert = "/usr/bin/convert";

double Seconds(const std::chrono::steady_clock::time_point& start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Best of three runs of a shell command, in seconds; negative when it fails.
double TimeCommand(const std::string& command) {
  double best = -1;
  for (int i = 0; i < 3; ++i) {
    auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) return -1;
    double t = Seconds(start);
    if (best < 0 || t < best) best = t;
  }
  return best;
}

template <typename Op>
double TimeOurs(const RasterImage& photo, Op op) {
  double best = -1;
  for (int i = 0; i < 3; ++i) {
    RasterImage work(photo);
    auto start = std::chrono::steady_clock::now();
    if (!op(work)) return -1;
    double t = Seconds(start);
    if (best < 0 || t < best) best = t;
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (access(kConvert, X_OK) != 0) {
    std::fprintf(stderr, "ImageMagick %s is missing (Debian package imagemagick)\n", kConvert);
    return 1;
  }
  fs::path dir = fs::temp_directory_path() / ("vozivo-imageops-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::string photo = argc > 1 ? argv[1] : (dir / "photo.bmp").string();
  if (argc <= 1) {
    std::string make = std::string(kConvert) + " -seed 7 -size 3000x2000 plasma:fractal -blur 0x1 BMP3:'" +
                       photo + "'";
    if (std::system(make.c_str()) != 0) {
      std::fprintf(stderr, "could not make the photo\n");
      return 1;
    }
  }
  RasterImage image;
  if (!image.Load(photo.c_str(), RASTER_FORMAT_BMP) || image.GetBpp() != 24) {
    std::fprintf(stderr, "could not read %s as a 24-bit BMP: %s\n", photo.c_str(), image.GetLastError());
    return 1;
  }
  std::printf("photo %ux%u\n", image.GetWidth(), image.GetHeight());

  // Radius 4 is sigma 4 / 2 + 0.25 = 2.25 in the library.
  std::string in = "'" + photo + "'", out = "BMP3:'" + (dir / "out.bmp").string() + "'";
  double baseline = TimeCommand(std::string(kConvert) + " " + in + " " + out);
  struct Case {
    const char* name;
    std::string imageMagickOp;
    bool (*ours)(RasterImage&);
  } cases[] = {
      {"gaussian blur", "-gaussian-blur 0x2.25", [](RasterImage& i) { return i.GaussianBlur(4.0f); }},
      {"median 3x3", "-statistic median 3x3", [](RasterImage& i) { return i.Median(3); }},
      {"RGB to HSL", "-colorspace HSL", [](RasterImage& i) { return i.ConvertColorSpace(1, 0); }},
  };
  int status = 0;
  for (const Case& c : cases) {
    double ours = TimeOurs(image, c.ours);
    double theirs = TimeCommand(std::string(kConvert) + " " + in + " " + c.imageMagickOp + " " + out);
    if (ours < 0 || theirs < 0 || baseline < 0) {
      std::printf("%-14s failed\n", c.name);
      status = 1;
      continue;
    }
    double op = std::max(theirs - baseline, 1e-3);
    std::printf("%-14s ours %.3f s, ImageMagick %.3f s (%.3f s with file I/O), ratio %.2f\n", c.name,
                ours, op, theirs, ours / op);
  }
  fs::remove_all(dir);
  return status;
}
