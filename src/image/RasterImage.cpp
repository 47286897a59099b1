/*
 * Holds the memory and state of one picture: the DIB block, the info block, the selection and
 * alpha planes, and the layer and frame arrays, with the code that creates, copies, moves, views
 * and serialises them. Startup gives the pointers a known state, Create drops the old picture and
 * builds a new block, and GetBits finds rows inside that block through the header stored in it.
 * The header lives twice, in header_ and in the first bytes of the DIB, so a change to one has to
 * reach the other. A ghost shares another image's buffers, and Destroy, DestroyFrames and
 * FrameAppend refuse to run on it. Operations that build their result apart call PrepareTemporary,
 * fill the temporary image and hand its buffers over with TransferResult.
 */
#include "RasterImage.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Stores the number 1 in two bytes and looks at the one with the lowest address: it holds 1 on a
// little-endian host and 0 on a big-endian one.
bool HostIsLittleEndian() {
  const uint16_t probe = 1;
  uint8_t first;
  std::memcpy(&first, &probe, 1);
  return first == 1;
}

// A resolution read from a file can be anything; the field keeps the nearest value it can hold.
int32_t PelsPerMeterFromDpi(int32_t dpi) {
  // Rounds to the nearest integer: 96 dpi gives 3779.53, plus 0.5 and floored 3780. The clamp has
  // to work on the double, because casting a double outside the int32_t range is undefined
  // behaviour.
  return int32_t(std::clamp(std::floor(dpi * 39.37007874015748 + 0.5), double(INT32_MIN), double(INT32_MAX)));
}

