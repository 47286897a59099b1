#pragma once
// Pages saved as pictures: rendered, reduced to grey or black and white where the page allows,
// and encoded as JPEG, TIFF (a file per page or one multi-page file), PNG, BMP or GIF, named after
// the document with the page's number (report_0003.png) or as the caller says. Every file is
// made under a temporary name and moved into place only when it is whole.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "RasterTypes.h"

class DocumentContext;
class RasterImage;

enum PageImageFormat : int32_t {
  kPageImageJpeg = 0,
  kPageImageTiff = 1,
  kPageImagePng = 2,
  kPageImageBmp = 3,
  kPageImageGif = 4,
};

// The pages to draw.
class PageBitmapSource {
 public:
  virtual ~PageBitmapSource() = default;
  // Page pageIndex at dpi as a new packed bitmap (bottom-up rows, freed with free by the caller);
  // null when it cannot be drawn or needs more than pixelLimit pixels (0: no limit).
  virtual BITMAPINFOHEADER* RenderPage(int pageIndex, int dpi, bool grey, int pixelLimit) = 0;
};

struct PageImageRequest {
  DocumentContext* document = nullptr;  // progress, the image resolution
  PageBitmapSource* pages = nullptr;
  int pageCount = 0;
  std::vector<int32_t> pageIndices;  // zero-based
  std::string folder;                // where generated names go
  std::string fileTitle;             // starts generated names
  int32_t format = kPageImagePng;
  int32_t flags = 0;                 // by format: JPEG quality and options, TIFF compression
  bool multiPageTiff = false;
  std::string fileName;              // when not empty: the path of every page's file
  bool grey = false;
  int32_t pixelLimit = 0;            // above 0: the resolution falls until a page fits
};

struct PageImageOutcome {
  std::string firstFile;  // the first file written (the TIFF file)
  std::vector<std::string> files;
  std::string error;
};

bool SavePagesAsImages(const PageImageRequest& request, PageImageOutcome* outcome);

// The extension of a format (".jpg", ".tif", ".png", ".bmp", ".gif"); empty for another value.
const char* PageImageExtension(int32_t format);
// folder + separator + title + "_%04d" + extension, the number being pageIndex + 1.
std::string PageImageFileName(const std::string& folder, const std::string& title, int pageIndex, int32_t format);
// The reductions a rendered page gets before it is encoded: 1-bit dithered for TIFF with flags 1;
// otherwise a page of only black and white becomes 1-bit (8-bit grey for JPEG), a grey one 8-bit
// grey. Then its resolution tags are set.
bool ReducePageImage(RasterImage& image, int32_t format, int32_t flags, int dpi);
// Encodes into the file by format, with the JPEG quality and options or the TIFF compression the
// flags give; GIF through a 256-colour palette.
bool EncodePageImage(RasterImage& image, std::FILE* file, int32_t format, int32_t flags);
