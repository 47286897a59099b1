#pragma once
// One conversion of ours in this process (the timed child of a conversion benchmark; also handy
// under a profiler), and a work folder of the benchmark's own.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "PDFDocument.h"
#include "ProcessTiming.h"
#include "TextEncoding.h"

namespace bench {

// format: rtf, doc, txt, xls, epub, mobi or html (one file; anything else: rtf). The exit status of
// the conversion.
inline int ConvertOnce(const char* format, const char* input, const char* output) {
  PDFDocument doc;
  if (!doc.Open(win::Utf8ToUtf16(input).c_str(), nullptr)) return 1;
  const PageRange all{1, doc.GetPageCount()};
  const std::u16string out = win::Utf8ToUtf16(output);
  bool ok = false;
  if (std::strcmp(format, "doc") == 0) {
    ok = doc.ConvertToDoc(out.c_str(), 1, &all);
  } else if (std::strcmp(format, "txt") == 0) {
    ok = doc.ConvertToText(out.c_str(), 1, &all);
  } else if (std::strcmp(format, "xls") == 0) {
    ok = doc.ConvertToXls(out.c_str(), 1, &all);
  } else if (std::strcmp(format, "epub") == 0) {
    ok = doc.ConvertToEpub(out.c_str(), 1, &all);
  } else if (std::strcmp(format, "mobi") == 0) {
    ok = doc.ConvertToMobi(out.c_str(), 1, &all);
  } else if (std::strcmp(format, "html") == 0) {
    ok = doc.ConvertToHtml(out.c_str(), 1, &all, 0, false);
  } else {
    ok = doc.ConvertToRtf(out.c_str(), 1, &all);
  }
  return ok ? 0 : 1;
}

// A fresh folder <name>-<pid> under the system's temporary folder.
inline std::string WorkFolder(const char* name) {
  const std::string dir =
      (std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace bench