// Undoes the conversion above for ordinary values: 3780 * 0.0254 = 96.012, which rounds back to
// 96.
int32_t DpiFromPelsPerMeter(int32_t ppm) { return int32_t(std::floor(ppm * 0.0254 + 0.5)); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction and destruction

RasterImage::RasterImage() { Startup(0); }

RasterImage::RasterImage(uint32_t type) { Startup(type); }

// A constructor can't return Create's result, so a refused size or a failed allocation shows up as
// IsValid() being false, with the reason in the last-error text.
RasterImage::RasterImage(uint32_t width, uint32_t height, uint32_t bpp, uint32_t type) {
  Startup(type);
  Create(width, height, bpp, type);
}

// Takes over the block as it is, without copying pixels. A null pointer leaves an empty image of
// type BMP.
RasterImage::RasterImage(uint8_t* dib) {
  Startup(RASTER_FORMAT_BMP);
  if (!dib) return;
  dib_ = dib;
  info_.type = RASTER_FORMAT_BMP;
  BITMAPINFOHEADER h = ReadBitmapInfoHeader(dib);
  // Row length in bytes, padded to a multiple of 4: 5 pixels of 24 bits are 120 bits, (120 + 31) /
  // 32 = 4 words, so 16 bytes. The 64-bit product keeps a large width from wrapping.
  info_.effWidth = uint32_t(((uint64_t(h.biBitCount) * uint32_t(h.biWidth) + 31) / 32) * 4);
  // Each setter writes both densities from header_ into the block, and header_ still has the
  // default Y value during the first call. The Y density survives because h was read beforehand. A
  // density of 0 in the block turns into the default dpi.
  SetXDPI(DpiFromPelsPerMeter(h.biXPelsPerMeter));
  SetYDPI(DpiFromPelsPerMeter(h.biYPelsPerMeter));
  // Read again after the setters, so that header_ matches the densities they have just written.
  // GetBits below also needs biClrUsed from it.
  header_ = ReadBitmapInfoHeader(dib);
  info_.pixels = GetBits(0);
}

// Startup has to come first: Copy begins with Destroy, which would otherwise free uninitialised
// pointers.
RasterImage::RasterImage(const RasterImage& source, bool copyPixels, bool copySelection,
                         bool copyAlpha) {
  Startup(source.GetType());
  Copy(source, copyPixels, copySelection, copyAlpha);
}

RasterImage::RasterImage(const char* filename, uint32_t type) {
  Startup(type);
  Load(filename, type);
}

RasterImage::RasterImage(FILE* stream, uint32_t type) {
  Startup(type);
  Decode(stream, type);
}

RasterImage::RasterImage(ByteStream* file, uint32_t type) {
  Startup(type);
  Decode(file, type);
}

RasterImage::RasterImage(const uint8_t* buffer, uint32_t size, uint32_t type) {
  Startup(type);
  Decode(buffer, size, type);
}

// On a ghost both calls return without freeing anything, so the shared buffers stay with the image
// that owns them.
RasterImage::~RasterImage() {
  DestroyFrames();
  Destroy();
}

// The self test matters because Copy destroys this image's pixels before it reads the source.
RasterImage& RasterImage::operator=(const RasterImage& source) {
  if (this != &source) Copy(source, true, true, true);
  return *this;
}

// Overwrites the pointers without freeing them, so it is meant for an object that owns nothing
// yet. The DPI setters come after the memsets, which would wipe their values, and with dib_ null
// they touch just info_ and header_.
void RasterImage::Startup(uint32_t type) {
  dib_ = nullptr;
  selection_ = nullptr;
  alpha_ = nullptr;
  layers_ = nullptr;
  frames_ = nullptr;
  frameSlots_ = 0;
  std::memset(&header_, 0, sizeof(header_));
  std::memset(&info_, 0, sizeof(info_));
  info_.alphaMax = 255;
  // The zero left by memset would mean that palette index 0 is transparent; -1 means no
  // transparent index.
  info_.backgroundIndex = -1;
  info_.type = type;
  info_.quality = 90.0f;
  info_.enabled = true;
  SetXDPI(RASTER_DEFAULT_DPI);
  SetYDPI(RASTER_DEFAULT_DPI);
  info_.littleEndianHost = HostIsLittleEndian();
}

// Frees the pixels, layers and masks but leaves the frames, the other attributes and header_
// alone. GetWidth, GetHeight and GetSize therefore keep reporting the old picture afterwards;
// IsValid tells whether pixels exist.
bool RasterImage::Destroy() {
  if (Ghosted()) return false;
  if (layers_) {
    for (int32_t i = 0; i < info_.layerCount; ++i) delete layers_[i];
    delete[] layers_;
    layers_ = nullptr;
  }
  info_.layerCount = 0;
  // The planes and the DIB come from malloc or calloc and need free, while the layer array and its
  // images come from new.
  std::free(selection_);
  selection_ = nullptr;
  std::free(alpha_);
  alpha_ = nullptr;
  std::free(dib_);
  dib_ = nullptr;
  info_.pixels = nullptr;
  return true;
}

// Walks frameSlots_, the real length of the array, and not info_.frameCount, which can differ from
// it.
bool RasterImage::DestroyFrames() {
  if (Ghosted()) return false;
  if (frames_) {
    for (int32_t i = 0; i < frameSlots_; ++i) delete frames_[i];
    delete[] frames_;
    frames_ = nullptr;
  }
  frameSlots_ = 0;
  info_.frameCount = 0;
  return true;
}

// Grows the array by one slot per call. When it returns false the old array is unchanged and the
// frame still belongs to the caller. info_.frameCount is not raised here, and GetFrameImage limits
// itself to the smaller of the two counts.
bool RasterImage::FrameAppend(RasterImage* frame) {
  if (Ghosted() || !frame) return false;
  RasterImage** grown = new (std::nothrow) RasterImage*[size_t(frameSlots_) + 1];
  if (!grown) return false;
  for (int32_t i = 0; i < frameSlots_; ++i) grown[i] = frames_[i];
  grown[frameSlots_] = frame;
  delete[] frames_;
  frames_ = grown;
  ++frameSlots_;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Creation and bits

uint8_t* RasterImage::Create(uint32_t width, uint32_t height, uint32_t bpp, uint32_t type) {
  // The old picture is released before the arguments are checked, so a refused size also leaves
  // the image without pixels. A ghost is turned away before anything changes.
  if (!Destroy()) return nullptr;
  if (width == 0 || height == 0) {
    SetLastError("RasterImage::Create : width and height must be greater than zero");
    return nullptr;
  }
  // Rounds the depth up to one that can be stored: 2 becomes 4, 5 becomes 8, and 16 or 32 become
  // 24.
  bpp = bpp <= 1 ? 1 : bpp <= 4 ? 4 : bpp <= 8 ? 8 : 24;
  // The size counted is the block really allocated (rows padded to 4 bytes), in 64 bits.
  uint64_t effWidth = ((uint64_t(width) * bpp + 31) >> 5) << 2;
  // Width and height must fit the signed header fields. Testing effWidth by itself first keeps the
  // product below 2^60, so it can't wrap in 64 bits. The limit is compared with the pixel rows;
  // header and palette come on top.
  if (width > INT32_MAX || height > INT32_MAX || effWidth > RASTER_MAX_MEMORY ||
      effWidth * height > RASTER_MAX_MEMORY) {
    SetLastError("RASTER_MAX_MEMORY exceeded");
    return nullptr;
  }
  // The palette gets its full length for the depth. Zero entries mark a true-colour image, which
  // is what IsIndexed tests.
  header_.biClrUsed = bpp == 1 ? 2 : bpp == 4 ? 16 : bpp == 8 ? 256 : 0;
  header_.biCompression = 0;
  info_.type = type;
  info_.effWidth = uint32_t(effWidth);
  // The cached nearest colour belongs to the previous palette.
  info_.cacheValid = false;
  // GetSize adds up biSize, biSizeImage and biClrUsed, so they must be set before the allocation
  // below. The two pels-per-meter fields are not assigned here and keep the resolution set
  // earlier.
  header_.biSize = kBitmapInfoHeaderSize;
  header_.biWidth = int32_t(width);
  header_.biHeight = int32_t(height);
  header_.biPlanes = 1;
  header_.biBitCount = uint16_t(bpp);
  header_.biSizeImage = uint32_t(effWidth * height);
  header_.biClrImportant = 0;
  // Zero-filled, so that a decoder that stops early never hands out old heap contents.
  dib_ = static_cast<uint8_t*>(std::calloc(1, GetSize()));
  if (!dib_) {
    SetLastError("RasterImage::Create can't allocate memory");
    return nullptr;
  }
  // Must precede GetBits, which reads the header size from the block itself; in a block still full
  // of zeros the pixels would seem to start 40 bytes too early.
  WriteBitmapInfoHeader(dib_, header_);
  info_.pixels = GetBits(0);
  return dib_;
}

// Pixels follow the header and the palette: with biSize 40 and 256 colours the first row starts at
// 40 + 1024 = 1064. Rows count from the bottom of the picture, and a row at or above the height
// gives null.
uint8_t* RasterImage::GetBits(uint32_t row) const {
  if (!dib_) return nullptr;
  uint8_t* first = dib_ + ReadLE32(dib_) + size_t(header_.biClrUsed) * 4;
  if (row == 0) return first;
  if (row < uint32_t(header_.biHeight)) return first + size_t(row) * info_.effWidth;
  return nullptr;
}

// Computed from header_ alone, so the result is not zero after Destroy; DumpSize checks dib_
// before using it.
uint32_t RasterImage::GetSize() const {
  return header_.biSize + header_.biSizeImage + header_.biClrUsed * 4;
}

bool RasterImage::IsInside(int32_t x, int32_t y) const {
  return y >= 0 && y < header_.biHeight && x >= 0 && x < header_.biWidth;
}

// Fills the rows with one byte value, padding included, and leaves palette, alpha and selection as
// they are.
void RasterImage::Clear(uint8_t value) {
  if (!dib_) return;
  // One byte covers eight pixels here, so a non-zero value has to set all eight bits.
  if (header_.biBitCount == 1 && value) value = 255;
  // Repeats the low four bits for both pixels of a byte: 3 * 17 = 51, which is 0x33.
  if (header_.biBitCount == 4) value = uint8_t((value & 15) * 17);
  std::memset(info_.pixels, value, header_.biSizeImage);
}

// bytesPerLine is the distance between source rows, so padded input works. The const_cast merely
// fits the parameter type of CreateFromMatrix, which reads the rows without writing to them.
bool RasterImage::CreateFromArray(const uint8_t* pixels, uint32_t width, uint32_t height,
                                  uint32_t bitsPerPixel, uint32_t bytesPerLine, bool flip) {
  if (!pixels) return false;
  std::vector<uint8_t*> rows(height);
  for (uint32_t y = 0; y < height; ++y)
    rows[y] = const_cast<uint8_t*>(pixels) + size_t(y) * bytesPerLine;
  return CreateFromMatrix(rows.data(), width, height, bitsPerPixel, bytesPerLine, flip);
}

bool RasterImage::CreateFromMatrix(uint8_t** rows, uint32_t width, uint32_t height,
                                   uint32_t bitsPerPixel, uint32_t bytesPerLine, bool flip) {
  if (!rows) return false;
  // Create would silently round another depth up, and the source rows would then no longer match
  // the stored layout.
  if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 24 &&
      bitsPerPixel != 32)
    return false;
  // For 32 bits Create makes a 24-bit image; the fourth byte of each pixel goes to the alpha
  // plane.
  if (!Create(width, height, bitsPerPixel, 0)) return false;
  if (bitsPerPixel < 24) SetGrayPalette();
  if (bitsPerPixel == 32 && !AlphaCreate()) return false;
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* src = rows[y];
    // A null row pointer is allowed and leaves that row zero, as Create filled it.
    if (!src) continue;
    // Stored row 0 is the bottom one, so top-down input needs flip: with height 3, source row 0
    // goes to row 2.
    uint32_t row = flip ? height - 1 - y : y;
    uint8_t* dst = RowPointer(int32_t(row));
    if (bitsPerPixel == 32) {
      for (uint32_t x = 0; x < width; ++x) {
        dst[3 * x] = src[4 * x];
        dst[3 * x + 1] = src[4 * x + 1];
        dst[3 * x + 2] = src[4 * x + 2];
        alpha_[size_t(row) * width + x] = src[4 * x + 3];
      }
    } else {
      // The shorter of the two row lengths limits the copy, so neither the source row nor the
      // stored row is overrun; stored bytes beyond a short source row stay zero.
      std::memcpy(dst, src, std::min(info_.effWidth, bytesPerLine));
    }
  }
  return true;
}

