// A recognition module of our own for the tests. VOZIVO_TEST_RECOGNITION says what it does:
// "ok" asks for every page's picture, reports half way and writes the output; "fail" writes part
// of the output and reports failure; "nofile" reports success without writing; "stop" stops when
// the progress callback says so. Every call appends a line to VOZIVO_TEST_RECOGNITION_LOG.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "RecognitionModuleAbi.h"

namespace {

std::string Narrow(const char16_t* text) {
  std::string out;
  for (; text != nullptr && *text != 0; ++text) out += *text < 0x80 ? char(*text) : '?';
  return out;
}

void Log(const std::string& line) {
  const char* log = std::getenv("VOZIVO_TEST_RECOGNITION_LOG");
  if (log == nullptr) return;
  if (std::FILE* f = std::fopen(log, "a")) {
    std::fputs((line + "\n").c_str(), f);
    std::fclose(f);
  }
}

long FileSize(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return -1;
  std::fseek(f, 0, SEEK_END);
  const long size = std::ftell(f);
  std::fclose(f);
  return size;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t vozivo_recognise(VozivoRecognitionParameters* p) {
  const char* mode = std::getenv("VOZIVO_TEST_RECOGNITION");
  const std::string how = mode != nullptr ? mode : "ok";
  Log("called " + how + " format " + std::to_string(p->formatCode) + " pages " + std::to_string(p->pageCount) +
      " grey " + std::to_string(p->grey) + " producer " + Narrow(p->producer) + " title " + Narrow(p->title) +
      " context " + std::to_string(p->contextSize));
  const std::string output = Narrow(p->outputPath);
  if (how == "nofile") return 0;
  std::FILE* out = std::fopen(output.c_str(), "wb");
  if (out == nullptr) return 2;
  std::fputs("recognised\n", out);
  if (how == "fail") {
    std::fclose(out);
    return 1;
  }
  if (p->progress(500, p->userData) == 0) {
    Log("stopped");
    std::fclose(out);
    return 3;
  }
  for (int64_t i = 0; i < p->pageCount; ++i) {
    char16_t path[1024];
    if (p->pageImage(p->userData, path, 1024, i, p->grey) == 0) {
      Log("no picture for page " + std::to_string(i));
      continue;
    }
    const std::string name = Narrow(path);
    Log("picture " + std::to_string(i) + " " + std::to_string(FileSize(name) > 0));
    std::fprintf(out, "page %lld\n", static_cast<long long>(i));
  }
  std::fclose(out);
  return 0;
}
