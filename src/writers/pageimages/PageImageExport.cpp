#include "PageImageExport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "DocumentContext.h"
#include "OctreeQuantizer.h"
#include "PageImageStatistics.h"
#include "PictureEncoding.h"
#include "RasterImage.h"
#include "RasterImageJPG.h"

namespace {

constexpr int kResolutionLadder[] = {300, 200, 150, 96, 72};
constexpr int kLargestPageInches = 22;

bool Fail(PageImageOutcome* outcome, std::string why) {
  outcome->error = std::move(why);
  return false;
}

uint32_t RasterType(int32_t format) {
  switch (format) {
    case kPageImageJpeg: return RASTER_FORMAT_JPG;
    case kPageImageTiff: return RASTER_FORMAT_TIF;
    case kPageImagePng: return RASTER_FORMAT_PNG;
    case kPageImageBmp: return RASTER_FORMAT_BMP;
    case kPageImageGif: return RASTER_FORMAT_GIF;
    default: return RASTER_FORMAT_UNKNOWN;
  }
}

uint32_t TiffCompression(int32_t flags) { return flags == 0 ? 1 : flags == 1 ? 4 : 5; }  // none, CCITT G4, LZW

uint32_t JpegOptions(int32_t flags) {
  uint32_t options = 0;
  if (flags & 0x10) options |= RasterImageJPG::kEncSubsampling111;
  if (flags & 0x20) options |= RasterImageJPG::kEncOptimize;
  if (flags & 0x40) options |= RasterImageJPG::kEncGray;
  if (flags & 0x80) options |= RasterImageJPG::kEncProgressive;
  return options;
}

// A file written under a temporary name beside its place; removed unless committed.
class StagedFile {
 public:
  explicit StagedFile(std::string path) : path_(std::move(path)) {
    temporary_ = path_ + ".XXXXXX";
    const int fd = ::mkstemp(temporary_.data());
    if (fd < 0) {
      temporary_.clear();
      return;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    file_ = ::fdopen(fd, "w+b");
    if (file_ == nullptr) ::close(fd);
  }
  ~StagedFile() {
    if (file_ != nullptr) std::fclose(file_);
    if (!temporary_.empty()) std::remove(temporary_.c_str());
  }
  std::FILE* File() const { return file_; }
  bool Commit() {
    if (file_ == nullptr) return false;
    const bool written = std::fflush(file_) == 0 && !std::ferror(file_);
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!written || !closed || std::rename(temporary_.c_str(), path_.c_str()) != 0) return false;
    temporary_.clear();
    return true;
  }

 private:
  std::string path_;
  std::string temporary_;
  std::FILE* file_ = nullptr;
};

// A rendered page, with the resolution its tags are to give.
struct RenderedPage {
  BITMAPINFOHEADER* dib = nullptr;
  int dpi = 0;
};

RenderedPage Render(const PageImageRequest& r, int pageIndex, int resolution, bool grey, bool ladder) {
  RenderedPage page;
  if (!ladder) {
    page.dib = r.pages->RenderPage(pageIndex, resolution, grey, 0);
    page.dpi = resolution;
    return page;
  }
  for (int dpi : kResolutionLadder) {
    page.dib = r.pages->RenderPage(pageIndex, dpi, grey, r.pixelLimit);
    if (page.dib == nullptr) continue;
    page.dpi = dpi;
    // Tagged so that the page measures 22 inches at most.
    const int larger = std::max(page.dib->biWidth, std::abs(page.dib->biHeight));
    if (larger > kLargestPageInches * dpi) {
      page.dpi = larger / kLargestPageInches;
      CountStatistic(r.document, kStatsPageImageRetagged);
    }
    break;
  }
  return page;
}

bool Report(const PageImageRequest& r, int done, int total) {
  return r.document == nullptr || r.document->ReportProgress(done, total, false);
}

}  // namespace

const char* PageImageExtension(int32_t format) {
  static const char* const kExtensions[] = {".jpg", ".tif", ".png", ".bmp", ".gif"};
  return format >= 0 && format <= 4 ? kExtensions[format] : "";
}

std::string PageImageFileName(const std::string& folder, const std::string& title, int pageIndex, int32_t format) {
  std::string name = folder;
  if (!name.empty() && name.back() != '/') name += '/';
  char number[16];
  std::snprintf(number, sizeof number, "_%04d", pageIndex + 1);
  return name + title + number + PageImageExtension(format);
}

