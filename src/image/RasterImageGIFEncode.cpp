// GIF encoding: header and extensions, the LZW coder with its hash table, literal codes, true-
// colour pictures as tiles and animations. The run-length coder is in RasterImageGIFRle.cpp.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "RasterImageGIF.h"

namespace {

// The size is prime, so a probe with a fixed step can reach any slot, and it exceeds the 4096
// possible codes, so free slots remain. It must match the lengths of htab_ and codetab_.
constexpr int32_t kHashSize = 5003;
constexpr int32_t kMaxCodes = 4096;
// A tile has 17 x 15 = 255 pixels, so each can have a palette entry of its own, with index 0 left
// over for the transparent colour.
constexpr int32_t kTileWidth = 17;
constexpr int32_t kTileHeight = 15;

}  // namespace

// Writes the low byte first: 300 becomes 0x2C, 0x01. out_ must be set beforehand.
void RasterImageGIF::PutWord(int32_t w) {
  out_->PutC(uint8_t(w & 0xFF));
  out_->PutC(uint8_t((w >> 8) & 0xFF));
}

bool RasterImageGIF::EncodeHeader(ByteStream* file) {
  out_ = file;
  bool ok = file->Write("GIF89a", 6, 1) == 1;
  if (!ok) writeFailed_ = true;
  PutWord(int32_t(GetWidth()));
  PutWord(int32_t(GetHeight()));
  uint32_t bits = GetBpp();
  if (bits <= 8) {
    // The top bit announces a global table, and the depth less one appears twice, as colour
    // resolution and as table size: 8 bits give 0xF7, 4 bits give 0xB3.
    file->PutC(uint8_t(0x80 | ((bits - 1) << 5) | (bits - 1)));
  } else {
    file->PutC(0x11);
  }
  file->PutC(0);
  file->PutC(0);
  if (bits <= 8) {
    // The table is written at the full size the flags announce, padded with black, since a reader
    // takes that many entries whatever the palette holds.
    for (uint32_t i = 0; i < (1u << bits); ++i) {
      RGBQUAD c = i < GetNumColors() ? GetPaletteColor(uint8_t(i)) : RGBQUAD{0, 0, 0, 0};
      file->PutC(c.rgbRed);
      file->PutC(c.rgbGreen);
      file->PutC(c.rgbBlue);
    }
  }
  return ok;
}

void RasterImageGIF::EncodeExtension(ByteStream* file) {
  out_ = file;
  file->PutC(0x21);
  file->PutC(0xF9);
  file->PutC(4);
  // Bit 0 tells whether the index byte below counts: disposal 2 with transparency gives 0x09.
  // Without transparency the index is written as 255 and the clear bit makes readers ignore it.
  file->PutC(uint8_t((info_.backgroundIndex != -1 ? 1 : 0) | ((info_.disposalMethod & 7) << 2)));
  PutWord(int32_t(info_.frameDelay & 0xFFFF));
  file->PutC(uint8_t(info_.backgroundIndex));
  file->PutC(0);
}

void RasterImageGIF::EncodeLoopExtension(ByteStream* file) {
  out_ = file;
  file->PutC(0x21);
  file->PutC(0xFF);
  file->PutC(11);
  file->Write("NETSCAPE2.0", 11, 1);
  file->PutC(3);
  file->PutC(1);
  // The count follows a leading byte of 1, the layout DecodeExtension reads back.
  PutWord(loops_);
  file->PutC(0);
}

void RasterImageGIF::EncodeComment(ByteStream* file) {
  size_t n = std::strlen(comment_);
  if (n == 0) return;
  // One sub-block holds at most 255 bytes, and the comment is written as a single one.
  n = std::min<size_t>(n, 255);
  file->PutC(0x21);
  file->PutC(0xFE);
  file->PutC(uint8_t(n));
  file->Write(comment_, n, 1);
  file->PutC(0);
}

