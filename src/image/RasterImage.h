#pragma once
// The in-memory raster image: one picture as a packed device-independent bitmap (header,
// palette, bottom-up pixel rows in one malloc block), an info block of attributes, and optional
// selection mask, alpha plane, layers and frames. Operations never throw: they return false (or
// null) and leave a fixed English message in the last-error text.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "ByteStream.h"
#include "RasterTypes.h"

enum RASTER_FORMAT : uint32_t {
  RASTER_FORMAT_UNKNOWN = 0,
  RASTER_FORMAT_BMP = 1,
  RASTER_FORMAT_GIF = 2,
  RASTER_FORMAT_JPG = 3,
  RASTER_FORMAT_PNG = 4,
  RASTER_FORMAT_ICO = 5,
  RASTER_FORMAT_TIF = 6,
};

constexpr uint32_t RASTER_SUPPORTED_FORMATS = 6;
// PNG codec option bits: interlaced (Adam7); stored without compression, for pictures read back but
// never written out; compressed at zlib's fastest level.
constexpr uint32_t RASTER_PNG_INTERLACED = 1;
constexpr uint32_t RASTER_PNG_STORED = 2;
constexpr uint32_t RASTER_PNG_FAST = 4;
constexpr uint64_t RASTER_MAX_MEMORY = 536870912;  // 0x20000000 bytes
constexpr int32_t RASTER_DEFAULT_DPI = 96;

class RasterImage;

struct RASTERINFO {
  uint32_t effWidth;           // bytes per stored row
  uint8_t* pixels;             // first pixel byte inside the DIB
  RasterImage* ghost;          // set when this object is a view of another image
  RasterImage* parent;         // holder of this layer
  uint32_t type;               // RASTER_FORMAT
  char lastError[256];
  int32_t progress;
  int32_t escape;              // non-zero stops long work; -1 asks decoders for the size only
  int32_t backgroundIndex;     // transparent palette index, -1 none
  RGBQUAD backgroundColor;     // transparent colour of true-colour images; alpha is blended over it
  float quality;               // JPEG quality
  uint8_t jpegScale;
  int32_t frame;
  int32_t frameCount;
  uint32_t frameDelay;
  int32_t xDpi;
  int32_t yDpi;
  RECT selectionBox;
  uint8_t alphaMax;
  bool alphaPaletteEnabled;
  bool enabled;
  int32_t xOffset;
  int32_t yOffset;
  uint32_t codecOptions[RASTER_SUPPORTED_FORMATS + 1];
  RGBQUAD cacheColor;          // nearest-colour cache
  uint8_t cacheIndex;
  bool cacheValid;
  int32_t layerCount;
  uint32_t flags;
  uint8_t disposalMethod;
  bool retrieveAllFrames;
  bool littleEndianHost;
};

// The selected pixels as rectangles (a run of one row each), in stored-row coordinates.
struct RasterRegion {
  std::vector<RECT> rects;
};

// A point with float coordinates, for area sampling and rotations.
class RasterPoint2 {
 public:
  RasterPoint2() : x(0), y(0) {}
  RasterPoint2(float px, float py) : x(px), y(py) {}
  float Distance(const RasterPoint2& p) const;
  float Distance(float px, float py) const;
  float x;
  float y;
};

// A rectangle given by its bottom-left and top-right corners.
class RasterRect2 {
 public:
  RasterRect2() {}
  RasterRect2(float x1, float y1, float x2, float y2) : botLeft(x1, y1), topRight(x2, y2) {}
  float Surface() const;
  float Width() const { return topRight.x - botLeft.x; }
  float Height() const { return topRight.y - botLeft.y; }
  RasterPoint2 Center() const;
  RasterRect2 CrossSection(const RasterRect2& r) const;
  RasterPoint2 botLeft;
  RasterPoint2 topRight;
};