bool ReducePageImage(RasterImage& image, int32_t format, int32_t flags, int dpi) {
  bool ok = true;
  if (format == kPageImageTiff && flags == 1) {
    ok = image.Dither(0);
  } else {
    bool blackAndWhite = false;
    if (dib_is_gray(image.GetDIB(), image.GetSize(), &blackAndWhite)) {
      if (blackAndWhite && format != kPageImageJpeg) {
        const RGBQUAD palette[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
        ok = image.DecreaseBpp(1, false, palette, 2);
      } else {
        ok = image.GrayScale();
      }
    }
  }
  image.SetXDPI(dpi);
  image.SetYDPI(dpi);
  return ok;
}

bool EncodePageImage(RasterImage& image, std::FILE* file, int32_t format, int32_t flags) {
  switch (format) {
    case kPageImageJpeg:
      image.SetJpegQuality(uint8_t((flags & 0xF) * 10 + 5));
      image.SetCodecOption(JpegOptions(flags), RASTER_FORMAT_JPG);
      break;
    case kPageImageTiff: image.SetCodecOption(TiffCompression(flags), RASTER_FORMAT_TIF); break;
    case kPageImageGif:
      if (image.GetBpp() > 8) {
        OctreeQuantizer quantizer(256, 7);
        if (!quantizer.ProcessImage(image.GetDIB())) return false;
        RGBQUAD palette[256] = {};
        quantizer.SetColorTable(palette);
        const uint32_t colours = std::max<uint32_t>(1, std::min<uint32_t>(256, quantizer.GetColorCount()));
        if (!image.DecreaseBpp(8, false, palette, colours)) return false;
      }
      break;
    case kPageImagePng:
    case kPageImageBmp: break;
    default: return false;
  }
  return image.Encode(file, RasterType(format));
}

bool SavePagesAsImages(const PageImageRequest& r, PageImageOutcome* outcome) {
  PageImageOutcome local;
  if (outcome == nullptr) outcome = &local;
  *outcome = PageImageOutcome{};
  if (r.pages == nullptr || r.pageCount <= 0) return Fail(outcome, "no document");
  if (RasterType(r.format) == RASTER_FORMAT_UNKNOWN) return Fail(outcome, "unknown picture format");
  const int n = static_cast<int>(r.pageIndices.size());
  if (n == 0) return Fail(outcome, "no page is selected");
  if (!Report(r, 0, n)) return Fail(outcome, "stopped");
  const bool grey = r.grey || r.flags == 1;
  const int resolution = r.document != nullptr ? r.document->Options().imageResolution : 300;
  if (resolution <= 0) return Fail(outcome, "no resolution");

  if (r.format == kPageImageTiff && r.multiPageTiff) {
    const std::string name = r.fileName.empty()
                                 ? r.folder + (r.folder.empty() || r.folder.back() == '/' ? "" : "/") + r.fileTitle + ".tif"
                                 : r.fileName;
    std::vector<std::unique_ptr<RasterImage>> kept;
    for (int k = 0; k < n; ++k) {
      const RenderedPage page = Render(r, r.pageIndices[k], resolution, grey, false);
      if (page.dib != nullptr) {
        auto image = std::make_unique<RasterImage>(reinterpret_cast<uint8_t*>(page.dib));
        if (ReducePageImage(*image, r.format, r.flags, page.dpi)) {
          image->SetCodecOption(TiffCompression(r.flags), RASTER_FORMAT_TIF);
          kept.push_back(std::move(image));
        }
      }
      if (!Report(r, k + 1, n)) return Fail(outcome, "stopped");
    }
    // The pages that rendered make the file; with none there is no file.
    if (kept.empty()) return Fail(outcome, "no page could be rendered");
    std::vector<RasterImage*> pages;
    for (auto& image : kept) pages.push_back(image.get());
    StagedFile file(name);
    if (file.File() == nullptr) return Fail(outcome, "the file could not be created: " + name);
    if (!pages.front()->Encode(file.File(), pages.data(), int32_t(pages.size()), RASTER_FORMAT_TIF))
      return Fail(outcome, "the pages could not be encoded");
    if (!file.Commit()) return Fail(outcome, "the file could not be written: " + name);
    outcome->firstFile = name;
    outcome->files.push_back(name);
    return true;
  }

  for (int k = 0; k < n; ++k) {
    const int index = r.pageIndices[k];
    const std::string name = r.fileName.empty() ? PageImageFileName(r.folder, r.fileTitle, index, r.format) : r.fileName;
    const RenderedPage page = Render(r, index, resolution, grey, r.pixelLimit >= 1);
    if (page.dib == nullptr) return Fail(outcome, "page " + std::to_string(index + 1) + " could not be rendered");
    RasterImage image(reinterpret_cast<uint8_t*>(page.dib));
    StagedFile file(name);
    if (file.File() == nullptr) return Fail(outcome, "the file could not be created: " + name);
    if (!ReducePageImage(image, r.format, r.flags, page.dpi) || !EncodePageImage(image, file.File(), r.format, r.flags))
      return Fail(outcome, "page " + std::to_string(index + 1) + " could not be encoded");
    if (!file.Commit()) return Fail(outcome, "the file could not be written: " + name);
    if (outcome->firstFile.empty()) outcome->firstFile = name;
    outcome->files.push_back(name);
    if (!Report(r, k + 1, n)) return Fail(outcome, "stopped");
  }
  return true;
}