void RasterImage::FreeMemory(void* p) { std::free(p); }

// ---------------------------------------------------------------------------------------------
// Copy and move

bool RasterImage::Copy(const RasterImage& source, bool copyPixels, bool copySelection,
                       bool copyAlpha) {
  // Copying a view gives another view: the buffers are shared and the three copy flags have no
  // effect.
  if (source.Ghosted()) {
    Ghost(&source);
    return true;
  }
  if (!Destroy()) return false;
  // The parent records where this image sits as a layer, so it is kept while the rest of the info
  // block is replaced.
  RasterImage* parent = info_.parent;
  info_ = source.info_;
  header_ = source.header_;
  // Layers stay with the source; pointers in the copied block must not dangle.
  info_.layerCount = 0;
  info_.parent = parent;
  info_.ghost = nullptr;
  info_.pixels = nullptr;
  // An image without pixels still passes on its attributes, and that counts as success.
  if (!source.dib_) return true;
  if (!Create(uint32_t(source.header_.biWidth), uint32_t(source.header_.biHeight),
              source.header_.biBitCount, source.info_.type))
    return false;
  // A raw block copy needs the same layout on both sides. Otherwise the palette alone is taken
  // over and the pixels stay zero from Create.
  if (copyPixels && source.GetSize() == GetSize()) {
    std::memcpy(dib_, source.dib_, GetSize());
    // Create has just reset this field to 0, while the copied block carries the source's value.
    header_.biClrImportant = source.header_.biClrImportant;
  } else {
    CopyPaletteFrom(source);
  }
  info_.pixels = GetBits(0);
  // Selection and alpha are extras: if malloc fails, the pointer stays null and Copy still returns
  // true.
  if (copySelection && source.selection_) {
    size_t n = size_t(GetWidth()) * GetHeight();
    selection_ = static_cast<uint8_t*>(std::malloc(n));
    if (selection_) std::memcpy(selection_, source.selection_, n);
  }
  if (copyAlpha && source.alpha_) {
    size_t n = size_t(GetWidth()) * GetHeight();
    alpha_ = static_cast<uint8_t*>(std::malloc(n));
    if (alpha_) std::memcpy(alpha_, source.alpha_, n);
  }
  return true;
}

