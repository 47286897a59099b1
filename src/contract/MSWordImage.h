#pragma once
// A picture placed on the page. Twips, y down.
#include <cstdint>

enum MSWordPictureFormat : int32_t {
  kPictureDib = 0,  // packed device-independent bitmap: header, palette and rows in one block
  kPictureJpeg = 1,
  kPicturePng = 2,
};

// Writers take pictures only as JPEG or PNG: true when the bytes are what the format says.
bool IsWriterPicture(int32_t format, const uint8_t* data, int64_t size);

struct MSWordImage {
  // The unrotated frame, centred on the picture's centre on the page.
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t pixelWidth = 0;
  int32_t pixelHeight = 0;
  int32_t format = kPicturePng;  // MSWordPictureFormat
  const uint8_t* data = nullptr;
  int32_t dataSize = 0;
  int32_t flipH = 0;
  int32_t flipV = 0;
  int32_t rotation = 0;           // 16.16 degrees, 0 when the pixels are upright
  int32_t transparentColor = -1;  // 0x00BBGGRR shown transparent, -1 none
  int32_t zOrder = 0;             // drawing order of the source object; larger is later
  uint8_t inFront = 0;            // 1 in front of the text, 0 behind it
  // Placement scratch: not set by the caller; a writer handing the record on to its drawing
  // layer fills them first.
  uint8_t paragraphAnchor = 0;
  int32_t paragraphTop = 0;
  int32_t behindDocument = 0;
};
