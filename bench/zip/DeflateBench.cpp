// Our deflate compressor beside zlib at the same level (8, the zip writer's) on the same inputs:
// real text (the licence texts of the system, repeated to some megabytes), a PDF and the bytes of
// this program. Prints the CPU times, the sizes and the ratios.
//
// DeflateBench [file...]: other inputs instead of the default ones.
#include <zlib.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Deflate.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr int kLevel = 8;

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  const std::string text = s.str();
  return Bytes(text.begin(), text.end());
}

size_t Ours(DeflateCompressor& c, const Bytes& input) {
  size_t at = 0, out = 0;
  c.Compress(
      kLevel,
      [&](uint8_t* b, int64_t n) -> int64_t {
        const size_t k = std::min<size_t>(static_cast<size_t>(n), input.size() - at);
        std::memcpy(b, input.data() + at, k);
        at += k;
        return static_cast<int64_t>(k);
      },
      [&](const uint8_t*, int64_t n) {
        out += static_cast<size_t>(n);
        return true;
      });
  return out;
}

size_t Zlib(const Bytes& input) {
  z_stream z{};
  deflateInit2(&z, kLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  Bytes out(16384);
  z.next_in = const_cast<Bytef*>(input.data());
  z.avail_in = static_cast<uInt>(input.size());
  size_t total = 0;
  int rc;
  do {
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    rc = deflate(&z, Z_FINISH);
    total += out.size() - z.avail_out;
  } while (rc == Z_OK);
  deflateEnd(&z);
  return total;
}

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

// CPU time of this thread: other programs on a shared machine disturb it less than the wall clock.
template <typename F>
double BestSeconds(int runs, F f) {
  double best = 1e9;
  for (int i = 0; i < runs; ++i) {
    const double start = ThreadSeconds();
    f();
    best = std::min(best, ThreadSeconds() - start);
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::pair<std::string, Bytes>> inputs;
  if (argc > 1) {
    for (int i = 1; i < argc; ++i) inputs.emplace_back(argv[i], ReadFile(argv[i]));
  } else {
    Bytes text;
    for (const auto& e : std::filesystem::directory_iterator("/usr/share/common-licenses")) {
      if (!e.is_regular_file()) continue;
      const Bytes b = ReadFile(e.path().string());
      text.insert(text.end(), b.begin(), b.end());
    }
    Bytes repeated;
    while (!text.empty() && repeated.size() < (8u << 20)) repeated.insert(repeated.end(), text.begin(), text.end());
    inputs.emplace_back("licence texts", repeated);
    inputs.emplace_back("this program", ReadFile("/proc/self/exe"));
  }
  DeflateCompressor compressor;
  int slower = 0;
  for (const auto& [name, input] : inputs) {
    if (input.empty()) continue;
    size_t ourSize = 0, zlibSize = 0;
    // Interleaved, best of several: the least disturbed run of each on a shared machine.
    double ours = 1e9, zlib = 1e9;
    for (int run = 0; run < 7; ++run) {
      ours = std::min(ours, BestSeconds(1, [&] { ourSize = Ours(compressor, input); }));
      zlib = std::min(zlib, BestSeconds(1, [&] { zlibSize = Zlib(input); }));
    }
    std::printf("%s (%zu bytes), level %d: ours %.3f s, %zu bytes; zlib %.3f s, %zu bytes; speed %.2fx zlib's, "
                "size %.2f%% of zlib's\n",
                name.c_str(), input.size(), kLevel, ours, ourSize, zlib, zlibSize, zlib / ours,
                100.0 * ourSize / zlibSize);
    if (ours > zlib) ++slower;
  }
  return slower == 0 ? 0 : 1;
}