// The cap of 256 matters for an adopted DIB, whose header may name more colours than a one-byte
// index can reach.
void RasterImage::CopyPaletteFrom(const RasterImage& source) {
  if (source.GetPalette()) SetPalette(source.GetPalette(), std::min(source.GetNumColors(), 256u));
}

// Does nothing when this image has pixels, because the info block also describes their layout. The
// row length copied here is the source's and is replaced when Create runs.
void RasterImage::CopyInfo(const RasterImage& source) {
  if (dib_) return;
  RasterImage* parent = info_.parent;
  RasterImage* ghost = info_.ghost;
  int32_t layers = info_.layerCount;
  info_ = source.info_;
  // Pointer fields and the layer count describe this object's own data, not the source's.
  info_.parent = parent;
  info_.ghost = ghost;
  info_.pixels = nullptr;
  info_.layerCount = layers_ ? layers : 0;
}

// Moves the buffers by swapping ownership, without copying pixels. It refuses itself as source,
// which Destroy would empty, and a ghost, which doesn't own what it points to.
bool RasterImage::Transfer(RasterImage& from, bool transferFrames) {
  if (&from == this || from.Ghosted()) return false;
  if (!Destroy()) return false;
  // Without transferFrames this image keeps its own frame array, although info_ below, frame count
  // included, comes from the source.
  if (transferFrames) DestroyFrames();
  RasterImage* parent = info_.parent;
  header_ = from.header_;
  info_ = from.info_;
  info_.parent = parent;
  dib_ = from.dib_;
  selection_ = from.selection_;
  alpha_ = from.alpha_;
  layers_ = from.layers_;
  // The moved layers still point to their old holder.
  for (int32_t i = 0; layers_ && i < info_.layerCount; ++i)
    if (layers_[i]) layers_[i]->info_.parent = this;
  // Leaves the source owning no pixels, planes or layers, so its destructor can't free what was
  // moved. Its fields are zero and not Startup's defaults: quality is 0 and the transparent index
  // is 0, not -1.
  std::memset(&from.header_, 0, sizeof(from.header_));
  std::memset(&from.info_, 0, sizeof(from.info_));
  from.dib_ = nullptr;
  from.selection_ = nullptr;
  from.alpha_ = nullptr;
  from.layers_ = nullptr;
  if (transferFrames) {
    frames_ = from.frames_;
    frameSlots_ = from.frameSlots_;
    from.frames_ = nullptr;
    from.frameSlots_ = 0;
  }
  return true;
}

// Makes this object a view by copying the pointers, so the source must outlive it and must not
// release or replace its buffers meanwhile. Pointers held before are overwritten without being
// freed, so the object should own nothing.
void RasterImage::Ghost(const RasterImage* from) {
  if (!from) return;
  header_ = from->header_;
  info_ = from->info_;
  dib_ = from->dib_;
  selection_ = from->selection_;
  alpha_ = from->alpha_;
  layers_ = from->layers_;
  frames_ = from->frames_;
  frameSlots_ = from->frameSlots_;
  info_.ghost = const_cast<RasterImage*>(from);
}

// ---------------------------------------------------------------------------------------------
// Attributes

uint8_t RasterImage::GetColorType() const {
  // Alpha is tested first: an indexed image with an alpha plane reports 4, not 1.
  if (alpha_) return 4;
  return header_.biBitCount > 8 ? 2 : 1;
}

bool RasterImage::SetType(uint32_t type) {
  if (type >= 1 && type <= RASTER_SUPPORTED_FORMATS) {
    info_.type = type;
    return true;
  }
  info_.type = 0;
  return false;
}

