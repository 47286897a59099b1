#pragma once
// GIF files with the library's own LZW coder: single pictures, animations composed frame by
// frame with their disposal methods and transparency, true-colour pictures as mosaics of tiles.
#include "RasterImage.h"

class RasterImageGIF : public RasterImage {
 public:
  RasterImageGIF();

  bool Decode(ByteStream* file);
  bool Encode(ByteStream* file);
  bool Encode(ByteStream* file, RasterImage** pages, int32_t count, bool localColorMap = false,
              bool localDispMeth = false);

  void SetLoops(int32_t loops) { loops_ = loops; }
  int32_t GetLoops() const { return loops_; }
  void SetComment(const char* text);
  void GetComment(char* buffer) const;

 private:
  struct Descriptor {
    int32_t left, top, width, height;
    uint8_t flags;
  };
  struct Palette {
    uint8_t rgb[256 * 3];
    int32_t count;  // 0: none
  };

  // Decoding
  bool DecodeExtension(ByteStream* file);
  // The LZW data of one image: its first code size and the bytes of its sub-blocks that the
  // file holds.
  struct LzwData {
    int32_t codeSize;
    uint64_t bytes;
  };
  // Steps over one image's data, from its code-size byte to just past its terminator.
  static LzwData SkipImageData(ByteStream* file);
  static bool IsDecodable(const Descriptor& d, int32_t screenWidth, int32_t screenHeight, const LzwData& data);
  int32_t CountFrames(ByteStream* file, int32_t& screenWidth, int32_t& screenHeight,
                      const Palette& global);
  bool ReadDescriptor(ByteStream* file, Descriptor* d, Palette* local);
  // Runs the LZW data of one image; with no target the codes are only read.
  void DecodeLZW(ByteStream* file, RasterImage* target, bool interlaced);
  void InitExp(int32_t size);
  int32_t GetNextCode(ByteStream* file);
  void SkipSubBlocks(ByteStream* file);
  void OutLine(RasterImage* target, uint8_t* row, bool interlaced);
  static void GifMix(RasterImage& background, const RasterImage& frame, const Descriptor& d);
  // Sets the area of a frame on the canvas to the transparent index (or colour); without one (-1),
  // makes the area transparent in the canvas's alpha plane. False when that plane cannot be made.
  static bool ClearArea(RasterImage& canvas, const Descriptor& d, int32_t transparent);

  // Encoding
  bool EncodeHeader(ByteStream* file);
  void EncodeExtension(ByteStream* file);
  void EncodeLoopExtension(ByteStream* file);
  void EncodeComment(ByteStream* file);
  void EncodeBody(ByteStream* file, bool localColorMap = false);
  bool EncodeRGB(ByteStream* file);
  int32_t GifNextPixel();
  void PutWord(int32_t w);
  void CompressLZW(int32_t initBits);
  void CompressNone(int32_t initBits);
  void CompressRLE(int32_t initBits);
  void StartLZW(int32_t initBits);
  void Output(int32_t code);
  void ClearHash();
  // Code packing into data sub-blocks, shared by the coders.
  void StartCodes(int32_t blockLimit);
  void PackCode(int32_t code, int32_t width);
  void FinishCodes();
  void CharOut(uint8_t c);
  void FlushChar();
  bool FinishWrite(ByteStream* file);

  // Run-length coder: emits only codes an LZW decoder builds for itself.
  void RleFlush(int64_t count);
  void RleOutputPlain(int32_t code);
  void RleFlushFromClear(int64_t count);
  void RleResetOutClear();
  void RleFlushWithTable(int64_t count);
  void RleFlushClearOrRep(int64_t count);
  void RleClear();
  static int64_t RleComputeTriangleCount(int64_t count, int64_t maxCodes);
  static int64_t RleIsqrt(int64_t x);

  // Graphic control block of the last extension read.
  uint8_t gceFlags_;
  uint16_t gceDelay_;
  uint8_t gceTransparent_;

  // LZW decoding state.
  int32_t codeSize_, clearCode_, endCode_, firstFree_, freeSlot_, slotLimit_, baseSize_;
  int32_t subBlockLeft_;
  bool subBlocksEnded_;
  uint32_t bitBuffer_;
  int32_t bitCount_;
  int32_t badCodes_;
  uint8_t stack_[4096];
  uint8_t suffix_[4096];
  uint16_t prefix_[4096];
  // Row placement.
  int32_t currentRow_, step_, pass_, frameHeight_, rowsOut_;

  // LZW encoding state.
  int32_t curX_, curY_, pixelsLeft_;
  int32_t htab_[5003];
  uint16_t codetab_[5003];
  uint32_t accum_;
  int32_t accumBits_;
  int32_t nBits_, maxCode_, initBits_, clearFlag_, encClear_, encEnd_, freeEnt_;
  uint8_t block_[256];
  int32_t blockLength_, blockLimit_;
  ByteStream* out_;
  bool writeFailed_;

  // Run-length coding state, valid for one CompressRLE call.
  struct RleState {
    int32_t pixel, tablePixel;
    int64_t count, tableMax;
    int32_t codeClear, codeEnd, baseCode;
    int32_t bits, bitsInit;
    int64_t outCount, bump, bumpInit, clearPoint, clearPointInit, maxCodes;
    bool justCleared;
  } rle_;

  char comment_[256];
  int32_t loops_;
};
