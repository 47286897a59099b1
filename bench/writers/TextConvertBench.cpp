// Our conversions beside poppler's pdftotext, each side a fresh process that starts, opens the PDF
// and writes its file: a 100-page text PDF to plain text, and a one-page PDF to .doc (the start-up
// cost a user pays for every small conversion). The first run of ours fills the installed-font
// store in the user's cache folder; the timed runs come after it, as every later conversion does.
// Prints the times and our time over pdftotext's.
//
// TextConvertBench --convert rtf|doc|txt in.pdf out: one conversion of ours in this process.
#include <cstdio>
#include <filesystem>
#include <string>

#include "ConversionTiming.h"

namespace {

using bench::Best;
using bench::Timing;

using bench::kPages;
constexpr int kRuns = 5;

void Report(const std::string& what, const Timing& ours, const Timing& peer) {
  std::printf("%s: ours %.3f s (CPU %.3f s), pdftotext %.3f s (CPU %.3f s), ours/pdftotext %.2fx (CPU %.2fx)%s\n",
              what.c_str(), ours.wall, ours.cpu, peer.wall, peer.cpu, ours.wall / peer.wall, ours.cpu / peer.cpu,
              ours.ok && peer.ok ? "" : " (a conversion failed)");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--convert") == 0) return bench::ConvertOnce(argv[2], argv[3], argv[4]);

  const std::string dir = bench::WorkFolder("textconvertbench");
  if (!bench::MakePdf(dir + "/book.pdf") || !bench::MakePdf(dir + "/one.pdf", 1)) {
    std::fprintf(stderr, "reportlab made no PDF\n");
    return 1;
  }
  const std::string ours = std::filesystem::canonical("/proc/self/exe").string() + " --convert ";
  bench::RunTimed(ours + "doc " + dir + "/one.pdf " + dir + "/first.doc");  // fills the font store

  const Timing bookOurs = Best(kRuns, ours + "txt " + dir + "/book.pdf " + dir + "/ours.txt", dir + "/ours.txt");
  const Timing bookPeer = Best(kRuns, "pdftotext " + dir + "/book.pdf " + dir + "/peer.txt", dir + "/peer.txt");
  const Timing oneOurs = Best(kRuns, ours + "doc " + dir + "/one.pdf " + dir + "/one.doc", dir + "/one.doc");
  const Timing onePeer = Best(kRuns, "pdftotext " + dir + "/one.pdf " + dir + "/one.txt", dir + "/one.txt");
  Report(std::to_string(kPages) + "-page PDF to plain text", bookOurs, bookPeer);
  Report("1-page PDF to .doc (pdftotext: to plain text)", oneOurs, onePeer);
  std::printf("1-page conversion CPU after the first: %.3f s (aim: under 0.1 s)\n", oneOurs.cpu);
  std::filesystem::remove_all(dir);
  return bookOurs.ok && bookPeer.ok && oneOurs.ok && onePeer.ok ? 0 : 1;
}
