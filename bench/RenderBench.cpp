// Renders every page of a large document at 100 % and 400 % through the rendering layer, then with
// pdftoppm on the same file in the same run, and prints the time ratio (layer / pdftoppm).
// Usage: RenderBench [document.pdf] — without a document one of 40 busy pages is made.
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "PDDoc.h"
#include "RenderDocument.h"

namespace fs = std::filesystem;

namespace {

// A page dense with what documents carry: text in two faces, rules, filled shapes, curves and a picture.
std::string PageContent(int pageNumber) {
  std::ostringstream c;
  c << "0.2 0.3 0.6 rg 40 740 532 30 re f\n";
  c << "BT /F2 20 Tf 1 1 1 rg 50 748 Td (Chapter " << pageNumber << ": Rendering benchmark) Tj ET\n";
  c << "0 g\n";
  for (int line = 0; line < 48; ++line) {
    c << "BT /F1 9.5 Tf 50 " << 715 - line * 13 << " Td (" << "Line " << line + 1
      << " of page " << pageNumber
      << ". The quick brown fox jumps over the lazy dog; pack my box with five dozen liquor jugs.) Tj ET\n";
  }
  for (int i = 0; i < 12; ++i) {
    const double x = 60 + i * 42, y = 60;
    c << (i % 3) * 0.4 << " 0.5 " << 1 - (i % 4) * 0.25 << " rg " << x << " " << y << " m " << x + 15 << " "
      << y + 40 << " " << x + 30 << " " << y - 10 << " " << x + 38 << " " << y + 30 << " c " << x + 38 << " " << y
      << " l h f\n";
    c << "0 G 0.5 w " << x << " " << y + 50 << " m " << x + 38 << " " << y + 50 << " l S\n";
  }
  c << "q 120 0 0 90 440 20 cm /Im1 Do Q\n";
  return c.str();
}

std::string MakePicture() {
  std::string rgb;
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 160; ++x) {
      rgb.push_back(static_cast<char>(x * 255 / 159));
      rgb.push_back(static_cast<char>(y * 255 / 159));
      rgb.push_back(static_cast<char>(128 + 127 * std::sin((x + y) / 12.0)));
    }
  return rgb;
}

void MakeDocument(const std::string& path, int pages) {
  QPDF q;
  q.emptyPDF();
  QPDFObjectHandle resources = QPDFObjectHandle::parse(
      "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"
      " /F2 << /Type /Font /Subtype /Type1 /BaseFont /Times-Bold /Encoding /WinAnsiEncoding >> >> >>");
  QPDFObjectHandle picture = QPDFObjectHandle::newStream(&q, MakePicture());
  picture.replaceDict(QPDFObjectHandle::parse(
      "<< /Type /XObject /Subtype /Image /Width 160 /Height 160 /ColorSpace /DeviceRGB /BitsPerComponent 8 >>"));
  QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
  xobjects.replaceKey("/Im1", picture);
  resources.replaceKey("/XObject", xobjects);
  resources = q.makeIndirectObject(resources);
  QPDFPageDocumentHelper pagesHelper(q);
  for (int i = 1; i <= pages; ++i) {
    QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] >>");
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&q, PageContent(i)));
    pagesHelper.addPage(QPDFPageObjectHelper(q.makeIndirectObject(page)), false);
  }
  QPDFWriter w(q, path.c_str());
  w.setCompressStreams(true);
  w.write();
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double RenderWithLayer(const std::string& path, double scale, long& pixels) {
  const auto start = std::chrono::steady_clock::now();
  render::PdfRenderDoc doc;
  if (!doc.Open(path, "")) {
    std::fprintf(stderr, "cannot open %s\n", path.c_str());
    std::exit(1);
  }
  // The page sizes come from the document layer, as the preview takes them.
  PDDoc geometry = nullptr;
  PDFLTry([&] {
    ASPathNameHolder name(std::u16string(path.begin(), path.end()).c_str());
    geometry = PDDocOpenEx(name.get(), ASGetDefaultFileSys(), nullptr, nullptr, true);
  });
  std::vector<uint8_t> rgb;
  pixels = 0;
  for (int page = 0; page < doc.PageCount(); ++page) {
    ASFixedRect shown;
    if (geometry == nullptr || PDFLTry([&] {
          PDPage p = PDDocAcquirePage(geometry, page);
          ASFixedMatrix flipped;
          PDPageGetFlippedMatrix(p, &flipped);
          PDPageGetCropBox(p, &shown);
          ASFixedMatrixTransformRect(&shown, &flipped, &shown);
          PDPageRelease(p);
        }) != kASErrNone)
      continue;
    const double w = FixedToDouble(shown.right - shown.left), h = FixedToDouble(shown.top - shown.bottom);
    const int width = static_cast<int>(std::ceil(w * scale)), height = static_cast<int>(std::ceil(h * scale));
    if (doc.RenderSlice(page, scale, 0, 0, width, height, rgb) == render::DrawResult::ok)
      pixels += static_cast<long>(width) * height;
  }
  if (geometry != nullptr) PDDocClose(geometry);
  return Seconds(start);
}

double RenderWithPdftoppm(const std::string& path, double scale, const fs::path& outDir) {
  fs::create_directories(outDir);
  const std::string command = "pdftoppm -r " + std::to_string(72.0 * scale) + " '" + path + "' '" +
                              (outDir / "p").string() + "' 2>/dev/null";
  const auto start = std::chrono::steady_clock::now();
  const int rc = std::system(command.c_str());
  const double seconds = Seconds(start);
  fs::remove_all(outDir);
  if (rc != 0) {
    std::fprintf(stderr, "pdftoppm failed (%d)\n", rc);
    std::exit(1);
  }
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  // pdftoppm's pictures go to memory when it can, so the disk does not weigh on the comparison.
  const fs::path scratch = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  const fs::path work = scratch / ("vozivo-render-bench-" + std::to_string(::getpid()));
  fs::create_directories(work);
  std::string path;
  if (argc > 1) {
    path = argv[1];
  } else {
    path = (work / "large.pdf").string();
    MakeDocument(path, 40);
  }
  std::printf("document: %s\n", path.c_str());
  for (double scale : {1.0, 4.0}) {
    long pixels = 0;
    // Each side once untimed-first would hide cold caches unevenly; run each twice, keep the best.
    double ours = 1e9, theirs = 1e9;
    for (int round = 0; round < 2; ++round) {
      ours = std::min(ours, RenderWithLayer(path, scale, pixels));
      theirs = std::min(theirs, RenderWithPdftoppm(path, scale, work / "ppm"));
    }
    std::printf("%3.0f %%: layer %.3f s, pdftoppm %.3f s, ratio %.2f (%.1f Mpixels)\n", scale * 100, ours, theirs,
                ours / theirs, pixels / 1e6);
  }
  fs::remove_all(work);
  return 0;
}
