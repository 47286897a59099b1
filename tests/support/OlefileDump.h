#pragma once
// What python3-olefile reads in a compound file (through support/olefile_dump.py).
#include <zlib.h>

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ShellCommand.h"

namespace testsupport {

struct OlefileStream {
  uint64_t size = 0;
  uint32_t crc = 0;
};

struct OlefileDump {
  bool ok = false;       // olefile opened the file without finding a defect
  std::string output;    // everything the script printed
  std::map<std::string, OlefileStream> streams;  // "\1CompObj", "\5SummaryInformation", ...
  std::map<std::string, std::string> meta;       // summary information by olefile's names
};

inline OlefileDump ReadWithOlefile(const std::string& path) {
  OlefileDump dump;
  std::string script = std::string(VOZIVO_TEST_DATA) + "/../support/olefile_dump.py";
  dump.ok = Run("/usr/bin/python3 " + Quote(script) + " " + Quote(path), &dump.output) == 0;
  std::istringstream lines(dump.output);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string kind, name;
    words >> kind >> name;
    if (kind == "stream") {
      OlefileStream s;
      std::string crc;
      words >> s.size >> crc;
      s.crc = uint32_t(std::stoul(crc, nullptr, 16));
      dump.streams[name] = s;
    } else if (kind == "meta") {
      std::string value;
      std::getline(words, value);
      dump.meta[name] = value.empty() ? value : value.substr(1);
    }
  }
  return dump;
}

inline uint32_t Crc32(const std::vector<uint8_t>& bytes) {
  return uint32_t(::crc32(0, bytes.data(), uInt(bytes.size())));
}

}  // namespace testsupport
