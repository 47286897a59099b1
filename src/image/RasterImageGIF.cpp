// GIF decoding: the block walk, the LZW decoder, interlaced rows and the composition of
// animation frames.
#include "RasterImageGIF.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "RasterDataBounds.h"

namespace {

// CountFrames and Decode both tell blocks apart by these introducer bytes, so the two walks meet
// the same images in the same order.
constexpr int kExtension = 0x21;
constexpr int kImage = 0x2C;
constexpr int kTrailer = 0x3B;

// A short read counts as failure. A request for zero bytes succeeds without touching the stream,
// which lets callers pass the length of an empty sub-block.
bool ReadBytes(ByteStream* file, void* buffer, size_t n) { return n == 0 || file->Read(buffer, 1, n) == n; }

// The low three bits hold the exponent less one: flags of 0xF7 give 1 << 8 = 256 entries. That is
// also the largest result, so a table's 768 bytes fit Palette::rgb.
int32_t TableSize(uint8_t flags) { return 1 << ((flags & 7) + 1); }

// Rounds up to a depth of 1, 4 or 8 bits; a table of 8 colours gives 4.
uint32_t BitsFor(int32_t colours) { return colours <= 2 ? 1 : colours <= 16 ? 4 : 8; }

}  // namespace

// The LZW and row-placement members stay unset here, because DecodeLZW, InitExp and Decode give
// them values for each image.
RasterImageGIF::RasterImageGIF()
    : RasterImage(RASTER_FORMAT_GIF), gceFlags_(0), gceDelay_(0), gceTransparent_(0), out_(nullptr), writeFailed_(false), loops_(0) {
  comment_[0] = 0;
  info_.disposalMethod = 0;
}

void RasterImageGIF::SetComment(const char* text) {
  if (!text) return;
  // strncpy leaves a text of 255 or more characters without a terminator, so the last byte is set
  // by hand. Longer texts are cut at 255.
  std::strncpy(comment_, text, 255);
  comment_[255] = 0;
}

// The buffer must hold 256 bytes: strncpy pads a short comment with zeros, so the full size is
// written whatever the length.
void RasterImageGIF::GetComment(char* buffer) const {
  if (!buffer) return;
  std::strncpy(buffer, comment_, 255);
  buffer[255] = 0;
}

// ---------------------------------------------------------------------------------------------
// Blocks

void RasterImageGIF::SkipSubBlocks(ByteStream* file) {
  for (;;) {
    // A zero length is the terminator and a negative one the end of the stream; both end the walk.
    int32_t n = file->GetC();
    if (n <= 0) return;
    if (!file->Seek(n, 1)) return;
  }
}

// Expects the stream just after the extension introducer. A block that is cut short or has an
// unexpected size returns false, which ends the block walk of the caller; labels not handled here
// fall through to SkipSubBlocks.
bool RasterImageGIF::DecodeExtension(ByteStream* file) {
  int32_t label = file->GetC();
  if (label < 0) return false;
  bool ok = true;
  if (label == 0xF9) {
    int32_t size = file->GetC();
    uint8_t block[4];
    ok = size == 4 && ReadBytes(file, block, 4);
    if (ok) {
      gceFlags_ = block[0];
      // The delay is stored low byte first: 0x2C, 0x01 gives 300.
      gceDelay_ = uint16_t(block[1] | (block[2] << 8));
      gceTransparent_ = block[3];
      // The index byte is present even when bit 0 says there is no transparency, so it counts only
      // with that bit set; -1 stands for none.
      info_.backgroundIndex = (gceFlags_ & 1) ? gceTransparent_ : -1;
      info_.frameDelay = gceDelay_;
      // Disposal sits in bits 2 to 4: flags of 0x09 mean disposal 2 with a transparent index.
      info_.disposalMethod = uint8_t((gceFlags_ >> 2) & 7);
    }
  } else if (label == 0xFE) {
    int32_t n = file->GetC();
    // A sub-block length is at most 255, which leaves room for the terminator in comment_. A
    // failed read leaves an empty comment rather than a partial one.
    ok = n >= 0 && ReadBytes(file, comment_, size_t(n));
    comment_[ok ? n : 0] = 0;
  } else if (label == 0xFF) {
    uint8_t id[11];
    ok = file->GetC() == 11 && ReadBytes(file, id, 11);
    if (ok) {
      int32_t n = file->GetC();
      uint8_t data[255];
      ok = n >= 0 && ReadBytes(file, data, size_t(n));
      // The count follows a leading byte, low byte first, so three bytes are needed: 1, 5, 0 gives
      // 5 loops.
      if (ok && n > 2) loops_ = data[1] + 256 * data[2];
      // Going on to SkipSubBlocks here would take the first byte of the next block for a length.
      if (ok && n == 0) return true;  // that was the terminator
    }
  }
  if (ok) SkipSubBlocks(file);
  return ok;
}