// Compares the first three letters in lower case, so "jpeg" is found as "jpe" and "TIFF" as "tif".
// The extension must come without its dot: ".bmp" is cut to ".bm" and is unknown.
uint32_t RasterImage::GetTypeIdFromName(const char* extension) {
  if (!extension) return 0;
  char e[4] = {0, 0, 0, 0};
  // The cast is needed because tolower is undefined for negative char values. The fourth byte of e
  // stays 0 and ends the string.
  for (int i = 0; i < 3 && extension[i]; ++i) e[i] = char(std::tolower((unsigned char)extension[i]));
  auto is = [&](const char* name) { return std::strcmp(e, name) == 0; };
  if (is("bmp")) return RASTER_FORMAT_BMP;
  if (is("jpg") || is("jpe") || is("jfi")) return RASTER_FORMAT_JPG;
  if (is("gif")) return RASTER_FORMAT_GIF;
  if (is("png")) return RASTER_FORMAT_PNG;
  if (is("ico") || is("cur")) return RASTER_FORMAT_ICO;
  if (is("tif")) return RASTER_FORMAT_TIF;
  return RASTER_FORMAT_UNKNOWN;
}

uint32_t RasterImage::GetTypeIdFromIndex(uint32_t index) {
  return index >= 1 && index <= RASTER_SUPPORTED_FORMATS ? index : 0;
}

// Ids and indexes are the same numbers. Everything out of range maps to 0, a valid slot of
// codecOptions, so the two option methods below stay inside the array for an unknown type.
uint32_t RasterImage::GetTypeIndexFromId(uint32_t id) {
  return id >= 1 && id <= RASTER_SUPPORTED_FORMATS ? id : 0;
}

// An unknown type falls back to the image's own type, and if that is unknown too, to slot 0.
uint32_t RasterImage::GetCodecOption(uint32_t type) const {
  uint32_t index = GetTypeIndexFromId(type);
  if (index == 0) index = GetTypeIndexFromId(info_.type);
  return info_.codecOptions[index];
}

bool RasterImage::SetCodecOption(uint32_t option, uint32_t type) {
  uint32_t index = GetTypeIndexFromId(type);
  if (index == 0) index = GetTypeIndexFromId(info_.type);
  info_.codecOptions[index] = option;
  return true;
}

// Keeps three places in step: the dpi in info_, the density in header_ and, when pixels exist, the
// header bytes in the DIB.
void RasterImage::SetXDPI(int32_t dpi) {
  if (dpi <= 0) dpi = RASTER_DEFAULT_DPI;
  info_.xDpi = dpi;
  header_.biXPelsPerMeter = PelsPerMeterFromDpi(dpi);
  SetDibPelsPerMeter();
}

void RasterImage::SetYDPI(int32_t dpi) {
  if (dpi <= 0) dpi = RASTER_DEFAULT_DPI;
  info_.yDpi = dpi;
  header_.biYPelsPerMeter = PelsPerMeterFromDpi(dpi);
  SetDibPelsPerMeter();
}

// 24 and 28 are the byte offsets of the two density fields in a BITMAPINFOHEADER.
void RasterImage::SetDibPelsPerMeter() {
  if (!dib_) return;
  WriteLE32(dib_ + 24, uint32_t(header_.biXPelsPerMeter));
  WriteLE32(dib_ + 28, uint32_t(header_.biYPelsPerMeter));
}

uint8_t RasterImage::GetJpegQuality() const { return uint8_t(int32_t(info_.quality + 0.5f)); }

// Negative values pass through, so -1 switches transparency off. An index beyond the palette
// becomes 0; a true-colour image has no palette, so each non-negative index ends as 0 there.
void RasterImage::SetTransIndex(int32_t index) {
  info_.backgroundIndex = index < int32_t(header_.biClrUsed) ? index : 0;
}

RGBQUAD RasterImage::GetTransColor() const {
  if (header_.biBitCount < 24 && info_.backgroundIndex >= 0)
    return GetPaletteColor(uint8_t(info_.backgroundIndex));
  return info_.backgroundColor;
}

void RasterImage::SetTransColor(RGBQUAD color) {
  color.rgbReserved = 0;
  info_.backgroundColor = color;
}

// A negative n asks for the last frame. The smaller count is used because the file may announce
// more frames than were stored, and a slot in the array may itself be null.
RasterImage* RasterImage::GetFrameImage(int32_t n) const {
  int32_t count = std::min(info_.frameCount, frameSlots_);
  if (!frames_ || count <= 0 || n >= count) return nullptr;
  if (n < 0) return frames_[count - 1];
  return frames_[n];
}

void RasterImage::GetOffset(int32_t* x, int32_t* y) const {
  if (x) *x = info_.xOffset;
  if (y) *y = info_.yOffset;
}

void RasterImage::SetOffset(int32_t x, int32_t y) {
  info_.xOffset = x;
  info_.yOffset = y;
}

// With lockReserved the upper 16 bits are cleared, not preserved: 0x12345 is stored as 0x2345.
void RasterImage::SetFlags(uint32_t flags, bool lockReserved) {
  info_.flags = lockReserved ? (flags & 0xFFFF) : flags;
}

const char* RasterImage::GetVersion() { return "RasterImage 6.0.0"; }

float RasterImage::GetVersionNumber() { return 6.0f; }

void RasterImage::SetLastError(const char* message) {
  if (!message) return;
  std::strncpy(info_.lastError, message, sizeof(info_.lastError) - 1);
  // strncpy writes no terminator when the message fills the space it is given.
  info_.lastError[sizeof(info_.lastError) - 1] = 0;
}

// ---------------------------------------------------------------------------------------------
// Byte order