class RasterImage {
 public:
  // ---- Life cycle ----
  RasterImage();
  explicit RasterImage(uint32_t type);
  RasterImage(uint32_t width, uint32_t height, uint32_t bpp, uint32_t type = 0);
  // Adopts a packed DIB allocated with malloc; it is released with free.
  explicit RasterImage(uint8_t* dib);
  RasterImage(const RasterImage& source, bool copyPixels = true, bool copySelection = true,
              bool copyAlpha = true);
  // Decoding constructors: an image that fails to decode stays empty (see IsValid).
  RasterImage(const char* filename, uint32_t type);
  RasterImage(FILE* stream, uint32_t type);
  RasterImage(ByteStream* file, uint32_t type);
  RasterImage(const uint8_t* buffer, uint32_t size, uint32_t type);
  virtual ~RasterImage();
  RasterImage& operator=(const RasterImage& source);

  void Startup(uint32_t type);
  bool Destroy();
  bool DestroyFrames();
  uint8_t* Create(uint32_t width, uint32_t height, uint32_t bpp, uint32_t type = 0);
  uint8_t* GetBits(uint32_t row = 0) const;
  uint32_t GetSize() const;
  uint8_t* GetDIB() const { return dib_; }
  bool IsValid() const { return dib_ != nullptr; }
  bool IsInside(int32_t x, int32_t y) const;
  void Clear(uint8_t value = 0);
  bool CreateFromArray(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t bitsPerPixel,
                       uint32_t bytesPerLine, bool flip);
  bool CreateFromMatrix(uint8_t** rows, uint32_t width, uint32_t height, uint32_t bitsPerPixel,
                        uint32_t bytesPerLine, bool flip);
  static void FreeMemory(void* p);

  bool Copy(const RasterImage& source, bool copyPixels = true, bool copySelection = true,
            bool copyAlpha = true);
  void CopyInfo(const RasterImage& source);
  bool Transfer(RasterImage& from, bool transferFrames = true);
  void Ghost(const RasterImage* from);

  // ---- Attributes ----
  uint32_t GetWidth() const { return uint32_t(header_.biWidth); }
  uint32_t GetHeight() const { return uint32_t(header_.biHeight); }
  uint32_t GetBpp() const { return header_.biBitCount; }
  uint32_t GetEffWidth() const { return info_.effWidth; }
  uint32_t GetNumColors() const { return header_.biClrUsed; }
  bool IsIndexed() const { return header_.biClrUsed != 0; }
  uint8_t GetColorType() const;
  uint32_t GetType() const { return info_.type; }
  bool SetType(uint32_t type);
  static uint32_t GetNumTypes() { return RASTER_SUPPORTED_FORMATS; }
  static uint32_t GetTypeIdFromName(const char* extension);
  static uint32_t GetTypeIdFromIndex(uint32_t index);
  static uint32_t GetTypeIndexFromId(uint32_t id);
  uint32_t GetCodecOption(uint32_t type = 0) const;
  bool SetCodecOption(uint32_t option, uint32_t type = 0);
  int32_t GetXDPI() const { return info_.xDpi; }
  int32_t GetYDPI() const { return info_.yDpi; }
  void SetXDPI(int32_t dpi);
  void SetYDPI(int32_t dpi);
  uint8_t GetJpegQuality() const;
  float GetJpegQualityF() const { return info_.quality; }
  void SetJpegQuality(uint8_t q) { info_.quality = float(q); }
  void SetJpegQualityF(float q) { info_.quality = q > 0 ? q : 0.0f; }
  uint8_t GetJpegScale() const { return info_.jpegScale; }
  void SetJpegScale(uint8_t scale) { info_.jpegScale = scale; }
  int32_t GetTransIndex() const { return info_.backgroundIndex; }
  void SetTransIndex(int32_t index);
  bool IsTransparent() const { return info_.backgroundIndex >= 0; }
  RGBQUAD GetTransColor() const;
  void SetTransColor(RGBQUAD color);
  int32_t GetProgress() const { return info_.progress; }
  void SetProgress(int32_t progress) { info_.progress = progress; }
  int32_t GetEscape() const { return info_.escape; }
  void SetEscape(int32_t escape) { info_.escape = escape; }
  bool IsEnabled() const { return info_.enabled; }
  void Enable(bool enable = true) { info_.enabled = enable; }
  int32_t GetNumFrames() const { return info_.frameCount; }
  int32_t GetFrame() const { return info_.frame; }
  void SetFrame(int32_t frame) { info_.frame = frame; }
  RasterImage* GetFrameImage(int32_t n = -1) const;
  uint32_t GetFrameDelay() const { return info_.frameDelay; }
  void SetFrameDelay(uint32_t delay) { info_.frameDelay = delay; }
  void GetOffset(int32_t* x, int32_t* y) const;
  void SetOffset(int32_t x, int32_t y);
  uint8_t GetDisposalMethod() const { return info_.disposalMethod; }
  void SetDisposalMethod(uint8_t method) { info_.disposalMethod = method; }
  bool GetRetrieveAllFrames() const { return info_.retrieveAllFrames; }
  void SetRetrieveAllFrames(bool all) { info_.retrieveAllFrames = all; }
  uint32_t GetFlags() const { return info_.flags; }
  void SetFlags(uint32_t flags, bool lockReserved = true);
  const char* GetLastError() const { return info_.lastError; }
  static const char* GetVersion();
  static float GetVersionNumber();
  const RASTERINFO& GetInfo() const { return info_; }
  const BITMAPINFOHEADER& GetHeader() const { return header_; }

