#pragma once
// Timing helpers shared by the image benchmarks, which run ImageMagick beside our code.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

namespace bench {

inline const char* kConvert = "/usr/bin/convert";

inline double Seconds(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The fastest of several runs: the least disturbed by the rest of the machine.
inline double Best(int runs, const std::function<void()>& work) {
  double best = 1e9;
  for (int i = 0; i < runs; ++i) best = std::min(best, Seconds(work));
  return best;
}

// Runs a shell command with its messages silenced; true when it succeeded.
inline bool Run(const std::string& command) { return std::system((command + " 2>/dev/null").c_str()) == 0; }

}  // namespace bench