uint16_t RasterImage::ToHostOrder16(uint16_t v) const {
  // Swapping is its own inverse, so the same call converts to and from little-endian order: on a
  // big-endian host 0x1234 becomes 0x3412 and back.
  return info_.littleEndianHost ? v : uint16_t((v >> 8) | (v << 8));
}

uint32_t RasterImage::ToHostOrder32(uint32_t v) const {
  if (info_.littleEndianHost) return v;
  return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
}

void RasterImage::HeaderToHostOrder(BITMAPINFOHEADER* h) const {
  if (!h) return;
  h->biSize = ToHostOrder32(h->biSize);
  h->biWidth = int32_t(ToHostOrder32(uint32_t(h->biWidth)));
  h->biHeight = int32_t(ToHostOrder32(uint32_t(h->biHeight)));
  h->biPlanes = ToHostOrder16(h->biPlanes);
  h->biBitCount = ToHostOrder16(h->biBitCount);
  h->biCompression = ToHostOrder32(h->biCompression);
  h->biSizeImage = ToHostOrder32(h->biSizeImage);
  h->biXPelsPerMeter = int32_t(ToHostOrder32(uint32_t(h->biXPelsPerMeter)));
  h->biYPelsPerMeter = int32_t(ToHostOrder32(uint32_t(h->biYPelsPerMeter)));
  h->biClrUsed = ToHostOrder32(h->biClrUsed);
  h->biClrImportant = ToHostOrder32(h->biClrImportant);
}

// ---------------------------------------------------------------------------------------------
// Dump: the info block in the 396-byte layout of a 32-bit little-endian host. Pointers are
// meaningless outside this process and are written as 0.

namespace {
constexpr uint32_t kInfoDumpSize = 396;

void PutRgb(uint8_t* p, RGBQUAD c) {
  p[0] = c.rgbBlue;
  p[1] = c.rgbGreen;
  p[2] = c.rgbRed;
  p[3] = c.rgbReserved;
}

RGBQUAD GetRgb(const uint8_t* p) { return RGBQUAD{p[0], p[1], p[2], p[3]}; }

// Goes through the bit pattern, so the float is stored in little-endian order on each host.
void PutFloat(uint8_t* p, float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  WriteLE32(p, bits);
}

float GetFloat(const uint8_t* p) {
  uint32_t bits = ReadLE32(p);
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}
}  // namespace

// The offsets are a fixed format shared with UnDumpInfo, and a change has to be made in both. The
// memset supplies the zeros for the pointers at 4 to 15 and for the alignment gaps, such as 297 to
// 299.
uint32_t RasterImage::DumpInfo(uint8_t* p) const {
  std::memset(p, 0, kInfoDumpSize);
  WriteLE32(p + 0, info_.effWidth);
  WriteLE32(p + 16, info_.type);
  std::memcpy(p + 20, info_.lastError, 256);
  WriteLE32(p + 276, uint32_t(info_.progress));
  WriteLE32(p + 280, uint32_t(info_.escape));
  WriteLE32(p + 284, uint32_t(info_.backgroundIndex));
  PutRgb(p + 288, info_.backgroundColor);
  PutFloat(p + 292, info_.quality);
  p[296] = info_.jpegScale;
  WriteLE32(p + 300, uint32_t(info_.frame));
  WriteLE32(p + 304, uint32_t(info_.frameCount));
  WriteLE32(p + 308, info_.frameDelay);
  WriteLE32(p + 312, uint32_t(info_.xDpi));
  WriteLE32(p + 316, uint32_t(info_.yDpi));
  WriteLE32(p + 320, uint32_t(info_.selectionBox.left));
  WriteLE32(p + 324, uint32_t(info_.selectionBox.top));
  WriteLE32(p + 328, uint32_t(info_.selectionBox.right));
  WriteLE32(p + 332, uint32_t(info_.selectionBox.bottom));
  p[336] = info_.alphaMax;
  p[337] = info_.alphaPaletteEnabled;
  p[338] = info_.enabled;
  WriteLE32(p + 340, uint32_t(info_.xOffset));
  WriteLE32(p + 344, uint32_t(info_.yOffset));
  // Seven options, one per format plus slot 0, fill bytes 348 to 375, right up to the colour at
  // 376.
  for (int i = 0; i < 7; ++i) WriteLE32(p + 348 + 4 * i, info_.codecOptions[i]);
  PutRgb(p + 376, info_.cacheColor);
  p[380] = info_.cacheIndex;
  p[381] = info_.cacheValid;
  WriteLE32(p + 384, uint32_t(info_.layerCount));
  WriteLE32(p + 388, info_.flags);
  p[392] = info_.disposalMethod;
  p[393] = info_.retrieveAllFrames;
  p[394] = info_.littleEndianHost;
  return kInfoDumpSize;
}

