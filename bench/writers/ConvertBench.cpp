// Converting a 100-page text PDF (made by reportlab) to RTF and to .doc: our whole conversion beside
// LibreOffice importing the same PDF and saving it in the same formats. Both run as a fresh process
// that starts, opens the PDF and writes the file, as a user meets it; both are timed the same way
// (wall clock and the CPU time of the process and its children). Prints the times and the ratios.
//
// ConvertBench --convert rtf|doc in.pdf out: one conversion of ours in this process (the timed child;
// also handy under a profiler).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "PDFDocument.h"
#include "TextEncoding.h"

namespace {

constexpr int kPages = 100;

struct Timing {
  double wall = 1e9;
  double cpu = 1e9;
  bool ok = true;
};

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

// Runs a shell command (messages silenced) and waits for it; its wall and CPU time (user and system,
// its children included).
Timing RunTimed(const std::string& command) {
  Timing t;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) return Timing{1e9, 1e9, false};
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", (command + " >/dev/null 2>&1").c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return Timing{1e9, 1e9, false};
  t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  t.cpu = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
  t.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return t;
}

// The least disturbed of several runs, by wall clock and by CPU time separately.
Timing Best(int runs, const std::string& command, const std::string& output) {
  Timing best;
  for (int i = 0; i < runs; ++i) {
    std::filesystem::remove(output);
    const Timing t = RunTimed(command);
    best.wall = std::min(best.wall, t.wall);
    best.cpu = std::min(best.cpu, t.cpu);
    best.ok = best.ok && t.ok && std::filesystem::exists(output) && std::filesystem::file_size(output) > 0;
  }
  return best;
}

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
  return RunTimed("/usr/bin/python3 " + file + " " + path).ok;
}

int ConvertOnce(const char* format, const char* input, const char* output) {
  PDFDocument doc;
  if (!doc.Open(win::Utf8ToUtf16(input).c_str(), nullptr)) return 1;
  const PageRange all{1, doc.GetPageCount()};
  const std::u16string out = win::Utf8ToUtf16(output);
  const bool ok = std::strcmp(format, "doc") == 0 ? doc.ConvertToDoc(out.c_str(), 1, &all)
                                                  : doc.ConvertToRtf(out.c_str(), 1, &all);
  return ok ? 0 : 1;
}

void Report(const char* format, const Timing& ours, const Timing& peer) {
  std::printf("%d-page PDF to %s: ours %.3f s (CPU %.3f s), LibreOffice %.3f s (CPU %.3f s), ratio %.1fx (CPU %.1fx)%s\n",
              kPages, format, ours.wall, ours.cpu, peer.wall, peer.cpu, peer.wall / ours.wall, peer.cpu / ours.cpu,
              ours.ok && peer.ok ? "" : " (a conversion failed)");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--convert") == 0) return ConvertOnce(argv[2], argv[3], argv[4]);

  const std::string dir =
      (std::filesystem::temp_directory_path() / ("convertbench-" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(dir);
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
