#pragma once
// Running call scripts through the RTF writer, and the outside programs that read what it wrote.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "RTFWriter.h"
#include "RunFolder.h"
#include "WriterScript.h"

namespace rtf_test {

// A folder of its own per test program run, removed at the end.
inline const std::filesystem::path& TempDir() {
  static const testsupport::RunFolder folder("rtf-writer-test");
  return folder.path();
}

using testsupport::ReadFile;

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Replays the script (an Open and a Close are added when it has none) into name.rtf in the
// temporary folder; returns the file's bytes.
inline std::string WriteRtf(const std::string& script, const std::string& name = "out") {
  WriterScript calls = ParseWriterScript(script, TempDir().string());
  AddMissingOpenAndClose(calls, 0);
  const std::filesystem::path path = TempDir() / (name + ".rtf");
  const std::string path8 = path.string();
  const std::u16string path16(path8.begin(), path8.end());
  RTFWriter writer;
  WriterReplayResult result = ReplayWriterScript(calls, writer, &path16);
  EXPECT_TRUE(result.opened) << name;
  EXPECT_TRUE(result.closed) << name;
  return ReadFile(path);
}

// What follows the tables, without the final brace: the body as the calls wrote it.
inline std::string BodyOf(const std::string& rtf) {
  const std::string marker = "{\\*\\defchp }\r\n";
  size_t start = rtf.find(marker);
  if (start == std::string::npos || rtf.empty() || rtf.back() != '}') return "<no body>";
  start += marker.size();
  return rtf.substr(start, rtf.size() - 1 - start);
}

// The body of the document the script writes, line ends as LF.
inline std::string Body(const std::string& script, const std::string& name = "out") {
  std::string body = BodyOf(WriteRtf(script, name));
  std::string lf;
  for (size_t i = 0; i < body.size(); ++i)
    if (!(body[i] == '\r' && i + 1 < body.size() && body[i + 1] == '\n')) lf += body[i];
  return lf;
}

// Runs a shell command; returns its standard output and sets status to its exit code.
inline std::string Run(const std::string& command, int* status = nullptr) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  int code = pclose(pipe);
  if (status) *status = WIFEXITED(code) ? WEXITSTATUS(code) : -1;
  return output;
}

}  // namespace rtf_test
