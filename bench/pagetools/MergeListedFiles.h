#pragma once
// The merge step of the page-tools benchmarks: every page of the files listed one a line in list,
// merged into out by the page tools' merge.
#include <fstream>
#include <string>
#include <vector>

#include "Messages.h"
#include "PDFDocument.h"

inline bool MergeListedFiles(const std::string& list, const std::string& out) {
  std::ifstream in(list);
  std::vector<std::u16string> paths;
  for (std::string line; std::getline(in, line);) paths.push_back(utf8to16(line));
  const int files = static_cast<int>(paths.size());
  const PageRange all{1, 0};  // to the last page
  std::vector<MergeItem> items;
  for (const std::u16string& path : paths) items.push_back({path.c_str(), 1, &all});
  PDFDocument merger;
  return files > 0 && merger.MergeFiles(utf8to16(out).c_str(), items.data(), files);
}
