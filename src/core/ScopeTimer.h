#pragma once
// Logs its name when made and "End <name> - <elapsed time>" when it goes.
#include <cstdint>
#include <string>

#include "Log.h"

class ScopeTimer {
 public:
  // The name is formatted printf-style (UTF-8) into at most 1040 characters.
  explicit ScopeTimer(const char* format, ...) VOZIVO_PRINTF(2, 3);
  ~ScopeTimer();
  ScopeTimer(const ScopeTimer&) = delete;
  ScopeTimer& operator=(const ScopeTimer&) = delete;

  const std::string& GetName() const { return m_name; }

 private:
  std::string m_name;
  int64_t m_start = 0;
};
