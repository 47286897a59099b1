#pragma once
// Running outside programs from tests.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>

namespace testsupport {

// Runs a shell command; its standard output and error in *out; returns the exit status.
inline int Run(const std::string& command, std::string* out = nullptr) {
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return -1;
  std::string text;
  std::array<char, 4096> buffer;
  size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) text.append(buffer.data(), n);
  int status = ::pclose(pipe);
  if (out != nullptr) *out = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The text quoted for the shell.
inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += (c == '\'') ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs LibreOffice headless in dir with the arguments (quoted for the shell), with HOME and a
// profile of its own under home; returns the exit status, its output in *out. A load of dozens of
// files on a loaded machine runs past five minutes, so the limit stays just under the test's own.
inline int RunLibreOffice(const std::filesystem::path& dir, const std::filesystem::path& home,
                          const std::string& arguments, std::string* out = nullptr) {
  return Run("cd " + Quote(dir.string()) + " && HOME=" + Quote(home.string()) + " timeout 540 soffice --headless" +
                 " -env:UserInstallation=file://" + home.string() + "/profile " + arguments,
             out);
}

// Has LibreOffice convert every file in dir with one of the extensions to the format (a filter
// name as --convert-to takes it: "odt", "pdf:writer_pdf_Export") beside it, in one call with a
// profile of its own in dir; returns the exit status, its output in *out.
inline int ConvertWithLibreOffice(const std::filesystem::path& dir, const char* format,
                                  std::initializer_list<const char*> extensions, std::string* out) {
  std::string files;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    for (const char* extension : extensions)
      if (entry.path().extension() == extension) files += " " + Quote(entry.path().filename().string());
  return RunLibreOffice(dir, dir / "office", std::string("--convert-to ") + format + files, out);
}

// Has LibreOffice set every file in dir with one of the extensions as a PDF beside it.
inline int ConvertToPdfWithLibreOffice(const std::filesystem::path& dir, std::initializer_list<const char*> extensions,
                                       std::string* out) {
  return ConvertWithLibreOffice(dir, "pdf:writer_pdf_Export", extensions, out);
}

}  // namespace testsupport