// Reads the nine bytes after the image introducer and the local colour table, if there is one. On
// success the stream stands at the code-size byte, where SkipImageData and DecodeLZW both expect
// it.
bool RasterImageGIF::ReadDescriptor(ByteStream* file, Descriptor* d, Palette* local) {
  uint8_t b[9];
  if (!ReadBytes(file, b, 9)) return false;
  d->left = ReadLE16(b);
  d->top = ReadLE16(b + 2);
  d->width = ReadLE16(b + 4);
  d->height = ReadLE16(b + 6);
  d->flags = b[8];
  // A count of 0 makes Decode fall back to the global table.
  local->count = 0;
  if (d->flags & 0x80) {
    local->count = TableSize(d->flags);
    if (!ReadBytes(file, local->rgb, size_t(local->count) * 3)) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// LZW

void RasterImageGIF::InitExp(int32_t size) {
  // For a size of 8 this gives 9-bit codes, a slot limit of 512, clear code 256, end code 257 and
  // 258 as the first free slot.
  baseSize_ = size;
  codeSize_ = size + 1;
  slotLimit_ = 1 << codeSize_;
  clearCode_ = 1 << size;
  endCode_ = clearCode_ + 1;
  firstFree_ = freeSlot_ = endCode_ + 1;
  // The tables are zeroed for each image so that damaged data cannot unpack strings left by the
  // previous one.
  std::memset(stack_, 0, sizeof(stack_));
  std::memset(suffix_, 0, sizeof(suffix_));
  std::memset(prefix_, 0, sizeof(prefix_));
}

// Gathers bytes across sub-block borders until a whole code is there. Returns -1 when the file
// ends, and the end code when the sub-blocks end without one, so DecodeLZW stops either way.
int32_t RasterImageGIF::GetNextCode(ByteStream* file) {
  while (bitCount_ < codeSize_) {
    // Once the terminator is consumed, reading on would eat into the next block.
    if (subBlocksEnded_) return endCode_;
    if (subBlockLeft_ == 0) {
      int32_t n = file->GetC();
      if (n < 0) return -1;
      if (n == 0) {
        subBlocksEnded_ = true;
        return endCode_;
      }
      subBlockLeft_ = n;
    }
    int32_t c = file->GetC();
    if (c < 0) return -1;
    --subBlockLeft_;
    // Fewer than 12 bits are waiting when a byte is added, so at most 19 are in use and the 32-bit
    // buffer cannot overflow.
    bitBuffer_ |= uint32_t(c) << bitCount_;
    bitCount_ += 8;
  }
  // The first bits read are the lowest. With 9-bit codes the bytes 0x00, 0x01 give code 256 and
  // leave 7 bits for the next code.
  int32_t code = int32_t(bitBuffer_ & ((1u << codeSize_) - 1));
  bitBuffer_ >>= codeSize_;
  bitCount_ -= codeSize_;
  return code;
}

// Takes a row of one index per byte, packs it in place to the target's depth and stores it at the
// next position. The caller's buffer is overwritten by the packing, so it must be filled anew for
// the next row.
void RasterImageGIF::OutLine(RasterImage* target, uint8_t* row, bool interlaced) {
  int32_t w = int32_t(target->GetWidth());
  uint32_t bpp = target->GetBpp();
  if (bpp == 4) {
    // Packing in place works because the byte written, x / 2, never lies ahead of the index being
    // read. An even pixel replaces the whole byte and the odd one fills its low half: indices 3
    // and 5 become 0x35.
    for (int32_t x = 0; x < w; ++x) {
      uint8_t& t = row[x >> 1];
      t = (x & 1) ? uint8_t((t & 0xF0) | (row[x] & 0x0F)) : uint8_t((row[x] & 0x0F) << 4);
    }
  } else if (bpp == 1) {
    for (int32_t x = 0; x < w; ++x) {
      uint8_t v = row[x] & 1;
      uint8_t& t = row[x >> 3];
      // The leftmost pixel goes into the highest bit.
      uint8_t mask = uint8_t(0x80 >> (x & 7));
      t = v ? uint8_t(t | mask) : uint8_t(t & ~mask);
    }
  }
  // The copy is held to the target's row size, so it cannot run into the neighbouring row.
  size_t n = std::min<size_t>(target->GetEffWidth(), bpp == 8 ? size_t(w) : (size_t(w) * bpp + 7) / 8);
  if (interlaced) {
    if (pass_ > 3 || currentRow_ >= frameHeight_) return;
    // Rows are stored bottom-up: the top row of the frame goes to frameHeight_ - 1.
    std::memcpy(target->GetBits(uint32_t(frameHeight_ - currentRow_ - 1)), row, n);
    currentRow_ += step_;
    // The passes start at rows 0, 4, 2 and 1 with steps 8, 8, 4 and 2. This is a loop because a
    // low frame has no rows in some passes: with a height of 3, pass 1 would start at row 4 and is
    // skipped, giving the order 0, 2, 1.
    while (currentRow_ >= frameHeight_ && pass_ <= 3) {
      ++pass_;
      if (pass_ > 1) step_ /= 2;
      currentRow_ = step_ / 2;
    }
  } else {
    // Data for more rows than the frame has is dropped.
    if (rowsOut_ >= frameHeight_) return;
    std::memcpy(target->GetBits(uint32_t(frameHeight_ - 1 - rowsOut_)), row, n);
    ++rowsOut_;
  }
}

// Expects the stream at the code-size byte, and the row-placement members already set for this
// image. Codes become strings of indices, which are gathered in a row buffer and handed to OutLine
// whenever the width is reached.
void RasterImageGIF::DecodeLZW(ByteStream* file, RasterImage* target, bool interlaced) {
  subBlockLeft_ = 0;
  subBlocksEnded_ = false;
  bitBuffer_ = 0;
  bitCount_ = 0;
  badCodes_ = 0;
  int32_t size = file->GetC();
  if (size < 0) return;
  if (size < 2 || size > 9) {
    SkipSubBlocks(file);
    return;
  }
  InitExp(size);
  int32_t width = target ? int32_t(target->GetWidth()) : 0;
  if (width <= 0) target = nullptr;
  std::vector<uint8_t> row(size_t(width) + 1);
  int32_t filled = 0;
  auto put = [&](uint8_t index) {
    if (!target) return;
    row[size_t(filled++)] = index;
    if (filled == width) {
      OutLine(target, row.data(), interlaced);
      filled = 0;
    }
  };
  int32_t oldCode = 0, firstChar = 0;
  bool started = false;
  for (;;) {
    int32_t code = GetNextCode(file);
    if (code < 0 || code == endCode_) break;
    if (code == clearCode_) {
      codeSize_ = baseSize_ + 1;
      // Lowering freeSlot_ is enough to empty the table: codes at or above it are no longer looked
      // up, and their old entries are overwritten as new strings come in.
      freeSlot_ = firstFree_;
      slotLimit_ = 1 << codeSize_;
      // Several clear codes in a row count as one. The code after them has no predecessor, so it
      // is written out directly and adds no table entry.
      do code = GetNextCode(file);
      while (code == clearCode_);
      if (code < 0 || code == endCode_) break;
      if (code >= freeSlot_) code = 0;
      oldCode = firstChar = code;
      started = true;
      put(uint8_t(code));
      continue;
    }
    if (!started) {
      // Data that does not begin with a clear code starts from the initial table.
      started = true;
      if (code >= freeSlot_) code = 0;
      oldCode = firstChar = code;
      put(uint8_t(code));
      continue;
    }
    int32_t c = code;
    int32_t sp = 0;
    // A code equal to freeSlot_ names the string about to be defined: the previous string plus its
    // own first index. With a size of 8, the codes 256, 65, 258 give 65 and then 65, 65. Higher
    // codes are damaged data, counted and handled in the same way.
    if (code >= freeSlot_) {
      if (code > freeSlot_) ++badCodes_;
      code = oldCode;
      stack_[sp++] = uint8_t(firstChar);
    }
    // In damaged data a prefix chain can run in a circle. The bound ends the walk with room left
    // for the final entry, so at most 4095 of the 4096 stack bytes are used.
    while (code >= firstFree_ && sp < 4094) {
      stack_[sp++] = suffix_[code];
      code = prefix_[code];
    }
    stack_[sp++] = uint8_t(code);
    // The new entry is the previous string plus the first index of this one. Once all 4096 slots
    // are taken, nothing is added until a clear code.
    if (freeSlot_ < slotLimit_) {
      suffix_[freeSlot_] = uint8_t(firstChar = code);
      prefix_[freeSlot_++] = uint16_t(oldCode);
      oldCode = c;
    }
    // Codes widen as soon as the slots of the current width are used up: when freeSlot_ reaches
    // 512, the next code is read with 10 bits. The width stays at 12 from then on.
    if (freeSlot_ >= slotLimit_ && codeSize_ < 12) {
      slotLimit_ <<= 1;
      ++codeSize_;
    }
    // The stack holds the string backwards: copy it out a row's worth at a time.
    if (!target) continue;
    // One string may finish the current row, fill several more and leave a remainder for the next,
    // so each turn copies no more than the space left in the row.
    while (sp > 0) {
      int32_t n = std::min(sp, width - filled);
      for (int32_t i = 0; i < n; ++i) row[size_t(filled + i)] = stack_[sp - 1 - i];
      sp -= n;
      filled += n;
      if (filled == width) {
        OutLine(target, row.data(), interlaced);
        filled = 0;
      }
    }
  }
  if (target && filled > 0) OutLine(target, row.data(), interlaced);
  // If GetNextCode has already consumed the terminator, skipping again would swallow blocks that
  // belong to the next image.
  if (!subBlocksEnded_) SkipSubBlocks(file);
}

// ---------------------------------------------------------------------------------------------
// Frames

int32_t RasterImageGIF::CountFrames(ByteStream* file, int32_t& screenWidth, int32_t& screenHeight,
                                    const Palette&) {
  // The position is restored before returning, because Decode walks the same blocks a second time.
  // An image counts here under the same IsDecodable test as there, which keeps frame numbers and
  // the count in step.
  int32_t start = file->Tell();
  int32_t frames = 0;
  bool resume = true;
  for (;;) {
    int32_t c = file->GetC();
    if (c < 0) break;
    // After an unknown byte, introducers are ignored until a zero byte turns up, so that a stray
    // 0x2C inside unknown data does not start an image.
    if (!resume && c != 0) continue;
    if (c == kExtension) {
      if (!DecodeExtension(file)) break;
    } else if (c == kImage) {
      Descriptor d;
      Palette local;
      if (!ReadDescriptor(file, &d, &local)) break;
      LzwData data = SkipImageData(file);
      // A screen of 0 x 0 takes the size of the first image that its data can fill.
      if (screenWidth == 0 && screenHeight == 0 && IsDecodable(d, d.width, d.height, data)) {
        screenWidth = d.width;
        screenHeight = d.height;
      }
      if (IsDecodable(d, screenWidth, screenHeight, data)) ++frames;
    } else if (c == kTrailer) {
      break;
    } else {
      resume = c == 0;
    }
  }
  file->Seek(start, 0);
  return frames;
}

RasterImageGIF::LzwData RasterImageGIF::SkipImageData(ByteStream* file) {
  LzwData data{file->GetC(), 0};
  // At the end of the file the code size is negative, which IsDecodable then refuses.
  if (data.codeSize < 0) return data;
  for (;;) {
    int32_t n = file->GetC();
    if (n <= 0) break;
    int64_t left = RasterBytesLeft(file);
    // The length a sub-block claims may exceed what the file still holds. Counting no more than
    // the remaining bytes keeps a truncated file from appearing to have data for a large picture.
    data.bytes += uint64_t(left < 0 ? n : std::min<int64_t>(n, left));
    if (!file->Seek(n, 1)) break;
  }
  return data;
}

bool RasterImageGIF::IsDecodable(const Descriptor& d, int32_t screenWidth, int32_t screenHeight,
                                 const LzwData& data) {
  // Inside the screen, and not more pixels than its data can unpack to: anything else is
  // stepped over, so that a damaged descriptor never costs a picture's memory.
  if (d.width == 0 || d.height == 0 || d.left + d.width > screenWidth || d.top + d.height > screenHeight)
    return false;
  if (data.codeSize < 2 || data.codeSize > 9) return false;
  // The product is taken in 64 bits: 65535 x 65535 does not fit in 32.
  return uint64_t(d.width) * uint64_t(d.height) <= RasterLzwMaxOutput(data.bytes, uint32_t(data.codeSize) + 1);
}

// Draws a decoded frame over the canvas, leaving the canvas visible at transparent pixels.
void RasterImageGIF::GifMix(RasterImage& background, const RasterImage& frame, const Descriptor& d) {
  int32_t bh = int32_t(background.GetHeight()), bw = int32_t(background.GetWidth());
  // Canvas rows count from the bottom. With a canvas height of 100, a top of 10 and a frame height
  // of 20, the frame covers rows 70 to 89 and its own row 0 lands on row 70.
  int32_t first = std::max(0, bh - d.top - d.height);
  int32_t transparent = frame.GetTransIndex();
  const bool alpha = background.AlphaIsValid();
  for (int32_t y = first; y < bh - d.top; ++y)
    for (int32_t x = d.left; x < std::min(bw, d.left + d.width); ++x) {
      uint8_t index = frame.GetPixelIndex(x - d.left, y - first);
      if (index == transparent) continue;
      // Indices can be copied as they are up to 8 bits because Decode widens the canvas to 24 bits
      // beforehand when the palettes differ.
      if (background.GetBpp() > 8)
        background.SetPixelColor(x, y, frame.GetPaletteColor(index));
      else
        background.SetPixelIndex(x, y, index);
      // A pixel drawn where ClearArea had made the canvas transparent has to become opaque again.
      if (alpha) background.AlphaSet(x, y, 255);
    }
}

bool RasterImageGIF::ClearArea(RasterImage& canvas, const Descriptor& d, int32_t transparent) {
  const int32_t bh = int32_t(canvas.GetHeight()), bw = int32_t(canvas.GetWidth());
  // Without a transparent colour the cleared area shows through all the same: the canvas takes
  // an alpha plane for it.
  if (transparent < 0 && !canvas.AlphaCreate()) return false;
  const uint8_t index = uint8_t(std::max(transparent, 0));
  const RGBQUAD colour = canvas.GetBpp() > 8 ? canvas.GetTransColor() : RGBQUAD{};
  for (int32_t y = std::max(0, bh - d.top - d.height); y < bh - d.top; ++y)
    for (int32_t x = std::max(0, d.left); x < std::min(bw, d.left + d.width); ++x) {
      if (transparent < 0)
        canvas.AlphaSet(x, y, 0);
      else if (canvas.GetBpp() > 8)
        canvas.SetPixelColor(x, y, colour);
      else
        canvas.SetPixelIndex(x, y, index);
    }
  return true;
}

// Works in two passes: CountFrames finds the number of usable images, then the walk below composes
// them in turn up to the frame asked for. Each frame starts from the canvas its predecessor's
// disposal leaves, is decoded into an image of its own and is mixed in. The result becomes this
// object's picture.
bool RasterImageGIF::Decode(ByteStream* file) {
  if (!file) return false;
  uint8_t header[13];
  if (!ReadBytes(file, header, 13) || std::memcmp(header, "GIF8", 4) != 0) {
    SetLastError("GIF: not a GIF file");
    return false;
  }
  int32_t screenWidth = ReadLE16(header + 6), screenHeight = ReadLE16(header + 8);
  uint8_t screenFlags = header[10];
  // An escape of -1 asks for the dimensions alone, so no pixels are decoded.
  if (info_.escape == -1) {
    // A screen of 0 x 0 takes an image's size, found the way the full decode finds it.
    if (screenWidth == 0 && screenHeight == 0 && (!(screenFlags & 0x80) || file->Seek(TableSize(screenFlags) * 3, 1))) {
      Palette none;
      none.count = 0;
      CountFrames(file, screenWidth, screenHeight, none);
    }
    header_.biWidth = screenWidth;
    header_.biHeight = screenHeight;
    info_.type = RASTER_FORMAT_GIF;
    return true;
  }
  // Two votes turn the file into a true-colour mosaic: one for a missing global table, one for a
  // first image that differs from the screen in both width and height. With a single frame the
  // first vote is withdrawn, so such a file is never treated as a mosaic.
  int32_t trueColourVotes = 0;
  Palette global;
  global.count = 0;
  if (screenFlags & 0x80) {
    global.count = TableSize(screenFlags);
    if (!ReadBytes(file, global.rgb, size_t(global.count) * 3)) return false;
  } else {
    ++trueColourVotes;
  }
  info_.frameCount = CountFrames(file, screenWidth, screenHeight, global);
  if (info_.frame < 0 || info_.frame >= info_.frameCount) {
    SetLastError(info_.frameCount ? "GIF: frame not present in file" : "GIF: no image");
    return false;
  }
  if (info_.frameCount == 1) trueColourVotes = 0;
  // The extensions met while counting are read again with their frames.
  info_.backgroundIndex = -1;
  gceFlags_ = gceTransparent_ = 0;
  gceDelay_ = 0;

  // The canvas as it was before the last frame that asked to be restored to it.
  std::unique_ptr<RasterImage> previous;
  Descriptor previousArea;
  std::unique_ptr<RasterImage> trueColour;
  int32_t firstTransparent = -1;
  int32_t frameNumber = 0;
  // Disposal takes effect when the following frame is composed, so the method and area of a frame
  // are carried over to the next turn.
  uint8_t previousDisposal = 0;
  bool decodedAny = false;
  bool resume = true;
  bool keepFrames = info_.retrieveAllFrames;
  int32_t frameCount = info_.frameCount;
  if (keepFrames) DestroyFrames();
  info_.frameCount = frameCount;
  int32_t target = info_.frame;
  uint64_t keptBytes = 0;
  for (;;) {
    int32_t c = file->GetC();
    if (c < 0) break;
    if (info_.escape > 0) return false;
    if (!resume && c != 0) continue;
    if (c == kExtension) {
      if (!DecodeExtension(file)) break;
      continue;
    }
    if (c == kTrailer) break;
    if (c != kImage) {
      resume = c == 0;
      continue;
    }
    Descriptor d;
    Palette local;
    if (!ReadDescriptor(file, &d, &local)) break;
    // SkipImageData has to run over the data to measure it. A refused image is thereby already
    // stepped over; an accepted one is rewound for DecodeLZW.
    int32_t dataStart = file->Tell();
    if (!IsDecodable(d, screenWidth, screenHeight, SkipImageData(file))) continue;
    file->Seek(dataStart, 0);
    if (!decodedAny && d.width != screenWidth && d.height != screenHeight) ++trueColourVotes;
    const Palette& table = local.count ? local : global;
    uint32_t bits = BitsFor(table.count ? table.count : 256);
    // Frames of an animation are composed at 8 bits, so that a later frame's larger table fits.
    uint32_t canvasBits = frameCount > 1 ? 8 : bits;

    RasterImage background;
    background.CopyInfo(*this);
    if (!decodedAny) {
      if (!background.Create(uint32_t(screenWidth), uint32_t(screenHeight), canvasBits, RASTER_FORMAT_GIF)) {
        SetLastError(background.GetLastError());
        return false;
      }
      firstTransparent = info_.backgroundIndex;
      background.Clear(gceTransparent_);
    } else if (previousDisposal == 3 && !previous) {
      // Restoring what was there before a first frame is restoring the background.
      background.Copy(*this, false, false, false);
      background.Clear(uint8_t(std::max(firstTransparent, 0)));
    } else if (previousDisposal == 3) {
      background.Copy(*previous, true, false, true);
    } else {
      background.Copy(*this);
      // Restoring to the background clears only the area of the frame that asked for it.
      if ((previousDisposal == 2 || previousDisposal == 3) && !ClearArea(background, previousArea, firstTransparent)) {
        SetLastError("GIF: not enough memory");
        return false;
      }
    }
    // The snapshot is taken after the previous frame's disposal and before this frame is drawn. A
    // first frame has nothing beneath it, so an empty pointer marks that case.
    if (((gceFlags_ >> 2) & 7) == 3) {
      if (decodedAny) {
        previous = std::make_unique<RasterImage>(background);
      } else {
        previous.reset();
      }
    }
    previousArea = d;

    RasterImage frame;
    frame.CopyInfo(*this);
    if (!frame.Create(uint32_t(d.width), uint32_t(d.height), bits, RASTER_FORMAT_GIF)) {
      SetLastError(frame.GetLastError());
      return false;
    }
    if (table.count) {
      if (info_.backgroundIndex >= 0) {
        uint8_t extended[256 * 3];
        // The fill must come before the copy: entries beyond the file's table stay white.
        std::memset(extended, 255, sizeof(extended));
        std::memcpy(extended, table.rgb, size_t(table.count) * 3);
        frame.SetPalette(extended, 256);
      } else {
        frame.SetPalette(table.rgb, uint32_t(table.count));
      }
    }
    bool interlaced = (d.flags & 0x40) != 0;
    // OutLine advances these members row by row, so they start over for each image.
    currentRow_ = 0;
    step_ = 8;
    pass_ = 0;
    rowsOut_ = 0;
    frameHeight_ = d.height;
    DecodeLZW(file, &frame, interlaced);
    if (info_.escape) return false;

    if (trueColourVotes < 2) {
      // A frame with colours of its own cannot share the picture's palette: the picture then
      // continues in true colour.
      if (decodedAny && background.GetBpp() <= 8 && frame.GetPalette()) {
        // The comparison has to precede GifMix, while the canvas still has the palette its indices
        // refer to. One differing colour among the entries both have is enough.
        uint32_t n = std::min(frame.GetNumColors(), background.GetNumColors());
        for (uint32_t i = 0; i < n; ++i) {
          RGBQUAD a = frame.GetPaletteColor(uint8_t(i)), b = background.GetPaletteColor(uint8_t(i));
          if (a.rgbRed != b.rgbRed || a.rgbGreen != b.rgbGreen || a.rgbBlue != b.rgbBlue) {
            background.IncreaseBpp(24);
            break;
          }
        }
      }
      GifMix(background, frame, d);
      background.SetTransIndex(firstTransparent);
      if (frame.GetPalette() && background.GetBpp() <= 8)
        background.SetPalette(frame.GetPalette(), std::min(frame.GetNumColors(), 256u));
      // These values are saved before Transfer and written back after it, so the caller's frame
      // choice and the count do not depend on what the canvas carried.
      int32_t keepFrame = info_.frame, keepCount = info_.frameCount;
      bool keepAll = info_.retrieveAllFrames;
      uint8_t disposal = uint8_t((gceFlags_ >> 2) & 7);
      uint32_t delay = gceDelay_;
      Transfer(background, false);
      info_.frame = keepFrame;
      info_.frameCount = keepCount;
      info_.retrieveAllFrames = keepAll;
      info_.disposalMethod = disposal;
      info_.frameDelay = delay;
      info_.backgroundIndex = firstTransparent;
      SetOffset(0, 0);
    } else {
      // A mosaic is complete only with its last tile, so the frame asked for gives way to the last
      // one.
      target = frameCount - 1;
      if (!trueColour) {
        trueColour = std::make_unique<RasterImage>();
        trueColour->CopyInfo(*this);
        if (!trueColour->Create(uint32_t(screenWidth), uint32_t(screenHeight), 24, RASTER_FORMAT_GIF)) {
          SetLastError(trueColour->GetLastError());
          return false;
        }
      }
      for (int32_t y = 0; y < d.height; ++y)
        for (int32_t x = 0; x < d.width; ++x)
          trueColour->SetPixelColor(x + d.left, screenHeight - 1 - d.top - y,
                                    frame.GetPixelColor(x, d.height - 1 - y, false));
      // The first tile becomes this object's picture for now; the finished mosaic replaces it
      // after the loop.
      if (!decodedAny) Transfer(frame, false);
    }
    decodedAny = true;
    previousDisposal = uint8_t((gceFlags_ >> 2) & 7);

    // Kept frames are whole pictures: a file of many frames keeps only as many as memory allows.
    keptBytes += uint64_t(GetSize());
    if (keepFrames && !trueColour && IsValid() && keptBytes <= RASTER_MAX_MEMORY) {
      RasterImage* copy = new RasterImage(*this);
      copy->SetRetrieveAllFrames(false);
      // A copy the list did not accept still belongs to this method.
      if (!FrameAppend(copy)) delete copy;
    }
    // Leaving before the reset below keeps the control flags of the last frame drawn, which the
    // mosaic's transparency is decided by after the loop.
    if (frameNumber == target) break;
    ++frameNumber;
    // The next frame's control block starts afresh.
    gceFlags_ = 0;
    gceTransparent_ = 0;
    gceDelay_ = 0;
  }
  if (trueColour) {
    if (gceFlags_ & 1) {
      RGBQUAD bg = GetPaletteColor(uint8_t(std::max(info_.backgroundIndex, 0)));
      trueColour->SetTransColor(bg);
      trueColour->SetTransIndex(0);
    }
    int32_t keepCount = info_.frameCount;
    Transfer(*trueColour, true);
    info_.frameCount = keepCount;
  }
  info_.frameCount = frameCount;
  if (!decodedAny || !IsValid()) {
    SetLastError("GIF: no image");
    return false;
  }
  return true;
}