void RasterImageGIF::EncodeBody(ByteStream* file, bool localColorMap) {
  out_ = file;
  uint32_t bits = GetBpp();
  file->PutC(0x2C);
  PutWord(info_.xOffset);
  PutWord(info_.yOffset);
  PutWord(int32_t(GetWidth()));
  PutWord(int32_t(GetHeight()));
  file->PutC(localColorMap ? uint8_t(0x80 | (bits - 1)) : 0);
  if (localColorMap) {
    for (uint32_t i = 0; i < (1u << bits); ++i) {
      RGBQUAD c = i < GetNumColors() ? GetPaletteColor(uint8_t(i)) : RGBQUAD{0, 0, 0, 0};
      file->PutC(c.rgbRed);
      file->PutC(c.rgbGreen);
      file->PutC(c.rgbBlue);
    }
  }
  // GIF allows no code size below 2, so a picture of 1 bit is coded with 2.
  int32_t codeSize = std::max<int32_t>(int32_t(bits), 2);
  file->PutC(uint8_t(codeSize));
  curX_ = 0;
  // Coding starts at the top row, which is the last one in bottom-up storage; GifNextPixel then
  // moves downwards through the picture.
  curY_ = int32_t(GetHeight()) - 1;
  pixelsLeft_ = int32_t(GetWidth() * GetHeight());
  switch (GetCodecOption(RASTER_FORMAT_GIF)) {
    case 1:
      CompressNone(codeSize + 1);
      break;
    case 2:
      CompressRLE(codeSize + 1);
      break;
    default:
      CompressLZW(codeSize + 1);
  }
  // The coder has flushed its last sub-block by now; this zero length ends the image data.
  file->PutC(0);
}

// Returns -1 once the pixels run out, which the coders take as the end of input.
int32_t RasterImageGIF::GifNextPixel() {
  if (pixelsLeft_ <= 0) return -1;
  --pixelsLeft_;
  int32_t r = GetPixelIndex(curX_, curY_);
  if (++curX_ == int32_t(GetWidth())) {
    curX_ = 0;
    --curY_;
  }
  return r;
}

void RasterImageGIF::ClearHash() { std::fill(htab_, htab_ + kHashSize, -1); }

void RasterImageGIF::CharOut(uint8_t c) {
  block_[blockLength_++] = c;
  if (blockLength_ >= blockLimit_) FlushChar();
}

void RasterImageGIF::FlushChar() {
  // An empty buffer must write nothing, because a length of zero would end the image data early.
  if (blockLength_ > 0) {
    out_->PutC(uint8_t(blockLength_));
    out_->Write(block_, size_t(blockLength_), 1);
    blockLength_ = 0;
  }
}

void RasterImageGIF::StartCodes(int32_t blockLimit) {
  accum_ = 0;
  accumBits_ = 0;
  blockLength_ = 0;
  blockLimit_ = blockLimit;
}

// Codes are packed least significant bit first.
void RasterImageGIF::PackCode(int32_t code, int32_t width) {
  // Fewer than 8 bits wait here between calls. Code 256 at 9 bits writes 0x00 and keeps one set
  // bit; code 65 then writes 0x83 and keeps two bits.
  accum_ &= (1u << accumBits_) - 1;
  accum_ |= uint32_t(code) << accumBits_;
  accumBits_ += width;
  while (accumBits_ >= 8) {
    CharOut(uint8_t(accum_ & 0xFF));
    accum_ >>= 8;
    accumBits_ -= 8;
  }
}

// After the end code: the last bits, the last sub-block, and whether the stream took it all.
void RasterImageGIF::FinishCodes() {
  // The last byte is padded with zero bits. With 3 bits left the count drops to -5, hence the
  // reset after the loop.
  while (accumBits_ > 0) {
    CharOut(uint8_t(accum_ & 0xFF));
    accum_ >>= 8;
    accumBits_ -= 8;
  }
  accumBits_ = 0;
  FlushChar();
  if (!out_->Flush() || out_->Error()) {
    SetLastError("Write Error in GIF file");
    writeFailed_ = true;
  }
}

void RasterImageGIF::Output(int32_t code) {
  // The code goes out at the current width before any change of width, so a clear code still has
  // the width the decoder expects.
  PackCode(code, nBits_);
  if (clearFlag_) {
    nBits_ = initBits_;
    maxCode_ = (1 << nBits_) - 1;
    clearFlag_ = 0;
  } else if (freeEnt_ > maxCode_) {
    // With freeEnt_ at 512 the next code takes 10 bits. At 12 bits the limit becomes 4096, which
    // freeEnt_ never exceeds, so the width grows no further.
    ++nBits_;
    maxCode_ = nBits_ == 12 ? kMaxCodes : (1 << nBits_) - 1;
  }
  if (code == encEnd_) FinishCodes();
}

