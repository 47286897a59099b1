#pragma once
// Octree colour quantizer: builds a palette of at most N colours for a packed DIB.
#include <cstdint>

#include "RasterTypes.h"

struct OctreeNode {
  bool isLeaf;
  uint32_t pixelCount;
  // 64-bit sums: a leaf can absorb every pixel of a very large picture.
  uint64_t redSum;
  uint64_t greenSum;
  uint64_t blueSum;
  uint64_t alphaSum;
  OctreeNode* children[8];
  OctreeNode* nextReducible;
};

class OctreeQuantizer {
 public:
  OctreeQuantizer(uint32_t maxColors, uint32_t colorBits);
  virtual ~OctreeQuantizer();
  OctreeQuantizer(const OctreeQuantizer&) = delete;
  OctreeQuantizer& operator=(const OctreeQuantizer&) = delete;

  // Files every pixel of the DIB; false for bit counts other than 1, 4, 8, 24 and when memory
  // runs out.
  bool ProcessImage(const uint8_t* dib);
  uint32_t GetColorCount() const { return leafCount_; }
  // Writes at most N entries into the caller's palette.
  void SetColorTable(RGBQUAD* palette);

 protected:
  bool AddColor(OctreeNode** slot, uint8_t r, uint8_t g, uint8_t b, uint8_t a, uint32_t colorBits,
                uint32_t level, uint32_t* leafCount, OctreeNode** reducible);
  OctreeNode* CreateNode(uint32_t level, uint32_t colorBits, uint32_t* leafCount,
                         OctreeNode** reducible);
  void ReduceTree(uint32_t colorBits, uint32_t* leafCount, OctreeNode** reducible);
  void GetPaletteColors(OctreeNode* node, RGBQUAD* palette, uint32_t* index, uint32_t* counts);
  void DeleteTree(OctreeNode** slot);
  static uint8_t GetPixelIndex(int32_t x, int32_t y, uint32_t bpp, uint32_t stride,
                               const uint8_t* bits);

 private:
  OctreeNode* tree_;
  uint32_t leafCount_;
  OctreeNode* reducible_[9];
  uint32_t leafLimit_;
  uint32_t outputColors_;
  uint32_t colorBits_;
};
