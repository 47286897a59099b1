#pragma once
// Splits a JPEG stream into its marker sections, decodes the EXIF section (a TIFF directory
// structure) and the comment section, and writes a JPEG stream back from kept sections.
#include <cstdint>

#include "ByteStream.h"

struct EXIF_DATA {
  char version[5];
  char cameraMake[32];
  char cameraModel[40];
  char dateTime[20];
  int32_t height;
  int32_t width;
  int32_t orientation;
  int32_t isColor;
  int32_t process;
  int32_t flashUsed;
  float focalLength;
  float exposureTime;
  float apertureFNumber;
  float distance;
  float ccdWidth;
  float exposureBias;
  int32_t whiteBalance;
  int32_t meteringMode;
  int32_t exposureProgram;
  int32_t isoEquivalent;
  int32_t compressionLevel;
  float focalPlaneXRes;
  float focalPlaneYRes;
  float focalPlaneUnits;
  float xResolution;
  float yResolution;
  float resolutionUnit;
  float brightness;
  char comments[1000];
  // Points into the reader's EXIF section: valid while the reader lives.
  const uint8_t* thumbnailPointer;
  uint32_t thumbnailSize;
  bool isExif;
};

class RasterExif {
 public:
  static constexpr int32_t kMaxSections = 20;
  // Marker of the pseudo-section that holds the compressed image to the end of the stream.
  static constexpr int32_t kImageDataMarker = 0x123;
  // Read modes.
  static constexpr int32_t kReadExif = 1;
  static constexpr int32_t kReadImage = 2;

  explicit RasterExif(EXIF_DATA* info = nullptr);
  ~RasterExif();
  RasterExif(const RasterExif&) = delete;
  RasterExif& operator=(const RasterExif&) = delete;

  bool DecodeExif(ByteStream* file, int32_t readMode = kReadExif);
  bool EncodeExif(ByteStream* file);
  void DiscardAllButExif();
  const uint8_t* FindSection(int32_t marker) const;

  const EXIF_DATA* GetExifInfo() const { return info_; }
  const char* GetLastError() const { return lastError_; }
  int32_t GetSectionCount() const { return sectionCount_; }
  int32_t GetSectionType(int32_t i) const { return i >= 0 && i < sectionCount_ ? sections_[i].type : -1; }

 private:
  struct Section {
    uint8_t* data;  // the two length bytes first
    int32_t type;
    uint32_t size;
  };

  bool Fail(const char* message);
  void DropLastSection();
  bool ReadImageData(ByteStream* file);
  bool ProcessExif(const uint8_t* block, uint32_t length);
  bool ProcessExifDir(uint32_t dirOffset, const uint8_t* base, uint32_t length, int32_t nesting);
  void ProcessEntry(uint32_t tag, uint32_t format, uint32_t components, const uint8_t* value,
                    uint32_t byteCount, const uint8_t* base, uint32_t length);
  void ProcessCOM(const uint8_t* section, uint32_t length);
  void ProcessSOFn(const uint8_t* section, uint32_t length, int32_t marker);
  double ConvertAnyFormat(const uint8_t* value, uint32_t format) const;
  static uint16_t Get16m(const uint8_t* p);
  uint16_t Get16u(const uint8_t* p) const;
  int32_t Get32s(const uint8_t* p) const;
  uint32_t Get32u(const uint8_t* p) const;

  EXIF_DATA* info_;
  char lastError_[256];
  int32_t exifImageWidth_;
  bool motorolaOrder_;
  Section sections_[kMaxSections + 1];
  int32_t sectionCount_;
  bool ownsInfo_;
  // Directories already walked: a link back to one of them is not followed again.
  uint32_t visited_[64];
  int32_t visitedCount_;
};
