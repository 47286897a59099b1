// Twenty Word documents to PDF: through our task (the office suite started once for the batch and
// driven through its interface, each document exported by the suite) beside the suite's own
// `soffice --headless --convert-to pdf` on the same files in one process. Prints both times and the
// ratio. (Workbooks print through the virtual printer, which needs a spooler; they are not here.)
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "OfficeSuite.h"
#include "PrintPdfTask.h"
#include "ProcessTiming.h"
#include "TextEncoding.h"

namespace fs = std::filesystem;

namespace {

double CpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return bench::Seconds(usage.ru_utime) + bench::Seconds(usage.ru_stime);
}

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace

int main() {
  fs::path data = fs::path(VOZIVO_SOURCE_DIR) / "tests/data/office";
  std::string pattern = (fs::temp_directory_path() / "office-bench-XXXXXX").string();
  fs::path work = mkdtemp(pattern.data());
  fs::create_directories(work / "ours");
  fs::create_directories(work / "peer");
  std::vector<fs::path> inputs;
  for (int i = 1; i <= 10; ++i) {
    for (const char* source : {"twopages.docx", "report.docx"}) {
      fs::path copy = work / ("doc" + std::to_string(i) + "-" + source);
      fs::copy_file(data / source, copy);
      inputs.push_back(copy);
    }
  }

  auto start = std::chrono::steady_clock::now();
  double cpuBefore = CpuSeconds(RUSAGE_SELF) + CpuSeconds(RUSAGE_CHILDREN);
  int converted = 0;
  {
    OfficeBatch batch;
    for (const fs::path& input : inputs) {
      fs::path output = work / "ours" / (input.stem().string() + ".pdf");
      PrintPdfTask task(win::Utf8ToUtf16(input.string()).c_str(), win::Utf8ToUtf16(output.string()).c_str(), nullptr);
      try {
        task.Run();
      } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", input.filename().c_str(), error.what());
      }
      converted += task.Succeeded() ? 1 : 0;
    }
  }
  double ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  double oursCpu = CpuSeconds(RUSAGE_SELF) + CpuSeconds(RUSAGE_CHILDREN) - cpuBefore;

  std::string files;
  for (const fs::path& input : inputs) files += " " + Quote(input.string());
  bench::Timing peer = bench::RunTimed("cd " + Quote((work / "peer").string()) + " && timeout 900 soffice --headless" +
                                       " -env:UserInstallation=file://" + (work / "profile").string() +
                                       " --convert-to pdf --outdir " + Quote((work / "peer").string()) + files);
  int peerConverted = 0;
  for (auto& entry : fs::directory_iterator(work / "peer")) peerConverted += entry.path().extension() == ".pdf";

  std::printf("%zu Word documents (.docx) to PDF: ours %.2f s (CPU %.2f s, %d made), soffice --convert-to %.2f s "
              "(CPU %.2f s, %d made), ratio %.2fx (CPU %.2fx)\n",
              inputs.size(), ours, oursCpu, converted, peer.wall, peer.cpu, peerConverted, ours / peer.wall,
              oursCpu / peer.cpu);
  fs::remove_all(work);
  return converted == static_cast<int>(inputs.size()) ? 0 : 1;
}
