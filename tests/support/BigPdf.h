#pragma once
// Very large PDF files written directly (no library holds them in memory): a one-page document whose
// page contents come after an unused stream of `fill` bytes, either a hole of zero bytes (the file is
// sparse and takes no disk space) or incompressible bytes (a real file of that size).
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace fixtures {

enum class BigFill { hole, stream };

// Page 1 (200 x 200 points) shows a black square from (50, 50) to (150, 150). False when the file
// cannot be written.
inline bool WriteBigPdf(const std::string& path, int64_t fill, BigFill kind) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  const std::string content = "0 0 0 rg 50 50 100 100 re f\n";
  const std::string objects[] = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Resources << >> >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream",
  };
  std::vector<int64_t> offsets(6, 0);
  auto writeObject = [&](int i) {
    offsets[i + 1] = static_cast<int64_t>(out.tellp());
    out << (i + 1) << " 0 obj\n" << objects[i] << "\nendobj\n";
  };
  out << "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  for (int i = 0; i < 3; ++i) writeObject(i);
  // The fill, an unused stream, lies between the page and its contents, so drawing the page reads
  // beyond it.
  offsets[5] = static_cast<int64_t>(out.tellp());
  out << "5 0 obj\n<< /Length " << fill << " >>\nstream\n";
  if (kind == BigFill::hole) {
    out.seekp(static_cast<std::streamoff>(fill), std::ios::cur);
  } else {
    std::mt19937_64 random(7);
    std::vector<uint64_t> block(1 << 17);  // 1 MB
    for (int64_t left = fill; left > 0;) {
      for (uint64_t& word : block) word = random();
      const int64_t n = std::min<int64_t>(left, static_cast<int64_t>(block.size() * 8));
      out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(n));
      left -= n;
    }
  }
  out << "\nendstream\nendobj\n";
  writeObject(3);
  const int count = 6;
  const int64_t xref = static_cast<int64_t>(out.tellp());
  out << "xref\n0 " << count << "\n0000000000 65535 f \n";
  char entry[32];
  for (int i = 1; i < count; ++i) {
    std::snprintf(entry, sizeof entry, "%010lld 00000 n \n", static_cast<long long>(offsets[i]));
    out << entry;
  }
  out << "trailer\n<< /Size " << count << " /Root 1 0 R >>\nstartxref\n" << xref << "\n%%EOF\n";
  return static_cast<bool>(out.flush());
}

// The process's peak resident memory so far, in bytes (0 when unknown).
inline int64_t PeakResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
  return 0;
}

}  // namespace fixtures
