#pragma once
// Running call scripts through the MOBI writer, and libmobi's tools that read what it wrote.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "MobiWriter.h"
#include "RunFolder.h"
#include "ShellCommand.h"
#include "TextEncoding.h"
#include "WriterScript.h"

namespace mobi_test {

namespace fs = std::filesystem;

// A folder of its own per test program run, removed at the end.
inline const fs::path& TempDir() {
  static const testsupport::RunFolder folder("mobi-writer-test");
  return folder.path();
}

inline fs::path FreshDir(const std::string& name) {
  const fs::path dir = TempDir() / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

inline std::u16string Path16(const fs::path& path) { return win::Utf8ToUtf16(path.string()); }

using testsupport::ReadFile;

inline WriterScript Parse(const std::string& script) {
  WriterScript calls = ParseWriterScript(script, TempDir().string());
  AddMissingOpen(calls, 0);
  return calls;
}

// The text stream the script writes, before Close (links unresolved).
inline std::string Stream(const std::string& script) {
  WriterScript calls = Parse(script);
  if (!calls.empty() && calls.back().op == WriterOp::Close) calls.pop_back();
  const std::u16string path = Path16(TempDir() / "stream.mobi");
  MobiWriter writer;
  EXPECT_TRUE(ReplayWriterScript(calls, writer, &path).opened);
  return writer.TextStream();
}

// What the script writes between the head and the end of the stream.
inline std::string Body(const std::string& script) {
  const std::string head = "<html><head><guide></guide></head><body>";
  const std::string stream = Stream(script);
  EXPECT_EQ(stream.substr(0, head.size()), head);
  return stream.substr(head.size());
}

// Writes the book; returns its path.
inline fs::path WriteBook(const std::string& script, const std::string& name, MobiWriter& writer) {
  WriterScript calls = Parse(script);
  if (calls.back().op != WriterOp::Close) calls.push_back(WriterCall{});  // Close
  const fs::path path = TempDir() / name;
  const std::u16string path16 = Path16(path);
  const WriterReplayResult result = ReplayWriterScript(calls, writer, &path16);
  EXPECT_TRUE(result.opened) << name;
  EXPECT_TRUE(result.closed) << name;
  return path;
}

inline uint32_t BigEndian(const std::string& bytes, size_t at, int count) {
  uint32_t v = 0;
  for (int i = 0; i < count; ++i) v = v << 8 | static_cast<uint8_t>(bytes.at(at + i));
  return v;
}

}  // namespace mobi_test
