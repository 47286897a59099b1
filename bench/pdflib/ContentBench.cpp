// Reads the content elements of every page of two documents (500 pages of text; 100 pages of
// paths, clips, images and forms) and, in the same run, has MuPDF interpret the same files
// (mutool trace); prints both times and the ratio (ours / mutool).
// Usage: ContentBench [text.pdf vector.pdf] — without documents, both are made first.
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

#include "PDEContent.h"
#include "PDEForm.h"
#include "PDEImage.h"
#include "PDEText.h"

namespace fs = std::filesystem;

namespace {

const char* kWords[] = {"quick", "brown", "fox", "jumps", "over", "the", "lazy", "dog", "pack", "my", "box",
                        "with", "five", "dozen", "liquor", "jugs", "sphinx", "of", "black", "quartz"};

std::string Widths() {
  std::string w = "[";
  for (int c = 32; c < 256; ++c) w += std::to_string(250 + (c * 37) % 500) + " ";
  return w + "]";
}

// A page of running text as word processors write it: one text object per line, kerned with TJ.
std::string TextPage(int page) {
  std::ostringstream c;
  c << "BT /F2 16 Tf 72 740 Td (Section " << page << ") Tj ET\n";
  for (int line = 0; line < 52; ++line) {
    c << "BT /F1 10 Tf 1 0 0 1 72 " << 715 - line * 12.5 << " Tm [(";
    for (int w = 0; w < 11; ++w) {
      c << kWords[(page * 7 + line * 3 + w) % 20];
      c << (w % 3 == 2 ? ") -120 (" : " ");
    }
    c << ")] TJ ET\n";
  }
  return c.str();
}

// A page of drawing: curves and lines in many colours, nested clips, pictures and a form.
std::string VectorPage(int page) {
  std::ostringstream c;
  for (int block = 0; block < 20; ++block) {
    c << "q " << 20 + (block % 5) * 115 << " " << 20 + (block / 5) * 190 << " 110 180 re W n\n";
    c << (block % 3) * 0.3 << " 0.4 " << 1 - (block % 4) * 0.2 << " rg 0.5 w\n";
    for (int s = 0; s < 25; ++s) {
      const double x = 20 + (block % 5) * 115 + s * 4, y = 20 + (block / 5) * 190 + (s * 7 + page) % 170;
      c << x << " " << y << " m " << x + 30 << " " << y + 40 << " " << x + 60 << " " << y - 20 << " " << x + 90 << " "
        << y + 10 << " c " << x + 40 << " " << y + 5 << " l h " << (s % 2 ? "f" : "B") << "\n";
    }
    c << "q 40 0 0 30 " << 30 + (block % 5) * 115 << " " << 40 + (block / 5) * 190 << " cm /Im1 Do Q\n";
    if (block % 4 == 0) c << "q 1 0 0 1 " << 25 + (block % 5) * 115 << " " << 150 + (block / 5) * 190 << " cm /Fm1 Do Q\n";
    c << "q 8 0 0 8 " << 60 + (block % 5) * 115 << " " << 30 + (block / 5) * 190
      << " cm BI /W 4 /H 4 /CS /G /BPC 8 ID 0123456789abcdef EI Q\n";
    c << "Q\n";
  }
  return c.str();
}

void MakeDocument(const std::string& path, int pages, std::string (*content)(int)) {
  QPDF q;
  q.emptyPDF();
  const std::string font = "<< /Type /Font /Subtype /TrueType /BaseFont /ArialMT /FirstChar 32 /LastChar 255 /Widths " +
                           Widths() + " /Encoding /WinAnsiEncoding >>";
  QPDFObjectHandle resources = QPDFObjectHandle::parse("<< /Font << /F1 " + font + " /F2 " + font + " >> >>");
  std::string pixels;
  for (int i = 0; i < 64 * 48 * 3; ++i) pixels.push_back(static_cast<char>((i * 7) % 251));
  QPDFObjectHandle picture = QPDFObjectHandle::newStream(&q, pixels);
  picture.replaceDict(QPDFObjectHandle::parse(
      "<< /Type /XObject /Subtype /Image /Width 64 /Height 48 /ColorSpace /DeviceRGB /BitsPerComponent 8 >>"));
  QPDFObjectHandle form = QPDFObjectHandle::newStream(&q, "0 0 80 20 re S BT /F1 8 Tf 4 6 Td (A badge) Tj ET");
  form.replaceDict(QPDFObjectHandle::parse("<< /Type /XObject /Subtype /Form /BBox [0 0 80 20] >>"));
  QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
  xobjects.replaceKey("/Im1", picture);
  xobjects.replaceKey("/Fm1", form);
  resources.replaceKey("/XObject", xobjects);
  resources = q.makeIndirectObject(resources);
  QPDFPageDocumentHelper helper(q);
  for (int i = 1; i <= pages; ++i) {
    QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] >>");
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&q, content(i)));
    helper.addPage(QPDFPageObjectHelper(q.makeIndirectObject(page)), false);
  }
  QPDFWriter w(q, path.c_str());
  w.setStaticID(true);
  w.write();
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

