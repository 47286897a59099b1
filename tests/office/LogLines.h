#pragma once
// Expected log lines, put together from the runs of lines that several endings share.
#include <initializer_list>
#include <string>
#include <vector>

using LogLines = std::vector<std::string>;

inline LogLines JoinLines(std::initializer_list<LogLines> parts) {
  LogLines all;
  for (const LogLines& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}