// For an 8-bit picture initBits is 9, which gives clear code 256, end code 257 and 258 as the
// first free entry.
void RasterImageGIF::StartLZW(int32_t initBits) {
  initBits_ = nBits_ = initBits;
  maxCode_ = (1 << nBits_) - 1;
  encClear_ = 1 << (initBits - 1);
  encEnd_ = encClear_ + 1;
  freeEnt_ = encClear_ + 2;
  clearFlag_ = 0;
  StartCodes(254);
}

// Extends the current string, whose code is ent, for as long as the hash table knows string plus
// pixel. Otherwise it writes ent, enters the longer string and starts again from the pixel.
void RasterImageGIF::CompressLZW(int32_t initBits) {
  StartLZW(initBits);
  int32_t shift = 0;
  // For 5003 the loop runs four times, so the shift is 4. With pixels up to 255 and codes up to
  // 4095 the first probe stays below 4096, inside the table.
  for (int32_t f = kHashSize; f < 65536; f *= 2) ++shift;
  shift = 8 - shift;
  int32_t ent = GifNextPixel();
  ClearHash();
  Output(encClear_);
  int32_t c;
  while ((c = GifNextPixel()) != -1) {
    // Codes take 12 bits, so pixel and prefix share one key without clashing.
    int32_t fcode = (c << 12) + ent;
    int32_t i = (c << shift) ^ ent;
    if (htab_[i] == fcode) {
      ent = codetab_[i];
      continue;
    }
    bool found = false;
    if (htab_[i] >= 0) {
      // Taking away kHashSize - i and wrapping amounts to stepping forward by the first index:
      // from 3 the probe goes to 6, then 9. Slot 0 would give no movement and uses a step of 1.
      int32_t disp = i == 0 ? 1 : kHashSize - i;
      for (;;) {
        i -= disp;
        if (i < 0) i += kHashSize;
        if (htab_[i] == fcode) {
          ent = codetab_[i];
          found = true;
          break;
        }
        if (htab_[i] <= 0) break;
      }
    }
    if (found) continue;
    // Output comes before freeEnt_ advances: a decoder enters each string one code later, and this
    // order makes both sides widen at the same code.
    Output(ent);
    ent = c;
    if (freeEnt_ < kMaxCodes) {
      codetab_[i] = uint16_t(freeEnt_++);
      htab_[i] = fcode;
    } else {
      ClearHash();
      freeEnt_ = encClear_ + 2;
      // The flag must be set before Output, which sends the clear code at the old width and then
      // returns to the initial one.
      clearFlag_ = 1;
      Output(encClear_);
    }
  }
  if (ent >= 0) Output(ent);
  Output(encEnd_);
}

// Writes each pixel as a literal code. The decoder still adds an entry per code, so freeEnt_ is
// advanced alongside to keep the code widths equal and to clear in time.
void RasterImageGIF::CompressNone(int32_t initBits) {
  StartLZW(initBits);
  Output(encClear_);
  int32_t c;
  while ((c = GifNextPixel()) != -1) {
    Output(c);
    if (freeEnt_ < kMaxCodes) {
      ++freeEnt_;
    } else {
      freeEnt_ = encClear_ + 2;
      clearFlag_ = 1;
      Output(encClear_);
    }
  }
  Output(encEnd_);
}

// A write the stream refused fails the encode: no half-written file passes for a finished one.
bool RasterImageGIF::FinishWrite(ByteStream* file) {
  if (writeFailed_) {
    SetLastError("Write Error in GIF file");
    return false;
  }
  return EncodeFinish(file);
}

bool RasterImageGIF::Encode(ByteStream* file) {
  if (EncodeSafeCheck(file)) return false;
  writeFailed_ = false;
  if (GetBpp() > 8) return EncodeRGB(file);
  // Without slots for all the frames, only the current picture is written.
  if (frames_ && info_.frameCount > 1 && frameSlots_ >= info_.frameCount) {
    std::vector<RasterImage*> pages(frames_, frames_ + info_.frameCount);
    return Encode(file, pages.data(), info_.frameCount, false, false);
  }
  EncodeHeader(file);
  EncodeExtension(file);
  EncodeComment(file);
  EncodeBody(file, false);
  file->PutC(0x3B);
  return FinishWrite(file);
}

