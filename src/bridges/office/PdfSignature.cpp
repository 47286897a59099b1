/*
 * Reads four bytes in binary mode; an unreadable or shorter file counts as not a PDF.
 */
#include "PdfSignature.h"

#include <cstdio>
#include <cstring>

bool FileBeginsWithPdfSignature(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  char head[4];
  bool pdf = std::fread(head, 1, 4, file) == 4 && std::memcmp(head, "%PDF", 4) == 0;
  std::fclose(file);
  return pdf;
}
