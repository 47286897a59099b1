// Twenty Word documents to PDF: through our task (the office suite started once for the batch and
// driven through its interface, each document exported by the suite) beside the suite's own
// `soffice --headless --convert-to pdf` on the same files in one process. Then twenty workbooks,
// which our task prints through the virtual printer (on a spooler of the bench's own, our backend
// as the printer side), beside the same export of the suite. Prints the times and the ratios.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "CupsDaemon.h"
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

// Our task on each input, the suite started once for all; the wall and CPU seconds and how many
// PDFs it made.
struct OursRun {
  double wall = 0;
  double cpu = 0;
  int made = 0;
};

OursRun RunOurs(const std::vector<fs::path>& inputs, const fs::path& outputs) {
  auto start = std::chrono::steady_clock::now();
  double cpuBefore = CpuSeconds(RUSAGE_SELF) + CpuSeconds(RUSAGE_CHILDREN);
  OursRun run;
  {
    OfficeBatch batch;
    for (const fs::path& input : inputs) {
      fs::path output = outputs / (input.filename().string() + ".pdf");
      PrintPdfTask task(win::Utf8ToUtf16(input.string()).c_str(), win::Utf8ToUtf16(output.string()).c_str(), nullptr);
      try {
        task.Run();
      } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", input.filename().c_str(), error.what());
      }
      run.made += task.Succeeded() ? 1 : 0;
    }
  }
  run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.cpu = CpuSeconds(RUSAGE_SELF) + CpuSeconds(RUSAGE_CHILDREN) - cpuBefore;
  return run;
}

// The suite's own export of the inputs in one process; its times and how many PDFs it made.
bench::Timing RunPeer(const std::vector<fs::path>& inputs, const fs::path& work, const fs::path& outputs, int& made) {
  std::string files;
  for (const fs::path& input : inputs) files += " " + Quote(input.string());
  bench::Timing peer = bench::RunTimed("cd " + Quote(outputs.string()) + " && timeout 900 soffice --headless" +
                                       " -env:UserInstallation=file://" + (work / "profile").string() +
                                       " --convert-to pdf --outdir " + Quote(outputs.string()) + files);
  made = 0;
  for (auto& entry : fs::directory_iterator(outputs)) made += entry.path().extension() == ".pdf";
  fs::remove_all(work / "profile");
  return peer;
}

// Ten copies of each source in a folder.
std::vector<fs::path> Copies(const fs::path& data, std::initializer_list<const char*> sources, const fs::path& folder) {
  fs::create_directories(folder);
  std::vector<fs::path> inputs;
  for (int i = 1; i <= 10; ++i) {
    for (const char* source : sources) {
      // The suite names its exports after the stem alone: each copy has a stem of its own.
      fs::path name = source;
      fs::path copy = folder / ("doc" + std::to_string(i) + "-" + name.stem().string() + "-" +
                                name.extension().string().substr(1) + name.extension().string());
      fs::copy_file(data / source, copy);
      inputs.push_back(copy);
    }
  }
  return inputs;
}

bool Compare(const char* what, const std::vector<fs::path>& inputs, const fs::path& work) {
  fs::create_directories(work / "ours");
  fs::create_directories(work / "peer");
  OursRun ours = RunOurs(inputs, work / "ours");
  int peerMade = 0;
  bench::Timing peer = RunPeer(inputs, work, work / "peer", peerMade);
  std::printf("%zu %s to PDF: ours %.2f s (CPU %.2f s, %d made), soffice --convert-to %.2f s "
              "(CPU %.2f s, %d made), ratio %.2fx (CPU %.2fx)\n",
              inputs.size(), what, ours.wall, ours.cpu, ours.made, peer.wall, peer.cpu, peerMade, ours.wall / peer.wall,
              ours.cpu / peer.cpu);
  return ours.made == static_cast<int>(inputs.size());
}

}  // namespace

int main() {
  fs::path data = fs::path(VOZIVO_SOURCE_DIR) / "tests/data/office";
  std::string pattern = (fs::temp_directory_path() / "office-bench-XXXXXX").string();
  fs::path work = mkdtemp(pattern.data());
  bool ok =
      Compare("Word documents (.docx)", Copies(data, {"twopages.docx", "report.docx"}, work / "word"), work / "word");
  printertest::CupsDaemon spooler;
  if (spooler.Start(VOZIVO_BIN_DIR "/vozivo-pdf-backend", VOZIVO_SOURCE_DIR "/scripts/setup-printer")) {
    ok = Compare("workbooks (.xls, .xlsx) printed", Copies(data, {"sheet.xls", "sheet.xlsx"}, work / "excel"),
                 work / "excel") && ok;
    spooler.Stop();
  } else {
    std::fprintf(stderr, "the bench's own spooler did not start: %s\n", spooler.ErrorLog().c_str());
    ok = false;
  }
  fs::remove_all(work);
  return ok ? 0 : 1;
}