  uint16_t ToHostOrder16(uint16_t v) const;
  uint32_t ToHostOrder32(uint32_t v) const;
  void HeaderToHostOrder(BITMAPINFOHEADER* header) const;

  // Flat byte image of the object (header, info, DIB, alpha, selection, layers, frames).
  uint32_t DumpSize() const;
  uint32_t Dump(uint8_t* buffer) const;
  uint32_t UnDump(const uint8_t* buffer);

  // ---- Palette ----
  uint32_t GetPaletteSize() const { return header_.biClrUsed * 4; }
  RGBQUAD* GetPalette() const;
  RGBQUAD GetPaletteColor(uint8_t index) const;
  bool GetPaletteColor(uint8_t index, uint8_t* r, uint8_t* g, uint8_t* b) const;
  void SetPaletteColor(uint8_t index, uint8_t r, uint8_t g, uint8_t b, uint8_t alpha = 0);
  void SetPaletteColor(uint8_t index, RGBQUAD color);
  void SetPaletteColor(uint8_t index, COLORREF color);
  void SetPalette(const RGBQUAD* palette, uint32_t count = 256);
  void SetPalette(const uint8_t* rgb, uint32_t count = 256);
  void SetPalette(uint32_t count, const uint8_t* r, const uint8_t* g = nullptr,
                  const uint8_t* b = nullptr);
  void SetGrayPalette();
  void SetStdPalette();
  void BlendPalette(COLORREF color, uint32_t percent);
  bool IsGrayScale() const;
  bool IsSamePalette(const RasterImage& other, bool checkAlpha = true) const;
  void SwapIndex(uint8_t index1, uint8_t index2);
  void SwapRGB2BGR();
  void RGBtoBGR(uint8_t* buffer, int32_t length);
  uint32_t GetClrImportant() const { return header_.biClrImportant; }
  void SetClrImportant(uint32_t colors);
  static RGBQUAD RGBtoRGBQUAD(COLORREF color);
  static COLORREF RGBQUADtoRGB(RGBQUAD color);

