#pragma once
// What the conversion engine reads of the document's settings: the output type chosen before the
// page is read (several layout stages depend on it) and the reading and layout options.
#include <cstdint>

enum PDFDocumentOutputType : int32_t {
  PDFOUT_RTF = 0,
  PDFOUT_DOC = 1,
  PDFOUT_TEXT = 2,
  PDFOUT_HTML = 3,
  PDFOUT_PRINT = 4,
  PDFOUT_XLS = 5,
  PDFOUT_EPUB = 6,
  PDFOUT_MOBI = 7,
  PDFOUT_NONE = 8,
};

struct ConversionOptions {
  PDFDocumentOutputType outputType = PDFOUT_NONE;
  int32_t layoutMode = 0;  // 0, 1 or 2 (2: no rule-to-underline conversion, no hidden-object stages)
  bool readImages = true;
  bool readPaths = true;
  bool readText = true;
  bool readShadings = true;
  bool mergeImageStrips = true;
  bool joinShapes = true;
  bool removeHiddenObjects = false;
  bool useMediaBox = false;
  bool rotateVerticalText = true;
  bool clipObjects = true;
  bool keepImageData = false;
  bool rasterizeDensePages = true;
  bool showClipGroups = false;
  bool scanInstalledFonts = true;
  bool pagesAsImages = false;
  bool htmlPagePictures = false;  // set by the HTML export: the graphics of every page become one picture
  int32_t ocrMode = 0;      // 0 automatic, 1 always recognise, 2 never
  int32_t exportFlags = 0;  // the conversion flags word handed to every writer
  int32_t imageResolution = 300;
  bool renderOption = true;
  bool targetRectOn = false;
  int32_t targetRect[4] = {};
  bool layoutStageSwitches[7] = {true, true, true, true, true, true, true};
};
