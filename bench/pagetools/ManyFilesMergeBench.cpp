// Merges of many ten-page files beside qpdf --empty --pages: 100, 200 and 300 copies of one file by
// default, each side a fresh program (TimedPrograms.h). Prints CPU and wall times, their ratios (aim:
// CPU at most 1.0) and memory peaks; the better of two runs of each side. Beyond some hundred inputs
// a merge holds more files than it may keep open, so the counts straddle what the process may hold
// unless its limit of open files is far higher.
//
//   build/bench/ManyFilesMergeBench [counts of files...]   (default 100 200 300)
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "MergeListedFiles.h"
#include "OpenFileLimit.h"
#include "PdfFixtures.h"
#include "TimedPrograms.h"

using namespace fixtures;
using namespace timed;

int main(int argc, char** argv) {
  if (argc > 3 && std::strcmp(argv[1], "--step") == 0 && std::strcmp(argv[2], "merge") == 0) {
    win::RaiseOpenFileLimit();  // as the program does at start
    return argc > 4 && MergeListedFiles(argv[3], argv[4]) ? 0 : 1;
  }
  std::vector<int> counts;
  for (int i = 1; i < argc; ++i) counts.push_back(std::max(2, std::atoi(argv[i])));
  if (counts.empty()) counts = {100, 200, 300};

  TempFolder dir;
  g_timeReport = dir / "time.txt";
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  std::printf("fixtures in %s; limit of open files %llu, hard %llu (ours raises it to the hard one at start)\n",
              dir.path().c_str(), static_cast<unsigned long long>(limit.rlim_cur),
              static_cast<unsigned long long>(limit.rlim_max));
  PrintLoad();

  PdfOptions ten;
  ten.pages = 10;
  const std::string original = dir / "ten.pdf";
  WritePdf(original, ten);
  const std::string out = dir / "out.pdf";
  auto removeOut = [&] { std::filesystem::remove(out); };
  for (int files : counts) {
    const std::string inputs = dir / ("inputs" + std::to_string(files));
    std::filesystem::create_directories(inputs);
    std::vector<std::string> paths;
    const std::string list = inputs + ".txt";
    {
      std::ofstream listed(list);
      for (int i = 0; i < files; ++i) {
        paths.push_back(inputs + "/copy" + std::to_string(i) + ".pdf");
        std::filesystem::copy_file(original, paths.back());
        listed << paths.back() << '\n';
      }
    }
    const Measure ours = Best([&] { return Ours({"merge", list, out}); }, removeOut);
    std::vector<std::string> command{"qpdf", "--empty", "--pages"};
    command.insert(command.end(), paths.begin(), paths.end());
    command.insert(command.end(), {"--", out});
    const Measure peer = Best([&] { return Run(command); }, removeOut);
    char what[64];
    std::snprintf(what, sizeof what, "merge of %d ten-page files", files);
    Report(what, ours, peer);
    std::filesystem::remove_all(inputs);
  }
  return g_failures == 0 ? 0 : 1;
}