  // ---- Pixels (y is the stored row, 0 at the bottom) ----
  uint8_t GetPixelIndex(int32_t x, int32_t y) const;
  uint8_t BlindGetPixelIndex(int32_t x, int32_t y) const;
  RGBQUAD GetPixelColor(int32_t x, int32_t y, bool getAlpha = true) const;
  RGBQUAD BlindGetPixelColor(int32_t x, int32_t y, bool getAlpha = true) const;
  uint8_t GetPixelGray(int32_t x, int32_t y) const;
  void SetPixelIndex(int32_t x, int32_t y, uint8_t index);
  void BlindSetPixelIndex(int32_t x, int32_t y, uint8_t index);
  void SetPixelColor(int32_t x, int32_t y, RGBQUAD color, bool setAlpha = false);
  void SetPixelColor(int32_t x, int32_t y, COLORREF color);
  void BlindSetPixelColor(int32_t x, int32_t y, RGBQUAD color, bool setAlpha = false);
  void BlendPixelColor(int32_t x, int32_t y, RGBQUAD color, float blend, bool setAlpha = false);
  uint8_t GetNearestIndex(RGBQUAD color);
  uint8_t* GetPixelPointer(int32_t x, int32_t y) const;
  bool IsTransparent(int32_t x, int32_t y) const;
  bool GetTransparentMask(RasterImage* target = nullptr);
  void DrawLine(int32_t startX, int32_t endX, int32_t startY, int32_t endY, RGBQUAD color,
                bool setAlpha = false);
  void DrawLine(int32_t startX, int32_t endX, int32_t startY, int32_t endY, COLORREF color);
  static uint8_t Luminance(uint8_t r, uint8_t g, uint8_t b) {
    return uint8_t((r * 306 + g * 601 + b * 117) >> 10);
  }

  // ---- Alpha plane (width x height bytes, from stored row 0 upward) ----
  bool AlphaIsValid() const { return alpha_ != nullptr; }
  bool AlphaCreate();
  void AlphaDelete();
  void AlphaClear();
  void AlphaSet(uint8_t level);
  void AlphaSet(int32_t x, int32_t y, uint8_t level);
  bool AlphaSet(const RasterImage& from);
  uint8_t AlphaGet(int32_t x, int32_t y) const;
  uint8_t* AlphaGetPointer(int32_t x = 0, int32_t y = 0) const;
  uint8_t BlindAlphaGet(int32_t x, int32_t y) const;
  void AlphaInvert();
  bool AlphaCopy(const RasterImage& from);
  bool AlphaFlip();
  bool AlphaMirror();
  bool AlphaSplit(RasterImage* target);
  bool AlphaPaletteSplit(RasterImage* target);
  void AlphaStrip();
  bool AlphaFromTransparency();
  uint8_t AlphaGetMax() const { return info_.alphaMax; }
  void AlphaSetMax(uint8_t max) { info_.alphaMax = max; }
  void AlphaPaletteEnable(bool enable = true) { info_.alphaPaletteEnabled = enable; }
  bool AlphaPaletteIsEnabled() const { return info_.alphaPaletteEnabled; }
  void AlphaPaletteClear();
  bool AlphaPaletteIsValid() const;

  // ---- Encoding and decoding front end ----
  bool Encode(ByteStream* file, uint32_t type);
  bool Encode(FILE* stream, uint32_t type);
  bool Encode(uint8_t*& buffer, int32_t& size, uint32_t type);
  bool Encode(ByteStream* file, RasterImage** pages, int32_t count, uint32_t type);
  bool Encode(FILE* stream, RasterImage** pages, int32_t count, uint32_t type);
  bool Save(const char* filename, uint32_t type);
  bool Encode2RGBA(ByteStream* file, bool flip = false);
  bool Encode2RGBA(uint8_t*& buffer, int32_t& size, bool flip = false);
  // True when encoding must not start (null file, no pixels); the reason is the last error.
  bool EncodeSafeCheck(ByteStream* file);
  bool Decode(ByteStream* file, uint32_t type);
  bool Decode(FILE* stream, uint32_t type);
  bool Decode(const uint8_t* buffer, uint32_t size, uint32_t type);
  bool Load(const char* filename, uint32_t type = 0);
  // Windows resources become a memory buffer here.
  bool LoadResource(const uint8_t* resource, uint32_t size, uint32_t type);
  bool CheckFormat(ByteStream* file, uint32_t type = 0);
  bool CheckFormat(const uint8_t* buffer, uint32_t size, uint32_t type = 0);