bool RasterImageGIF::EncodeRGB(ByteStream* file) {
  EncodeHeader(file);
  EncodeComment(file);
  int32_t w = int32_t(GetWidth()), h = int32_t(GetHeight());
  // The tile has its own coder state and failure flag, so its flag is carried over to this object
  // after each tile.
  RasterImageGIF tile;
  tile.out_ = file;
  bool transparent = info_.backgroundIndex >= 0;
  RGBQUAD transColour = GetTransColor();
  for (int32_t y = 0; y < h; y += kTileHeight) {
    for (int32_t x = 0; x < w; x += kTileWidth) {
      int32_t tw = std::min(kTileWidth, w - x), th = std::min(kTileHeight, h - y);
      // The tile changes size just at the right and bottom edges: a width of 40 is cut into 17, 17
      // and 6.
      if (int32_t(tile.GetWidth()) != tw || int32_t(tile.GetHeight()) != th) {
        if (!tile.Create(uint32_t(tw), uint32_t(th), 8, RASTER_FORMAT_GIF)) {
          SetLastError(tile.GetLastError());
          return false;
        }
      }
      tile.SetCodecOption(GetCodecOption(RASTER_FORMAT_GIF), RASTER_FORMAT_GIF);
      tile.info_.backgroundIndex = -1;
      if (transparent) {
        tile.SetPaletteColor(0, transColour);
        tile.info_.backgroundIndex = 0;
      }
      for (int32_t j = 0; j < th; ++j)
        for (int32_t k = 0; k < tw; ++k) {
          // Tiles go from the top down while rows count from the bottom: with a height of 40, the
          // first tile takes rows 25 to 39.
          RGBQUAD c = GetPixelColor(x + k, h - y - th + j, false);
          c.rgbReserved = 0;
          tile.SetPaletteColor(uint8_t(1 + k + kTileWidth * j), c);
        }
      // The indices are looked up in a second pass, once the tile's palette is complete.
      for (int32_t j = 0; j < th; ++j)
        for (int32_t k = 0; k < tw; ++k) {
          RGBQUAD c = GetPixelColor(x + k, h - y - th + j, false);
          c.rgbReserved = 0;
          tile.info_.cacheValid = false;
          tile.SetPixelIndex(k, j, tile.GetNearestIndex(c));
        }
      tile.SetOffset(x, y);
      tile.EncodeExtension(file);
      tile.EncodeBody(file, true);
      if (tile.writeFailed_) writeFailed_ = true;
    }
  }
  file->PutC(0x3B);
  return FinishWrite(file);
}

bool RasterImageGIF::Encode(ByteStream* file, RasterImage** pages, int32_t count, bool localColorMap,
                            bool localDispMeth) {
  if (!CheckEncodePages(file, pages, count, "multipage GIF, no images!")) return false;
  // All pages are checked before the first byte is written, so a page in true colour leaves the
  // file untouched.
  for (int32_t i = 0; i < count; ++i) {
    if (pages[i]->GetBpp() > 8) {
      SetLastError("RasterImageGIF::Encode cannot create animated GIFs with a true color frame. Use DecreaseBpp before");
      return false;
    }
  }
  writeFailed_ = false;
  RasterImageGIF ghost;
  ghost.Ghost(pages[0]);
  ghost.EncodeHeader(file);
  // loops_ counts plays and the extension counts repeats: 5 is written as 4, and 1 needs no
  // extension. A value of 0 stays 0, which viewers take as endless.
  if (loops_ != 1) {
    ghost.loops_ = std::max(0, loops_ - 1);
    ghost.EncodeLoopExtension(file);
  }
  for (int32_t i = 0; i < count; ++i) {
    ghost.Ghost(pages[i]);
    if (!localDispMeth) ghost.info_.disposalMethod = info_.disposalMethod;
    ghost.EncodeExtension(file);
    if (i == 0) EncodeComment(file);
    // The header already holds the first page's palette as the global table, so local tables begin
    // with the second page.
    ghost.EncodeBody(file, localColorMap && i > 0);
    if (ghost.writeFailed_) writeFailed_ = true;
  }
  file->PutC(0x3B);
  return FinishWrite(file);
}
