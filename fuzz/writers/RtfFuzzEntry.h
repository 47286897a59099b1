#pragma once
// What the RTF writer's fuzz target does with one input: the bytes are read as a sequence of
// writer calls in any order, with any arguments and records; the file written must keep its
// groups balanced. The tests replay the seed corpus through it.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "RTFWriter.h"
#include "WriterFuzzCalls.h"

inline bool RtfGroupsBalance(const std::string& rtf) {
  int depth = 0;
  for (size_t i = 0; i < rtf.size(); ++i) {
    if (rtf[i] == '\\')
      ++i;
    else if (rtf[i] == '{')
      ++depth;
    else if (rtf[i] == '}' && --depth < 0)
      return false;
  }
  return depth == 0;
}

inline int FuzzRtfWriterCalls(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  const std::string path = "/tmp/fuzz_rtf_writer_" + std::to_string(getpid()) + ".rtf";
  const std::u16string path16(path.begin(), path.end());
  {
    RTFWriter w;
    if (!w.Open(path16.c_str(), 0)) return 0;
    FuzzCallReader in(data, size);
    while (!in.AtEnd()) FuzzOneWriterCall(w, in);
    if (!w.Close()) __builtin_trap();
  }
  std::ifstream file(path, std::ios::binary);
  const std::string rtf((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::remove(path.c_str());
  if (!RtfGroupsBalance(rtf)) __builtin_trap();
  return 0;
}