// Leaves pixels, ghost and parent untouched, so a layer being restored keeps the parent set by its
// holder.
void RasterImage::UnDumpInfo(const uint8_t* p) {
  info_.effWidth = ReadLE32(p + 0);
  info_.type = ReadLE32(p + 16);
  std::memcpy(info_.lastError, p + 20, 256);
  // The bytes come from the buffer, which may hold no terminator.
  info_.lastError[255] = 0;
  info_.progress = int32_t(ReadLE32(p + 276));
  info_.escape = int32_t(ReadLE32(p + 280));
  info_.backgroundIndex = int32_t(ReadLE32(p + 284));
  info_.backgroundColor = GetRgb(p + 288);
  info_.quality = GetFloat(p + 292);
  info_.jpegScale = p[296];
  info_.frame = int32_t(ReadLE32(p + 300));
  info_.frameCount = int32_t(ReadLE32(p + 304));
  info_.frameDelay = ReadLE32(p + 308);
  info_.xDpi = int32_t(ReadLE32(p + 312));
  info_.yDpi = int32_t(ReadLE32(p + 316));
  info_.selectionBox.left = int32_t(ReadLE32(p + 320));
  info_.selectionBox.top = int32_t(ReadLE32(p + 324));
  info_.selectionBox.right = int32_t(ReadLE32(p + 328));
  info_.selectionBox.bottom = int32_t(ReadLE32(p + 332));
  info_.alphaMax = p[336];
  info_.alphaPaletteEnabled = p[337] != 0;
  info_.enabled = p[338] != 0;
  info_.xOffset = int32_t(ReadLE32(p + 340));
  info_.yOffset = int32_t(ReadLE32(p + 344));
  for (int i = 0; i < 7; ++i) info_.codecOptions[i] = ReadLE32(p + 348 + 4 * i);
  info_.cacheColor = GetRgb(p + 376);
  info_.cacheIndex = p[380];
  info_.cacheValid = p[381] != 0;
  info_.layerCount = int32_t(ReadLE32(p + 384));
  info_.flags = ReadLE32(p + 388);
  info_.disposalMethod = p[392];
  info_.retrieveAllFrames = p[393] != 0;
  info_.littleEndianHost = p[394] != 0;
}

// The dump names the number of frames only through the info block's count.
bool RasterImage::FramesDumpable() const {
  if (!frames_ || frameSlots_ != info_.frameCount) return false;
  // A null slot would write nothing, while UnDump reads one image for each counted frame.
  for (int32_t i = 0; i < frameSlots_; ++i)
    if (!frames_[i]) return false;
  return true;
}

// Has to mirror Dump byte for byte, since callers size the buffer with it. A plain 10 x 10 image
// of 8 bits takes 40 + 396 for the two blocks, 40 + 1024 + 120 for the DIB and 4 presence flags:
// 1624 bytes.
uint32_t RasterImage::DumpSize() const {
  uint32_t n = kBitmapInfoHeaderSize + kInfoDumpSize + (dib_ ? GetSize() : 0);
  n += 1 + (alpha_ ? GetWidth() * GetHeight() : 0);
  n += 1 + (selection_ ? GetWidth() * GetHeight() : 0);
  n += 1;
  for (int32_t i = 0; layers_ && i < info_.layerCount; ++i)
    if (layers_[i]) n += layers_[i]->DumpSize();
  n += 1;
  if (FramesDumpable())
    for (int32_t i = 0; i < frameSlots_; ++i) n += frames_[i]->DumpSize();
  return n;
}

// The buffer must hold DumpSize() bytes. Each optional part follows a flag byte of 0 or 1, and
// layers and frames are nested dumps of the same form.
uint32_t RasterImage::Dump(uint8_t* buffer) const {
  if (!buffer) return 0;
  uint8_t* p = buffer;
  WriteBitmapInfoHeader(p, header_);
  p += kBitmapInfoHeaderSize;
  p += DumpInfo(p);
  if (dib_) {
    std::memcpy(p, dib_, GetSize());
    p += GetSize();
  }
  size_t plane = size_t(GetWidth()) * GetHeight();
  *p++ = alpha_ ? 1 : 0;
  if (alpha_) {
    std::memcpy(p, alpha_, plane);
    p += plane;
  }
  *p++ = selection_ ? 1 : 0;
  if (selection_) {
    std::memcpy(p, selection_, plane);
    p += plane;
  }
  *p++ = layers_ ? 1 : 0;
  for (int32_t i = 0; layers_ && i < info_.layerCount; ++i)
    if (layers_[i]) p += layers_[i]->Dump(p);
  *p++ = FramesDumpable() ? 1 : 0;
  if (FramesDumpable())
    for (int32_t i = 0; i < frameSlots_; ++i) p += frames_[i]->Dump(p);
  return uint32_t(p - buffer);
}

