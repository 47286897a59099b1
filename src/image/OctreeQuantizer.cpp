#include "OctreeQuantizer.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {
const uint8_t kLevelMask[8] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
}  // namespace

OctreeQuantizer::OctreeQuantizer(uint32_t maxColors, uint32_t colorBits)
    : tree_(nullptr),
      leafCount_(0),
      leafLimit_(std::max(maxColors, 16u)),
      outputColors_(maxColors),
      colorBits_(std::min(colorBits, 8u)) {
  for (OctreeNode*& list : reducible_) list = nullptr;
}

OctreeQuantizer::~OctreeQuantizer() {
  if (tree_) DeleteTree(&tree_);
}

bool OctreeQuantizer::ProcessImage(const uint8_t* dib) {
  if (!dib) return false;
  BITMAPINFOHEADER h = ReadBitmapInfoHeader(dib);
  uint32_t bpp = h.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24) return false;
  if (h.biWidth <= 0 || h.biHeight <= 0) return true;
  int32_t width = h.biWidth, height = h.biHeight;
  uint32_t stride = uint32_t(((uint64_t(bpp) * uint32_t(width) + 31) / 32) * 4);
  const uint8_t* bits = dib + h.biSize + 4 * size_t(h.biClrUsed);
  const RGBQUAD* palette = reinterpret_cast<const RGBQUAD*>(dib + kBitmapInfoHeaderSize);
  // Indexes beyond the palette the header announces read as black.
  uint32_t paletteSize = h.biClrUsed;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = bits + size_t(y) * stride;
    for (int32_t x = 0; x < width; ++x) {
      uint8_t r, g, b, a;
      if (bpp == 24) {
        b = row[3 * size_t(x)];
        g = row[3 * size_t(x) + 1];
        r = row[3 * size_t(x) + 2];
        a = 0;
      } else {
        uint8_t index = GetPixelIndex(x, y, bpp, stride, bits);
        RGBQUAD c = index < paletteSize ? palette[index] : RGBQUAD{0, 0, 0, 0};
        b = c.rgbBlue;
        g = c.rgbGreen;
        r = c.rgbRed;
        a = c.rgbReserved;
      }
      if (!AddColor(&tree_, r, g, b, a, colorBits_, 0, &leafCount_, reducible_)) return false;
      while (leafCount_ > leafLimit_) ReduceTree(colorBits_, &leafCount_, reducible_);
    }
  }
  return true;
}

bool OctreeQuantizer::AddColor(OctreeNode** slot, uint8_t r, uint8_t g, uint8_t b, uint8_t a,
                               uint32_t colorBits, uint32_t level, uint32_t* leafCount,
                               OctreeNode** reducible) {
  for (;;) {
    if (!*slot) {
      *slot = CreateNode(level, colorBits, leafCount, reducible);
      if (!*slot) return false;
    }
    OctreeNode* node = *slot;
    if (node->isLeaf) {
      node->pixelCount++;
      node->redSum += r;
      node->greenSum += g;
      node->blueSum += b;
      node->alphaSum += a;
      return true;
    }
    uint8_t mask = kLevelMask[level];
    int index = ((r & mask) ? 4 : 0) | ((g & mask) ? 2 : 0) | ((b & mask) ? 1 : 0);
    slot = &node->children[index];
    ++level;
  }
}

OctreeNode* OctreeQuantizer::CreateNode(uint32_t level, uint32_t colorBits, uint32_t* leafCount,
                                        OctreeNode** reducible) {
  OctreeNode* node = static_cast<OctreeNode*>(std::calloc(1, sizeof(OctreeNode)));
  if (!node) return nullptr;
  node->isLeaf = level == colorBits;
  if (node->isLeaf) {
    ++*leafCount;
  } else {
    node->nextReducible = reducible[level];
    reducible[level] = node;
  }
  return node;
}

