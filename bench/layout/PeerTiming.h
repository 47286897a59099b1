#pragma once
// Timing helpers the layout benchmarks share: a clock, a page drawn into a PDF by a reportlab
// script, and poppler's pdftotext laying that PDF out as the peer.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

inline double Seconds(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs the reportlab script (it reads argv[1], writes the PDF argv[2]) in folder; the PDF's path,
// or empty when it cannot be made.
inline std::string MakePdfWithScript(const std::filesystem::path& folder, const std::string& script,
                                     const std::filesystem::path& input, const std::filesystem::path& pdf) {
  const auto scriptFile = folder / "make_page.py";
  std::ofstream(scriptFile) << script;
  const std::string command =
      "/usr/bin/python3 '" + scriptFile.string() + "' '" + input.string() + "' '" + pdf.string() + "' 2>/dev/null";
  return std::system(command.c_str()) == 0 ? pdf.string() : std::string();
}

inline double PdfToText(const std::string& pdf) {
  const std::string command = "pdftotext -layout '" + pdf + "' /dev/null 2>/dev/null";
  return Seconds([&] { std::system(command.c_str()); });
}
