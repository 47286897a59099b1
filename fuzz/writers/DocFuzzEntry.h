#pragma once
// What the Word writer's fuzz target does with one input: the bytes are read as a sequence of
// writer calls in any order, with any arguments and records; the document written must hold
// together: one piece over all the stories' text, and character and paragraph property pages
// that cover that text without gap. The tests replay the seed corpus through it.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CompoundFileReader.h"
#include "DocWriter.h"
#include "LittleEndian.h"
#include "WriterFuzzCalls.h"

// The property pages listed by a bin table cover [first, last) in order without gaps.
inline bool DocPagesCover(const std::vector<uint8_t>& main, const std::vector<uint8_t>& table,
                          uint32_t fc, uint32_t lcb, uint32_t first, uint32_t last) {
  if (lcb < 12 || (lcb - 4) % 8 != 0 || uint64_t(fc) + lcb > table.size()) return false;
  size_t pages = (lcb - 4) / 8;
  uint32_t at = first;
  for (size_t i = 0; i < pages; ++i) {
    uint64_t offset = uint64_t(ole::GetU32(&table[fc + 4 * (pages + 1) + 4 * i])) * 512;
    if (offset + 512 > main.size()) return false;
    const uint8_t* page = &main[offset];
    int runs = page[511];
    for (int r = 0; r <= runs; ++r) {
      uint32_t runFc = ole::GetU32(page + 4 * r);
      if (r == 0 ? runFc != at : runFc < at) return false;
      at = runFc;
    }
  }
  return at == last;
}

inline bool DocHoldsTogether(const std::string& path) {
  ole::CompoundFileReader file;
  std::vector<uint8_t> main, table;
  if (!file.Open(path) || !file.ReadStream(u"WordDocument", &main) ||
      !file.ReadStream(u"1Table", &table) || main.size() < 1024)
    return false;
  auto fib = [&](int offset) { return ole::GetU32(&main[offset]); };
  uint32_t clxFc = fib(154 + 8 * 33), clxLcb = fib(158 + 8 * 33);
  if (clxLcb != 21 || uint64_t(clxFc) + 21 > table.size()) return false;
  uint32_t totalCp = ole::GetU32(&table[clxFc + 9]);
  uint32_t textStart = ole::GetU32(&table[clxFc + 15]);
  uint64_t stories = 0;
  for (int offset : {76, 80, 84, 92, 96, 100, 104}) stories += fib(offset);
  if (totalCp != stories && totalCp != stories + 1) return false;
  uint32_t textEnd = fib(28);
  if (uint64_t(textStart) + 2ull * totalCp != textEnd || textEnd > main.size()) return false;
  return DocPagesCover(main, table, fib(154 + 8 * 12), fib(158 + 8 * 12), textStart, textEnd) &&
         DocPagesCover(main, table, fib(154 + 8 * 13), fib(158 + 8 * 13), textStart, textEnd);
}

inline int FuzzDocWriterCalls(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  const std::string path = "/tmp/fuzz_doc_writer_" + std::to_string(getpid()) + ".doc";
  const std::u16string path16(path.begin(), path.end());
  {
    DocWriter w;
    if (!w.Open(path16.c_str(), 0)) return 0;
    FuzzCallReader in(data, size);
    while (!in.AtEnd()) FuzzOneWriterCall(w, in);
    if (!w.Close()) __builtin_trap();
  }
  bool whole = DocHoldsTogether(path);
  std::remove(path.c_str());
  if (!whole) __builtin_trap();
  return 0;
}
