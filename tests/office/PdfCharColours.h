#pragma once
// The colour of every character of a PDF as pdfminer reads it (pdf_char_colours.py), to see what a
// printed copy of a recoloured document shows.
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "ShellCommand.h"

struct PdfCharLine {
  std::string text;                  // blanks left out
  std::vector<std::string> colours;  // "r,g,b", one per character of text
};

// "r,g,b" of a 0x00BBGGRR colour.
inline std::string RgbText(int32_t bgr) {
  return std::to_string(bgr & 0xFF) + "," + std::to_string((bgr >> 8) & 0xFF) + "," + std::to_string((bgr >> 16) & 0xFF);
}

// The lines of the pages from firstPage (1-based) on; false with the reader's output in *error when
// it fails.
inline bool ReadPdfCharColours(const std::string& pdf, int firstPage, std::vector<PdfCharLine>& lines,
                               std::string* error) {
  std::string out;
  const std::string script = std::string(OFFICE_TEST_SCRIPTS) + "/pdf_char_colours.py";
  if (testsupport::Run("/usr/bin/python3 " + testsupport::Quote(script) + " " + testsupport::Quote(pdf) + " " +
                           std::to_string(firstPage),
                       &out) != 0) {
    if (error) *error = out;
    return false;
  }
  std::istringstream input(out);
  std::string row;
  while (std::getline(input, row)) {
    const size_t bar = row.rfind('|');
    if (bar == std::string::npos) continue;
    PdfCharLine line{row.substr(0, bar), {}};
    std::istringstream colours(row.substr(bar + 1));
    for (std::string colour; std::getline(colours, colour, ';');) line.colours.push_back(colour);
    lines.push_back(line);
  }
  return true;
}

// The characters, in reading order of the lines, that are drawn in the colour ("r,g,b").
inline std::string CharsColoured(const std::vector<PdfCharLine>& lines, const std::string& colour) {
  std::string chars;
  for (const PdfCharLine& line : lines) {
    size_t at = 0;
    for (const std::string& each : line.colours) {
      if (at >= line.text.size()) break;
      // One UTF-8 character per colour.
      size_t length = 1;
      while (at + length < line.text.size() && (static_cast<unsigned char>(line.text[at + length]) & 0xC0) == 0x80) ++length;
      if (each == colour) chars += line.text.substr(at, length);
      at += length;
    }
  }
  return chars;
}
