// Starting the office suite's programs: argument vectors, time limits, file URLs, the PDF check.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "ChildProcess.h"
#include "FileUrl.h"
#include "OfficeSuite.h"
#include "PdfSignature.h"

TEST(OfficeProcess, ProgramOverItsTimeLimitIsEnded) {
  auto start = std::chrono::steady_clock::now();
  ProgramRun run = RunProgram("/bin/sleep", {"20"}, 300);
  EXPECT_EQ(run.exitCode, -1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // Arguments reach the program as they are, with no shell between.
  run = RunProgram("/bin/echo", {"$HOME; rm -rf x", "-n"}, 5000);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output, "$HOME; rm -rf x -n\n");
  EXPECT_EQ(RunProgram("/nonexistent/program", {}, 1000).exitCode, -1);
}

TEST(OfficeProcess, FileUrlsQuoteEverythingButPlainCharacters) {
  const std::pair<const char*, const char*> cases[] = {
      {"/tmp/a b.doc", "file:///tmp/a%20b.doc"},
      {"/tmp/#1%;?.doc", "file:///tmp/%231%25%3B%3F.doc"},
      {"/tmp/ü.doc", "file:///tmp/%C3%BC.doc"},
      {"/tmp/./x/../macro:y.doc", "file:///tmp/macro%3Ay.doc"},
  };
  for (auto [path, url] : cases) EXPECT_EQ(FileUrl(path), url);
  EXPECT_EQ(FileUrl("rel.doc"), FileUrl((std::filesystem::current_path() / "rel.doc").string()));
}

TEST(OfficeProcess, PdfSignatureNeedsTheFourBytes) {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / ("pdfsig-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::pair<const char*, bool> cases[] = {{"%PDF-1.7\n", true}, {"%PD", false}, {"", false}, {"PK\3\4", false}};
  for (auto [bytes, pdf] : cases) {
    std::ofstream(folder / "f", std::ios::binary) << bytes;
    EXPECT_EQ(FileBeginsWithPdfSignature((folder / "f").string()), pdf) << bytes;
  }
  EXPECT_FALSE(FileBeginsWithPdfSignature((folder / "missing").string()));
  std::filesystem::remove_all(folder);
}

TEST(OfficeProcess, SuiteIsFoundAmongTheUsualPlaces) {
  std::vector<std::string> candidates = OfficeProgramCandidates();
  ASSERT_FALSE(candidates.empty());
  std::string found = FindOfficeProgram();
  if (!found.empty()) EXPECT_NE(std::find(candidates.begin(), candidates.end(), found), candidates.end());
}