void OctreeQuantizer::ReduceTree(uint32_t colorBits, uint32_t* leafCount, OctreeNode** reducible) {
  int32_t level = int32_t(colorBits) - 1;
  while (level > 0 && !reducible[level]) --level;
  if (level < 0) level = 0;
  OctreeNode* node = reducible[level];
  if (!node) {
    // Nothing left to fold; keep the loop of the caller from spinning.
    *leafCount = 0;
    return;
  }
  reducible[level] = node->nextReducible;
  uint64_t r = 0, g = 0, b = 0, a = 0;
  uint32_t children = 0;
  for (OctreeNode*& child : node->children) {
    if (!child) continue;
    r += child->redSum;
    g += child->greenSum;
    b += child->blueSum;
    a += child->alphaSum;
    node->pixelCount += child->pixelCount;
    std::free(child);
    child = nullptr;
    ++children;
  }
  node->isLeaf = true;
  node->redSum = r;
  node->greenSum = g;
  node->blueSum = b;
  node->alphaSum = a;
  *leafCount -= children - 1;
}

void OctreeQuantizer::GetPaletteColors(OctreeNode* node, RGBQUAD* palette, uint32_t* index,
                                       uint32_t* counts) {
  if (!node) return;
  if (node->isLeaf) {
    uint64_t n = node->pixelCount ? node->pixelCount : 1;
    palette[*index] = RGBQUAD{uint8_t(node->blueSum / n), uint8_t(node->greenSum / n),
                              uint8_t(node->redSum / n), uint8_t(node->alphaSum / n)};
    if (counts) counts[*index] = node->pixelCount;
    ++*index;
    return;
  }
  for (OctreeNode* child : node->children) GetPaletteColors(child, palette, index, counts);
}

void OctreeQuantizer::SetColorTable(RGBQUAD* palette) {
  if (!palette) return;
  if (outputColors_ >= 16) {
    uint32_t index = 0;
    // The tree never holds more leaves than the limit, so the caller's N entries suffice.
    GetPaletteColors(tree_, palette, &index, nullptr);
    return;
  }
  RGBQUAD table[17];
  uint32_t counts[17];
  uint32_t leaves = 0;
  GetPaletteColors(tree_, table, &leaves, counts);
  if (leaves <= outputColors_) {
    std::copy(table, table + leaves, palette);
    return;
  }
  for (uint32_t j = 0; j < outputColors_; ++j) {
    uint32_t from = j * leaves / outputColors_, to = (j + 1) * leaves / outputColors_;
    uint64_t r = 0, g = 0, b = 0, a = 0, total = 0;
    for (uint32_t k = from; k < to; ++k) {
      r += uint64_t(table[k].rgbRed) * counts[k];
      g += uint64_t(table[k].rgbGreen) * counts[k];
      b += uint64_t(table[k].rgbBlue) * counts[k];
      a += uint64_t(table[k].rgbReserved) * counts[k];
      total += counts[k];
    }
    if (total == 0) total = 1;
    palette[j] = RGBQUAD{uint8_t(b / total), uint8_t(g / total), uint8_t(r / total),
                         uint8_t(a / total)};
  }
}

void OctreeQuantizer::DeleteTree(OctreeNode** slot) {
  // Iterative, so that no depth of tree can exhaust the stack.
  std::vector<OctreeNode*> pending{*slot};
  while (!pending.empty()) {
    OctreeNode* node = pending.back();
    pending.pop_back();
    if (!node) continue;
    for (OctreeNode* child : node->children)
      if (child) pending.push_back(child);
    std::free(node);
  }
  *slot = nullptr;
}

uint8_t OctreeQuantizer::GetPixelIndex(int32_t x, int32_t y, uint32_t bpp, uint32_t stride,
                                       const uint8_t* bits) {
  const uint8_t* row = bits + size_t(y) * stride;
  switch (bpp) {
    case 8: return row[x];
    case 4: {
      uint8_t v = row[(x * 4) / 8];
      return (x & 1) ? (v & 0x0F) : uint8_t(v >> 4);
    }
    case 1: return uint8_t((row[x / 8] >> (7 - (x % 8))) & 1);
    default: return 0;
  }
}