  // ---- Geometric transforms ----
  bool Flip(bool flipSelection = false, bool flipAlpha = true);
  bool Mirror(bool mirrorSelection = false, bool mirrorAlpha = true);
  bool RotateLeft(RasterImage* dst = nullptr);
  bool RotateRight(RasterImage* dst = nullptr);
  bool Rotate180(RasterImage* dst = nullptr);
  bool Rotate(float angle, RasterImage* dst = nullptr);
  bool Rotate2(float angle, RasterImage* dst = nullptr, int32_t interpolation = 2,
               int32_t overflow = 2, const RGBQUAD* replacement = nullptr,
               bool rightAngleShortcuts = true, bool keepSize = false);
  bool Crop(int32_t left, int32_t top, int32_t right, int32_t bottom, RasterImage* dst = nullptr);
  bool Crop(const RECT& rect, RasterImage* dst = nullptr);
  bool CropRotatedRectangle(int32_t left, int32_t top, int32_t width, int32_t height, float angle,
                            RasterImage* dst = nullptr);
  bool Skew(float xGain, float yGain, int32_t xPivot = 0, int32_t yPivot = 0,
            bool interpolate = false);
  bool Expand(int32_t left, int32_t top, int32_t right, int32_t bottom, RGBQUAD canvasColor,
              RasterImage* dst = nullptr);
  bool Expand(int32_t newWidth, int32_t newHeight, RGBQUAD canvasColor, RasterImage* dst = nullptr);
  bool Thumbnail(int32_t frameWidth, int32_t frameHeight, RGBQUAD canvasColor,
                 RasterImage* dst = nullptr);
  bool CircleTransform(int32_t kind, int32_t radius = 0, float factor = 1.0f);

  // ---- Colour depth ----
  bool GrayScale();
  bool Negative();
  bool DecreaseBpp(uint32_t bits, bool errorDiffusion, const RGBQUAD* palette = nullptr,
                   uint32_t colors = 0);
  bool IncreaseBpp(uint32_t bits);
  bool Dither(int32_t method = 0);

  // ---- Interpolation and sampling ----
  void OverflowCoordinates(int32_t& x, int32_t& y, int32_t overflow) const;
  void OverflowCoordinates(float& x, float& y, int32_t overflow) const;
  RGBQUAD GetPixelColorWithOverflow(int32_t x, int32_t y, int32_t overflow = 1,
                                    const RGBQUAD* replacement = nullptr) const;
  RGBQUAD GetPixelColorInterpolated(float x, float y, int32_t interpolation = 2,
                                    int32_t overflow = 1, const RGBQUAD* replacement = nullptr) const;
  RGBQUAD GetAreaColorInterpolated(float xc, float yc, float w, float h, int32_t interpolation,
                                   int32_t overflow = 1, const RGBQUAD* replacement = nullptr) const;
  static void AddAveragingCont(RGBQUAD color, float surface, float& r, float& g, float& b,
                               float& a);
  static float KernelBSpline(float x);
  static float KernelLinear(float x);
  static float KernelCubic(float x);
  static float KernelGeneralizedCubic(float x, float a = -0.5f);
  static float KernelLanczosSinc(float x, float r = 3.0f);
  static float KernelBox(float x);
  static float KernelHermite(float x);
  static float KernelHamming(float x);
  static float KernelSinc(float x);
  static float KernelBlackman(float x);
  static float KernelBessel(float x);
  static float KernelGaussian(float x);
  static float KernelQuadratic(float x);
  static float KernelMitchell(float x);
  static float KernelCatrom(float x);
  static float KernelHanning(float x);
  static float KernelPower(float x, float a = 2.0f);

  // ---- Resampling ----
  bool Resample(int32_t newWidth, int32_t newHeight, int32_t mode = 1, RasterImage* dst = nullptr);
  bool Resample2(int32_t newWidth, int32_t newHeight, int32_t interpolation = 2,
                 int32_t overflow = 5, RasterImage* dst = nullptr, bool disableAveraging = false);
  bool QIShrink(int32_t newWidth, int32_t newHeight, RasterImage* dst = nullptr,
                bool changeTo24 = false);

