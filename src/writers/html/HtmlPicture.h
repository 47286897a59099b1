#pragma once
// A picture of the page made ready for an HTML page: turned upright and unmirrored in its pixels,
// cut to the page, a bitmap made PNG.
#include <cstdint>
#include <string>
#include <vector>

#include "PageGeometry.h"

struct PDF_IMAGE_DATA;

struct HtmlPicture {
  std::vector<uint8_t> encoded;  // bytes made here; empty when the picture's own are used
  const uint8_t* data = nullptr;
  int32_t size = 0;
  int32_t format = 0;  // 0 bitmap, 1 JPEG, 2 PNG, 3 GIF
  int32_t pixelWidth = 0;
  int32_t pixelHeight = 0;
  PDFRect frame;  // twips on the page
};

// angle: 16.16 degrees. False when nothing of the picture is left to show (no bytes, or it lies
// wholly beyond the page).
bool PrepareHtmlPicture(const PDF_IMAGE_DATA& data, int32_t angle, bool mirrored, const PDFRect& frame,
                        int32_t pageWidth, int32_t pageHeight, int32_t* statistics, HtmlPicture* picture);

// The file of a picture: folder (ending with its separator, or empty), the document's file title,
// the picture's id and the extension of its format; empty for a format without one.
std::string HtmlPictureFileName(const std::string& folder, const std::string& fileTitle, int32_t imageId,
                                int32_t format);
// A file name as it stands in an attribute value: every byte but letters, digits and "-._~"
// percent-encoded, so that any title makes a valid reference to its file.
std::string HtmlUrlPath(const std::string& name);
