#pragma once
// Collects the engine's log lines while it lives.
#include <string>
#include <vector>

#include "EngineLog.h"

class EngineLogCapture {
 public:
  EngineLogCapture() {
    Lines().clear();
    SetEngineLogSink([](const char* line) { Lines().push_back(line); });
  }
  ~EngineLogCapture() { SetEngineLogSink(nullptr); }
  EngineLogCapture(const EngineLogCapture&) = delete;
  EngineLogCapture& operator=(const EngineLogCapture&) = delete;
  static std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
  }
  static std::string All() {
    std::string all;
    for (const std::string& line : Lines()) all += line + "\n";
    return all;
  }
};