  // ---- Selection (width x height bytes, from stored row 0 upward) ----
  bool SelectionIsValid() const { return selection_ != nullptr; }
  bool SelectionCreate();
  bool SelectionDelete();
  bool SelectionClear(uint8_t level = 0);
  bool SelectionGetBox(RECT& r) const;
  bool SelectionCopy(const RasterImage& from);
  bool SelectionIsInside(int32_t x, int32_t y) const;
  bool BlindSelectionIsInside(int32_t x, int32_t y) const;
  bool SelectionAddRect(RECT r, uint8_t level = 255);
  bool SelectionAddEllipse(RECT r, uint8_t level = 255);
  bool SelectionAddPolygon(const POINT* points, int32_t count, uint8_t level = 255);
  bool SelectionAddColor(RGBQUAD color, uint8_t level = 255);
  bool SelectionAddPixel(int32_t x, int32_t y, uint8_t level = 255);
  bool SelectionInvert();
  bool SelectionSet(const RasterImage& from);
  bool SelectionSet(int32_t x, int32_t y, uint8_t level);
  uint8_t SelectionGet(int32_t x, int32_t y) const;
  uint8_t BlindSelectionGet(int32_t x, int32_t y) const;
  uint8_t* SelectionGetPointer(int32_t x = 0, int32_t y = 0) const;
  void SelectionRebuildBox();
  bool SelectionFlip();
  bool SelectionMirror();
  bool SelectionSplit(RasterImage* dest);
  // Adds one rectangle per run of selected pixels to the region (the GDI region of old).
  bool SelectionToHRGN(RasterRegion* region) const;

  // ---- Layers ----
  int32_t GetNumLayers() const { return info_.layerCount; }
  RasterImage* GetParent() const { return info_.parent; }
  bool LayerCreate(int32_t position = -1);
  bool LayerDelete(int32_t position = -1);
  void LayerDeleteAll();
  RasterImage* GetLayer(int32_t position) const;

  // Used by the BMP decoder: 16- or 32-bit bit-field pixels into 24-bit rows, each channel
  // scaled to a byte; with an alpha mask and an alpha plane, the alpha too.
  void Bitfield2RGB(uint8_t* source, uint32_t redMask, uint32_t greenMask, uint32_t blueMask,
                    uint8_t bpp, uint32_t alphaMask = 0);