struct Counts {
  long elements = 0, glyphs = 0;
  double checksum = 0;  // keeps the reads from being optimised away
};

void Walk(PDEContent content, Counts& counts, int depth) {
  for (int32_t i = 0; i < PDEContentGetNumElems(content); ++i) {
    PDEElement e = PDEContentGetElem(content, i);
    ++counts.elements;
    ASFixedMatrix m;
    PDEElementGetMatrix(e, &m);
    PDEGraphicState gs;
    PDEElementHasGState(e, &gs, sizeof gs);
    switch (PDEObjectGetType(e)) {
      case kPDEText:
        for (int32_t k = 0; k < PDETextGetNumChars(e); ++k) {
          ASFixedQuad q;
          PDETextGetTextMatrix(e, kPDETextChar, k, &m);
          PDETextGetQuad(e, kPDETextChar, k, &q);
          counts.checksum += FixedToDouble(m.h) + FixedToDouble(q.tr.h);
          ++counts.glyphs;
        }
        break;
      case kPDEPath: counts.checksum += PDEPathGetData(e, nullptr, 0); break;
      case kPDEImage: {
        PDEImageAttrs attrs;
        PDEImageGetAttrs(e, &attrs, sizeof attrs);
        counts.checksum += attrs.width;
        break;
      }
      case kPDEForm:
        if (depth < 8) {
          PDEContent inner = PDEFormGetContent(e);
          Walk(inner, counts, depth + 1);
          PDERelease(inner);
        }
        break;
      case kPDEContainer: Walk(PDEContainerGetContent(e), counts, depth + 1); break;
      default: break;
    }
  }
}

double ReadWithLayer(const std::string& path, Counts& counts) {
  const auto start = std::chrono::steady_clock::now();
  if (PDFLTry([&] {
        ASPathNameHolder name(std::u16string(path.begin(), path.end()).c_str());
        PDDoc doc = PDDocOpenEx(name.get(), ASGetDefaultFileSys(), nullptr, nullptr, true);
        for (int32_t p = 0; p < PDDocGetNumPages(doc); ++p) {
          PDPage page = PDDocAcquirePage(doc, p);
          Walk(PDPageAcquirePDEContent(page, 0), counts, 0);
          PDPageReleasePDEContent(page, 0);
          PDPageRelease(page);
        }
        PDDocClose(doc);
      }) != kASErrNone) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    std::exit(1);
  }
  return Seconds(start);
}

double ReadWithMutool(const std::string& path) {
  const auto start = std::chrono::steady_clock::now();
  const std::string command = "mutool trace '" + path + "' > /dev/null 2>&1";
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "mutool trace failed on %s\n", path.c_str());
    std::exit(1);
  }
  return Seconds(start);
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path dir = fs::temp_directory_path() / ("vozivo-content-bench-" + std::to_string(::getpid()));
  std::string text, vector;
  if (argc == 3) {
    text = argv[1];
    vector = argv[2];
  } else {
    fs::create_directories(dir);
    text = (dir / "text.pdf").string();
    vector = (dir / "vector.pdf").string();
    MakeDocument(text, 500, TextPage);
    MakeDocument(vector, 100, VectorPage);
  }
  double oursTotal = 0, theirsTotal = 0;
  for (const std::string& path : {text, vector}) {
    Counts counts;
    // Each once before timing, so both start with the file in the page cache.
    ReadWithMutool(path);
    const double ours = ReadWithLayer(path, counts);
    const double theirs = ReadWithMutool(path);
    oursTotal += ours;
    theirsTotal += theirs;
    std::printf("%s: %ld elements, %ld glyphs: ours %.3f s, mutool trace %.3f s, ratio %.2f\n",
                fs::path(path).filename().c_str(), counts.elements, counts.glyphs, ours, theirs, ours / theirs);
  }
  std::printf("total: ours %.3f s, mutool trace %.3f s, ratio %.2f\n", oursTotal, theirsTotal, oursTotal / theirsTotal);
  if (argc != 3) fs::remove_all(dir);
  return 0;
}
