// GIF run-length coder. It never builds a string table of its own: it only sends codes the
// decoder is known to hold — single pixels, and after a clear the runs of 2, 3, 4 ... pixels that
// a decoder creates when it is sent the code it is about to define. Any LZW decoder reads the
// result; flat pictures shrink well, noisy ones cost one code per pixel.
#include "RasterImageGIF.h"

namespace {

constexpr int64_t kLastCodes = 4093;  // codes an image may use before a clear, less clear and end

}  // namespace

void RasterImageGIF::CompressRLE(int32_t initBits) {
  RleState& s = rle_;
  s.codeClear = 1 << (initBits - 1);
  s.codeEnd = s.codeClear + 1;
  s.baseCode = s.codeClear + 2;
  s.bitsInit = initBits;
  s.bumpInit = s.codeClear - 1;
  s.clearPointInit = initBits <= 3 ? 9 : s.codeClear - 2;
  s.maxCodes = kLastCodes - s.codeClear;
  s.count = 0;
  s.pixel = -1;
  s.tablePixel = -1;
  StartCodes(255);
  RleClear();
  PackCode(s.codeClear, s.bits);
  int32_t c;
  while ((c = GifNextPixel()) != -1) {
    if (s.count > 0 && c != s.pixel) {
      RleFlush(s.count);
      s.count = 0;
    }
    s.pixel = c;
    ++s.count;
  }
  if (s.count > 0) RleFlush(s.count);
  PackCode(s.codeEnd, s.bits);
  FinishCodes();
}

void RasterImageGIF::RleClear() {
  RleState& s = rle_;
  s.bits = s.bitsInit;
  s.bump = s.bumpInit;
  s.clearPoint = s.clearPointInit;
  s.outCount = 0;
  s.tableMax = 0;
  s.justCleared = true;
}

void RasterImageGIF::RleFlush(int64_t count) {
  RleState& s = rle_;
  if (count == 1) {
    RleOutputPlain(s.pixel);
  } else if (s.justCleared) {
    RleFlushFromClear(count);
  } else if (s.tableMax >= 2 && s.tablePixel == s.pixel) {
    RleFlushWithTable(count);
  } else {
    RleFlushClearOrRep(count);
  }
}

// Every counted code makes the decoder add one table entry; its code width follows.
void RasterImageGIF::RleOutputPlain(int32_t code) {
  RleState& s = rle_;
  s.justCleared = false;
  PackCode(code, s.bits);
  ++s.outCount;
  if (s.outCount >= s.bump) {
    ++s.bits;
    s.bump += int64_t(1) << (s.bits - 1);
  }
  if (s.outCount >= s.clearPoint) {
    PackCode(s.codeClear, s.bits);
    RleClear();
  }
}

// Right after a clear: the pixel, then the codes for runs of 2, 3, ... as the decoder defines them.
void RasterImageGIF::RleFlushFromClear(int64_t count) {
  RleState& s = rle_;
  s.clearPoint = s.maxCodes;
  s.tablePixel = s.pixel;
  int64_t left = count;
  int64_t k = 1;
  while (left > 0) {
    if (k == 1) {
      s.tableMax = 1;
      RleOutputPlain(s.pixel);
      --left;
    } else if (left >= k) {
      s.tableMax = k;
      RleOutputPlain(int32_t(s.baseCode + k - 2));
      left -= k;
    } else if (left == 1) {
      ++s.tableMax;
      RleOutputPlain(s.pixel);
      left = 0;
    } else {
      ++s.tableMax;
      RleOutputPlain(int32_t(s.baseCode + left - 2));
      left = 0;
    }
    k = s.outCount == 0 ? 1 : k + 1;
  }
  RleResetOutClear();
}

void RasterImageGIF::RleResetOutClear() {
  RleState& s = rle_;
  s.clearPoint = s.clearPointInit;
  if (s.outCount >= s.clearPoint) {
    PackCode(s.codeClear, s.bits);
    RleClear();
  }
}

// The decoder holds runs of this pixel up to tableMax: repeat the longest, then the rest — unless
// starting over from a clear costs fewer codes.
void RasterImageGIF::RleFlushWithTable(int64_t count) {
  RleState& s = rle_;
  int64_t repeats = count / s.tableMax;
  int64_t leftover = count % s.tableMax;
  int64_t leftoverCodes = leftover > 0 ? 1 : 0;
  if (s.outCount + repeats + leftoverCodes > s.maxCodes) {
    repeats = s.maxCodes - s.outCount;
    leftover = count - repeats * s.tableMax;
    leftoverCodes = 1 + RleComputeTriangleCount(leftover, s.maxCodes);
  }
  if (1 + RleComputeTriangleCount(count, s.maxCodes) < repeats + leftoverCodes) {
    PackCode(s.codeClear, s.bits);
    RleClear();
    RleFlushFromClear(count);
    return;
  }
  s.clearPoint = s.maxCodes;
  for (int64_t i = 0; i < repeats; ++i) RleOutputPlain(int32_t(s.baseCode + s.tableMax - 2));
  if (leftover > 0) {
    if (s.justCleared)
      RleFlushFromClear(leftover);
    else if (leftover == 1)
      RleOutputPlain(s.pixel);
    else
      RleOutputPlain(int32_t(s.baseCode + leftover - 2));
  }
  RleResetOutClear();
}

void RasterImageGIF::RleFlushClearOrRep(int64_t count) {
  RleState& s = rle_;
  if (1 + RleComputeTriangleCount(count, s.maxCodes) < count) {
    PackCode(s.codeClear, s.bits);
    RleClear();
    RleFlushFromClear(count);
    return;
  }
  for (; count > 0; --count) RleOutputPlain(s.pixel);
}

// Codes needed to send a run of `count` from a clear: runs of 1, 2, ... k cover k(k+1)/2 pixels,
// and a clear is due every maxCodes codes.
int64_t RasterImageGIF::RleComputeTriangleCount(int64_t count, int64_t maxCodes) {
  int64_t perClear = maxCodes * (maxCodes + 1) / 2;
  int64_t cost = (count / perClear) * maxCodes;
  int64_t rest = count % perClear;
  if (rest > 0) {
    int64_t k = RleIsqrt(rest);
    while (k > 0 && k * (k + 1) >= 2 * rest) --k;
    while (k * (k + 1) < 2 * rest) ++k;
    cost += k;
  }
  return cost;
}

int64_t RasterImageGIF::RleIsqrt(int64_t x) {
  if (x < 2) return x;
  int64_t r = 1;
  for (int64_t v = x; v != 0; v >>= 2) r <<= 1;
  for (;;) {
    int64_t v = (x / r + r) / 2;
    if (v == r || v == r + 1) return r;
    r = v;
  }
}
