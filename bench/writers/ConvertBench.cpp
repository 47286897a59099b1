// Converting a 100-page text PDF (made by reportlab) to RTF and to .doc: our whole conversion
// (page reading, layout, writer) beside LibreOffice importing the same PDF and saving it in the
// same formats, start-up included, as a user meets it. Prints the times and the ratios.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "../image/ImageMagickTiming.h"
#include "PDFDocument.h"
#include "TextEncoding.h"

namespace {

constexpr int kPages = 100;

bool MakePdf(const std::string& path) {
  const std::string script =
      "from reportlab.lib.pagesizes import A4\n"
      "from reportlab.pdfgen import canvas\n"
      "import sys\n"
      "c = canvas.Canvas(sys.argv[1], pagesize=A4)\n"
      "for page in range(" + std::to_string(kPages) + "):\n"
      "    c.setFont('Helvetica-Bold', 16)\n"
      "    c.drawString(72, 780, 'Chapter %d' % (page + 1))\n"
      "    c.setFont('Times-Roman', 11)\n"
      "    for line in range(48):\n"
      "        c.drawString(72, 750 - 14 * line, 'Line %d of page %d: the quick brown fox jumps over the lazy dog "
      "and the writer keeps count.' % (line + 1, page + 1))\n"
      "    c.showPage()\n"
      "c.save()\n";
  const std::string file = path + ".py";
  if (FILE* f = std::fopen(file.c_str(), "w")) {
    std::fputs(script.c_str(), f);
    std::fclose(f);
  }
  return bench::Run("/usr/bin/python3 " + file + " " + path);
}

}  // namespace

int main() {
  const std::string dir =
      (std::filesystem::temp_directory_path() / ("convertbench-" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(dir);
  if (!MakePdf(dir + "/book.pdf")) {
    std::fprintf(stderr, "reportlab made no PDF\n");
    return 1;
  }
  PDFDocument doc;
  if (!doc.Open(win::Utf8ToUtf16(dir + "/book.pdf").c_str(), nullptr)) return 1;
  const PageRange all{1, doc.GetPageCount()};
  bool ok = true;
  const double oursRtf = bench::Best(3, [&] { ok = doc.ConvertToRtf(win::Utf8ToUtf16(dir + "/ours.rtf").c_str(), 1, &all) && ok; });
  const double oursDoc = bench::Best(3, [&] { ok = doc.ConvertToDoc(win::Utf8ToUtf16(dir + "/ours.doc").c_str(), 1, &all) && ok; });

  const std::string office = "cd " + dir + " && HOME=" + dir + " soffice --headless -env:UserInstallation=file://" +
                             dir + "/profile --infilter=writer_pdf_import --convert-to ";
  bench::Run(office + "odt book.pdf >/dev/null");  // the first start makes the profile
  const double peerRtf = bench::Best(2, [&] { bench::Run(office + "rtf book.pdf >/dev/null"); });
  const double peerDoc = bench::Best(2, [&] { bench::Run(office + "'doc:MS Word 97' book.pdf >/dev/null"); });
  std::printf("%d-page PDF to RTF: ours %.3f s, LibreOffice %.3f s, ratio %.1fx\n", kPages, oursRtf, peerRtf,
              peerRtf / oursRtf);
  std::printf("%d-page PDF to .doc: ours %.3f s, LibreOffice %.3f s, ratio %.1fx%s\n", kPages, oursDoc, peerDoc,
              peerDoc / oursDoc, ok ? "" : " (a conversion of ours failed)");
  std::filesystem::remove_all(dir);
  return ok ? 0 : 1;
}
