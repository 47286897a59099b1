#pragma once
// What a JPEG stream's headers declare about its frame, read without decoding a pixel: enough to
// tell whether other programs will show its bytes as we would after decoding them.
#include <cstddef>
#include <cstdint>

struct JpegFrame {
  int32_t marker = 0;      // the start-of-frame marker (0xC0 baseline, 0xC1, 0xC2 progressive, ...)
  int32_t precision = 0;   // bits per sample
  int32_t width = 0;
  int32_t height = 0;
  int32_t components = 0;
  bool rgbIds = false;         // three components named 'R', 'G', 'B'
  int32_t adobeTransform = -1;  // Adobe's APP14 colour transform, -1 without that segment
  int32_t orientation = 1;     // EXIF orientation (1 upright), 0 when it could not be read
};

// Whether a marker starts a frame (SOF0-SOF15 but DHT, JPG and DAC, which share the range).
bool IsJpegStartOfFrame(int32_t marker);

// False when the bytes hold no frame header before the first scan.
bool ReadJpegFrame(const uint8_t* data, size_t size, JpegFrame* frame);