  // ---- Tone, colour and mixing; colour spaces and channel pictures ----
  bool Lut(const uint8_t* table);
  bool LutRGB(const uint8_t* red, const uint8_t* green, const uint8_t* blue,
              const uint8_t* alpha = nullptr);
  bool Light(int32_t brightness, int32_t contrast = 0);
  bool Gamma(float gamma);
  bool GammaRGB(float red, float green, float blue);
  bool ShiftRGB(int32_t r, int32_t g, int32_t b);
  bool Colorize(uint8_t hue, uint8_t saturation, float blend = 1.0f);
  bool Saturate(int32_t amount, int32_t colorSpace = 1);
  bool Solarize(uint8_t level = 128, bool linked = true);
  void HuePalette(float correction = 1.0f);
  bool RedEyeRemove(float strength = 0.8f);
  float Mean();
  void MixFrom(RasterImage& source, int32_t dx, int32_t dy);
  void Mix(RasterImage& source, int32_t op, int32_t dx = 0, int32_t dy = 0, bool mixAlpha = false);
  bool FloodFill(int32_t x, int32_t y, RGBQUAD fill, uint8_t tolerance = 0, uint8_t opacity = 255,
                 bool selectFilledArea = false, uint8_t selectionLevel = 255);
  // Packed triples: first component in the red byte, second in green, third in blue.
  static RGBQUAD RGBtoHSL(RGBQUAD color);
  static RGBQUAD HSLtoRGB(RGBQUAD color);
  static RGBQUAD HSLtoRGB(COLORREF color);
  static RGBQUAD RGBtoYUV(RGBQUAD color);
  static RGBQUAD YUVtoRGB(RGBQUAD color);
  static RGBQUAD RGBtoYIQ(RGBQUAD color);
  static RGBQUAD YIQtoRGB(RGBQUAD color);
  static RGBQUAD RGBtoXYZ(RGBQUAD color);
  static RGBQUAD XYZtoRGB(RGBQUAD color);
  static float HueToRGB(float lo, float hi, float hue);
  // Spaces: 0 RGB, 1 HSL, 2 YUV, 3 YIQ, 4 XYZ.
  bool ConvertColorSpace(int32_t destination, int32_t source);
  bool SplitRGB(RasterImage* r, RasterImage* g, RasterImage* b);
  bool SplitHSL(RasterImage* h, RasterImage* s, RasterImage* l);
  bool SplitYUV(RasterImage* y, RasterImage* u, RasterImage* v);
  bool SplitYIQ(RasterImage* y, RasterImage* i, RasterImage* q);
  bool SplitXYZ(RasterImage* x, RasterImage* y, RasterImage* z);
  bool SplitCMYK(RasterImage* c, RasterImage* m, RasterImage* y, RasterImage* k);
  bool Combine(RasterImage* r, RasterImage* g, RasterImage* b, RasterImage* a, int32_t space = 0);
  // Thresholds: methods 1 within-class variance, 2 minimum error, 3 entropy, 4 moments, 0 mean.
  bool Threshold(uint8_t level);
  bool Threshold(const RasterImage* mask);
  bool Threshold2(uint8_t level, bool direction, RGBQUAD color, bool setAlpha = false);
  int32_t OptimalThreshold(int32_t method = 0, const RECT* box = nullptr,
                           const RasterImage* mask = nullptr);
  bool AdaptiveThreshold(int32_t method = 0, int32_t boxSize = 64, const RasterImage* mask = nullptr,
                         int32_t bias = 0, float balance = 0.0f);
  // Neighbourhood filters; square windows of n pixels, taps outside the picture skipped.
  bool Filter(const int32_t* kernel, int32_t n, int32_t divisor, int32_t offset);
  bool Erode(int32_t n = 3);
  bool Dilate(int32_t n = 3);
  bool Edge(int32_t n = 3);
  bool Contour();
  bool Median(int32_t n = 3);
  bool Noise(int32_t level);
  bool Jitter(int32_t radius = 2);
  bool GaussianBlur(float radius = 1.0f, RasterImage* dst = nullptr);
  bool SelectiveBlur(float radius = 1.0f, uint8_t threshold = 25, RasterImage* dst = nullptr);
  bool UnsharpMask(float radius = 5.0f, float amount = 0.5f, int32_t threshold = 0);
  bool TextBlur(uint8_t threshold = 100, uint8_t decay = 2, uint8_t maxDepth = 5,
                bool horizontal = true, bool vertical = true, RasterImage* dst = nullptr);
  bool Repair(float radius = 0.25f, int32_t iterations = 1, int32_t colorSpace = 0);
  bool RepairChannel(RasterImage* channel, float radius);
  // Kernel length (0 when the radius is out of range); the caller deletes[] the kernel.
  static int32_t MakeGaussianKernel(float radius, float** kernel);
  // length x 256 products kernel[i] * v; the caller deletes[] it.
  static float* MakeKernelLookup(const float* kernel, int32_t length);
  static void BlurLine(const float* lookup, const float* kernel, int32_t length,
                       const uint8_t* source, uint8_t* destination, int32_t n, int32_t bytes);
  void BlurTextEdges(uint8_t threshold, uint8_t decay, uint8_t maxDepth, RasterImage& source,
                     RasterImage& destination, int32_t bytes);
  // Frequency transform of a real and an imaginary gray picture (v stands for v - 128);
  // direction 1 forward, -1 inverse. Any picture pointer may be null.
  bool FFT2(RasterImage* srcReal, RasterImage* srcImag, RasterImage* dstReal, RasterImage* dstImag,
            int32_t direction = 1, bool forcePowerOf2 = true, bool magnitude = true);
  static bool FFT(int32_t direction, int32_t m, double* x, double* y);
  static bool DFT(int32_t direction, int32_t n, double* x, double* y);
  static bool IsPowerOf2(int32_t n);

