// A recognition module of our own for the tests. VOZIVO_TEST_RECOGNITION says what it does:
// "ok" asks for every page's picture, reports half way and writes the output; "fail" writes part
// of the output and reports failure; "nofile" reports success without writing; "stop" stops when
// the progress callback says so. After a run it tells of one picture of 1 x 1 pixels and the
// characters "Hi" (12 pt, sans-serif, on a baseline an inch down). It reports result class
// VOZIVO_TEST_RECOGNITION_CLASS (3 when unset) and the figures 101..112 of its run; a failure sets
// the second failure byte only. Every call appends a line to VOZIVO_TEST_RECOGNITION_LOG.
#include <cstdio>
#include <cstring>
#include <vector>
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
  const char* resultClass = std::getenv("VOZIVO_TEST_RECOGNITION_CLASS");
  p->resultClass = resultClass != nullptr ? std::atoi(resultClass) : 3;
  for (int i = 0; i < 12; ++i) p->statistics[i] = 101 + i;
  p->failed[0] = 0;
  p->failed[1] = how == "ok" || how == "nofile" ? 0 : 1;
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

namespace {

const uint8_t kPng[] = {0x89,0x50,0x4e,0x47,0x0d,0x0a,0x1a,0x0a,0x00,0x00,0x00,0x0d,0x49,0x48,0x44,0x52,0x00,0x00,
                        0x00,0x01,0x00,0x00,0x00,0x01,0x08,0x06,0x00,0x00,0x00,0x1f,0x15,0xc4,0x89,0x00,0x00,0x00,
                        0x0d,0x49,0x44,0x41,0x54,0x78,0xda,0x63,0x64,0x60,0xf8,0x5f,0x0f,0x00,0x02,0x87,0x01,0x80,
                        0xeb,0x47,0xba,0x92,0x00,0x00,0x00,0x00,0x49,0x45,0x4e,0x44,0xae,0x42,0x60,0x82};
const VozivoRecognisedPicture kPictures[] = {{kPng, sizeof kPng, 1.0, 2.0, 3.0, 2.5}};
std::vector<uint8_t> records;

void PutDouble(uint8_t* at, double v) { std::memcpy(at, &v, 8); }

void AddCharacter(char16_t c, double left, double right) {
  std::vector<uint8_t> r(592);
  r[0] = uint8_t(c & 0xFF);
  r[1] = uint8_t(c >> 8);
  r[8] = 2;
  PutDouble(&r[16], 12);
  PutDouble(&r[24], left);
  PutDouble(&r[32], 0.85);
  PutDouble(&r[40], right);
  PutDouble(&r[48], 1.0);
  PutDouble(&r[72], 1.0);
  records.insert(records.end(), r.begin(), r.end());
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const VozivoRecognisedPicture* vozivo_recognised_pictures(
    int64_t* count) {
  *count = 1;
  return kPictures;
}

extern "C" __attribute__((visibility("default"))) const uint8_t* vozivo_recognised_characters(int64_t* count) {
  records.clear();
  AddCharacter(u'H', 1.0, 1.12);
  AddCharacter(u'i', 1.1, 1.15);  // overlaps the H
  *count = 2;
  return records.data();
}

extern "C" __attribute__((visibility("default"))) void vozivo_recognised_release() {
  records.clear();
  Log("released");
}