// There is no length argument, so the buffer must contain a complete dump. The result is the
// number of bytes read, which is how the nested calls below move on to the next layer or frame; 0
// means failure.
uint32_t RasterImage::UnDump(const uint8_t* buffer) {
  if (!buffer) return 0;
  if (!Destroy() || !DestroyFrames()) return 0;
  const uint8_t* p = buffer;
  BITMAPINFOHEADER dumped = ReadBitmapInfoHeader(p);
  p += kBitmapInfoHeaderSize;
  UnDumpInfo(p);
  p += kInfoDumpSize;
  // The counts are set aside and zeroed because the arrays they describe don't exist yet.
  int32_t layerCount = info_.layerCount;
  int32_t frameCount = info_.frameCount;
  RECT box = info_.selectionBox;
  info_.layerCount = 0;
  info_.frameCount = 0;
  header_ = dumped;
  if (!Create(uint32_t(dumped.biWidth), uint32_t(dumped.biHeight), dumped.biBitCount, info_.type))
    return 0;
  // Measured from the dumped header, not from the new block: p must advance by what the dump
  // contains even if Create chose another layout. The copy is limited to the smaller size.
  uint32_t dibSize = dumped.biSize + dumped.biSizeImage + dumped.biClrUsed * 4;
  std::memcpy(dib_, p, std::min(dibSize, GetSize()));
  header_.biClrImportant = dumped.biClrImportant;
  header_.biXPelsPerMeter = dumped.biXPelsPerMeter;
  header_.biYPelsPerMeter = dumped.biYPelsPerMeter;
  // The copied bytes include the dumped header, so header_ is written over it to make the two
  // agree again.
  WriteBitmapInfoHeader(dib_, header_);
  info_.pixels = GetBits(0);
  p += dibSize;
  size_t plane = size_t(GetWidth()) * GetHeight();
  if (*p++) {
    if (AlphaCreate()) std::memcpy(alpha_, p, plane);
    // Moves past the plane even if AlphaCreate failed, or the next flag would be read from the
    // wrong place.
    p += plane;
  }
  if (*p++) {
    if (SelectionCreate()) {
      std::memcpy(selection_, p, plane);
      info_.selectionBox = box;
    }
    p += plane;
  }
  if (*p++ && layerCount > 0) {
    layers_ = new RasterImage*[layerCount];
    info_.layerCount = layerCount;
    for (int32_t i = 0; i < layerCount; ++i) {
      layers_[i] = new RasterImage();
      // Set before the nested UnDump, which keeps it.
      layers_[i]->info_.parent = this;
      p += layers_[i]->UnDump(p);
    }
  }
  if (*p++ && frameCount > 0) {
    frames_ = new RasterImage*[frameCount];
    frameSlots_ = frameCount;
    for (int32_t i = 0; i < frameCount; ++i) {
      frames_[i] = new RasterImage();
      p += frames_[i]->UnDump(p);
    }
  }
  // Restored even when no frames were dumped, because the count is that of the file and
  // GetFrameImage checks it against the array.
  info_.frameCount = frameCount;
  return uint32_t(p - buffer);
}

// ---------------------------------------------------------------------------------------------
// Helpers of the operations that build their result in a temporary image

bool RasterImage::PrepareTemporary(RasterImage& tmp, uint32_t width, uint32_t height, uint32_t bpp) {
  // tmp must be empty, or CopyInfo does nothing. Create follows, replacing the copied row length
  // with the one for the new size.
  tmp.CopyInfo(*this);
  if (!tmp.Create(width, height, bpp, info_.type)) {
    SetLastError(tmp.GetLastError());
    return false;
  }
  // Has to come after Create, which allocates a fresh zeroed palette.
  tmp.CopyPaletteFrom(*this);
  return true;
}

void RasterImage::TransferResult(RasterImage& tmp, RasterImage* dst) {
  // The target's own frames are released and replaced by those of tmp, and tmp is left empty.
  if (dst)
    dst->Transfer(tmp, true);
  else
    Transfer(tmp, true);
}

// Rows count upwards, so top is the larger number: a 640 x 480 picture gives left 0, top 480,
// right 640, bottom 0.
RECT RasterImage::WorkingRegion() const {
  if (selection_) return info_.selectionBox;
  return RECT{0, header_.biHeight, header_.biWidth, 0};
}

void RasterImage::CopyToDst(RasterImage* dst) const {
  if (dst && dst != this) dst->Copy(*this, true, true, true);
}

// ---------------------------------------------------------------------------------------------
// Geometry helpers

float RasterPoint2::Distance(const RasterPoint2& p) const { return Distance(p.x, p.y); }

float RasterPoint2::Distance(float px, float py) const {
  return std::sqrt((x - px) * (x - px) + (y - py) * (y - py));
}

// The result is signed: corners swapped on one axis make it negative.
float RasterRect2::Surface() const { return (topRight.y - botLeft.y) * (topRight.x - botLeft.x); }

RasterPoint2 RasterRect2::Center() const {
  return RasterPoint2((topRight.x + botLeft.x) / 2.0f, (topRight.y + botLeft.y) / 2.0f);
}

// Takes the larger bottom-left and the smaller top-right coordinates: (0,0)-(4,4) with (2,1)-(6,3)
// gives (2,1)-(4,3), a surface of 4.
RasterRect2 RasterRect2::CrossSection(const RasterRect2& r) const {
  RasterRect2 cs;
  cs.botLeft.x = std::max(botLeft.x, r.botLeft.x);
  cs.botLeft.y = std::max(botLeft.y, r.botLeft.y);
  cs.topRight.x = std::min(topRight.x, r.topRight.x);
  cs.topRight.y = std::min(topRight.y, r.topRight.y);
  // Rectangles that don't meet give an empty one at the origin. Those that just touch pass the
  // test and give a rectangle of zero width or height, so the surface is 0 either way.
  if (cs.botLeft.x > cs.topRight.x || cs.botLeft.y > cs.topRight.y) return RasterRect2();
  return cs;
}
