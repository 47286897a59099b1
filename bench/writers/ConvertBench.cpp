// Converting a 100-page text PDF (made by reportlab) to RTF and to .doc: our whole conversion beside
// LibreOffice importing the same PDF and saving it in the same formats. Both run as a fresh process
// that starts, opens the PDF and writes the file, as a user meets it; both are timed the same way
// (wall clock and the CPU time of the process and its children). Prints the times and the ratios.
//
// ConvertBench --convert rtf|doc in.pdf out: one conversion of ours in this process (the timed child;
// also handy under a profiler).
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "ConversionTiming.h"

namespace {

using bench::Best;
using bench::kPages;
using bench::MakePdf;
using bench::RunTimed;
using bench::Timing;

void Report(const char* format, const Timing& ours, const Timing& peer) {
  std::printf("%d-page PDF to %s: ours %.3f s (CPU %.3f s), LibreOffice %.3f s (CPU %.3f s), ratio %.1fx (CPU %.1fx)%s\n",
              kPages, format, ours.wall, ours.cpu, peer.wall, peer.cpu, peer.wall / ours.wall, peer.cpu / ours.cpu,
              ours.ok && peer.ok ? "" : " (a conversion failed)");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--convert") == 0) return bench::ConvertOnce(argv[2], argv[3], argv[4]);

  const std::string dir = bench::WorkFolder("convertbench");
  if (!MakePdf(dir + "/book.pdf")) {
    std::fprintf(stderr, "reportlab made no PDF\n");
    return 1;
  }
  const std::string self = std::filesystem::canonical("/proc/self/exe").string();
  const std::string ours = self + " --convert ";
  const Timing oursRtf = Best(3, ours + "rtf " + dir + "/book.pdf " + dir + "/ours.rtf", dir + "/ours.rtf");
  const Timing oursDoc = Best(3, ours + "doc " + dir + "/book.pdf " + dir + "/ours.doc", dir + "/ours.doc");

  const std::string office = "cd " + dir + " && HOME=" + dir + " soffice --headless -env:UserInstallation=file://" +
                             dir + "/profile --infilter=writer_pdf_import --convert-to ";
  RunTimed(office + "odt book.pdf");  // the first start makes the profile, as a user's installation has one
  const Timing peerRtf = Best(2, office + "rtf book.pdf", dir + "/book.rtf");
  const Timing peerDoc = Best(2, office + "'doc:MS Word 97' book.pdf", dir + "/book.doc");
  Report("RTF", oursRtf, peerRtf);
  Report(".doc", oursDoc, peerDoc);
  std::filesystem::remove_all(dir);
  return oursRtf.ok && oursDoc.ok && peerRtf.ok && peerDoc.ok ? 0 : 1;
}
