#pragma once
// An HTML 4.0 page rebuilt from absolutely placed elements: one p element per text line with SPAN
// elements where the character format changes, one IMG element per picture, and empty SPAN boxes
// for filled rectangles and straight lines. Positions come in twips and are written in points.
// The formats of the open line, span and last run are kept so that a declaration is written only
// when something changes.
#include <cstdint>
#include <cstdio>
#include <string>

#include "MSWordCharFormat.h"

class HTMLWriter {
 public:
  HTMLWriter() = default;
  HTMLWriter(const HTMLWriter&) = delete;
  HTMLWriter& operator=(const HTMLWriter&) = delete;
  virtual ~HTMLWriter();

  // Twips as points: "12pt", "12.5pt", "12.55pt"; truncated toward zero, the sign kept below 1 pt.
  static std::string FormatPoints(int32_t twips);
  // "color:#rrggbb" (colour 0x00BBGGRR) or "color:transparent".
  static std::string FormatColor(bool present, int32_t color);

  // Closes what is open, then starts the file with the document type and the HTML element.
  bool Open(const char* path);
  // Ends the HTML element and closes the file; true when everything written reached the file.
  bool Close();
  bool IsOpen() const { return file_ != nullptr; }

  void BeginHead();
  void EndHead();
  // Neither text is escaped.
  void WriteMeta(const char* name, const char* content);
  void WriteTitle(const char16_t* title);
  void WriteRaw(const char* text);
  void BeginBody();
  void EndBody();
  void WriteImage(int32_t left, int32_t top, int32_t width, int32_t height, int32_t pixelWidth,
                  int32_t pixelHeight, const char* source);
  void WriteBox(int32_t left, int32_t top, int32_t width, int32_t height, bool filled, int32_t fillColor,
                bool stroked, int32_t strokeColor, int32_t lineWidth);
  // direction: 1 top to bottom, 2 bottom to top, otherwise horizontal.
  bool BeginLine(int32_t left, int32_t top, int32_t direction, const MSWordCharFormat& format);
  void WriteRun(const MSWordCharFormat& format, const char16_t* text);
  void EndLine();
  // Markup characters, controls and everything beyond ASCII as references, one per character.
  void WriteEscaped(const char16_t* text);
  void WriteEscaped(const char16_t* text, size_t length);

 private:
  void Put(const std::string& text);
  void Put(const char* text);

  std::FILE* file_ = nullptr;
  bool failed_ = false;
  MSWordCharFormat lineFormat_;
  MSWordCharFormat spanFormat_;
  MSWordCharFormat lastRunFormat_;
  bool lineOpen_ = false;
  bool spanOpen_ = false;
  int spacingKind_ = 0;  // of the open span: 0 none, 1 letter spacing, 2 word spacing
};