 protected:
  // Copies a message into the last-error text (at most 255 characters).
  void SetLastError(const char* message);
  // Flushes the stream and reports a write that failed (a full disk) as an error.
  bool EncodeFinish(ByteStream* file);
  // The checks every multi-page encoder makes first: a stream, at least one page, every page a
  // valid image. False with the last-error text set (noPages when there is no page).
  bool CheckEncodePages(ByteStream* file, RasterImage** pages, int32_t count, const char* noPages);
  // A temporary image for operations that build their result apart: this image's info block,
  // the given size and depth, this image's palette. False with the message copied when it fails.
  bool PrepareTemporary(RasterImage& tmp, uint32_t width, uint32_t height, uint32_t bpp);
  // Moves a finished temporary image into dst, or into this image when dst is null.
  void TransferResult(RasterImage& tmp, RasterImage* dst);
  // The selection box when a selection exists, else the whole picture (columns left to
  // right - 1, rows bottom to top - 1).
  RECT WorkingRegion() const;
  // Fills a given dst with a full copy (the "same size" case of resizes and turns).
  void CopyToDst(RasterImage* dst) const;
  uint8_t* RowPointer(int32_t y) const { return info_.pixels + size_t(y) * info_.effWidth; }
  // dst(x, y) takes this picture's pixel (sx, sy), index or colour, with its alpha; a source
  // point outside gives what the checked getters give there.
  void CopyPixelTo(RasterImage& dst, int32_t x, int32_t y, int32_t sx, int32_t sy) const;
  bool Ghosted() const { return info_.ghost != nullptr; }

  uint8_t* dib_;
  BITMAPINFOHEADER header_;
  RASTERINFO info_;
  uint8_t* selection_;
  uint8_t* alpha_;
  RasterImage** layers_;
  RasterImage** frames_;
  int32_t frameSlots_;  // length of the frame array; the info block's count is the file's

  // Appends a decoded frame to the frame array (taking it over); false when memory runs out.
  bool FrameAppend(RasterImage* frame);

 private:
  void CopyPaletteFrom(const RasterImage& source);
  // An 8-bit gray picture of this size carrying this image's info, selection and alpha.
  bool PrepareGray8(RasterImage& tmp);
  void SetDibPelsPerMeter();
  uint32_t DumpInfo(uint8_t* out) const;
  bool FramesDumpable() const;
  void UnDumpInfo(const uint8_t* in);
  bool DitherErrorDiffusion(RasterImage& tmp, int32_t method);
  bool AreaAveragingShrink(RasterImage& tmp, int32_t newWidth, int32_t newHeight, float xScale,
                           float yScale);
  bool TurnQuarter(RasterImage* dst, bool left);
  // Channel pictures of each pixel in a space (0..4), or cyan, magenta, yellow, black (5).
  bool SplitChannels(RasterImage* first, RasterImage* second, RasterImage* third,
                     RasterImage* fourth, int32_t space);
  // 1-bit picture of gray > level, or gray > the mask's value when a mask is given.
  bool ThresholdBy(int32_t level, const RasterImage* mask);
  // A full copy for filters that read this picture while writing the copy.
  bool MakeWorkCopy(RasterImage& copy);
  // Erode (0), dilate (1) or edge (2) over a window of n.
  bool WindowMinMax(int32_t n, int32_t kind);
  // Blurs work on 24-bit or 8-bit gray pictures: others are widened and later narrowed back.
  bool WidenForBlur(std::vector<RGBQUAD>& keptPalette, uint32_t& oldBpp);
  static bool NarrowAfterBlur(RasterImage& img, const std::vector<RGBQUAD>& keptPalette,
                              uint32_t oldBpp, bool errorDiffusion);
};
