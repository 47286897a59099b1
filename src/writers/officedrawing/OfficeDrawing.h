#pragma once
// The drawing layer of the Office 97 writers (Word documents and Excel workbooks): it collects
// shapes (freeform paths, pictures, text effects, text boxes) with their OfficeArt property
// tables and a store of the pictures, and writes them as OfficeArt records. Positions are twips
// (y down), line widths EMU, colours 0x00BBGGRR, opacities 16.16.
#include <cstdint>
#include <memory>
#include <vector>

#include "BlipStoreEntry.h"
#include "FSPA.h"
#include "MSWordCharFormat.h"
#include "MSWordImage.h"
#include "MSWordTextBox.h"
#include "OfficeDrawingMemFile.h"
#include "OfficeDrawingShape.h"

namespace ole {
class CompoundStream;
}

class OfficeDrawing {
 public:
  // A point of the path being collected: its segment word is type << 13 | count.
  struct PathPoint {
    int32_t x = 0;
    int32_t y = 0;
    uint16_t segment = 0;
    int Type() const { return segment >> 13; }
    int Count() const { return segment & 0x1FFF; }
  };
  enum PathPointType { kLineTo = 0, kCurveTo = 1, kMoveTo = 2, kClose = 3, kEnd = 4, kVertex = 7 };
  // An Excel shape to write and where its container landed.
  struct SheetShape {
    int32_t spid = 0;
    int64_t offset = 0;
  };
  static constexpr int32_t kFirstShapeId = 1026;
  // Longer paths are still written, but the drawing no longer counts as complete.
  static constexpr uint32_t kMaxCompleteVertices = 9216;
  // The most points and segments one shape holds: a longer path is painted as several shapes.
  static constexpr uint32_t kMaxWrittenVertices = 65535;
  static constexpr uint32_t kMaxWrittenSegments = 65528;

  OfficeDrawing();
  // Back to a new drawing: no shapes, no pictures, shape ids from 1026, complete, default styles.
  void Reset();

  void BeginPath();
  void MoveTo(int32_t x, int32_t y);
  void LineTo(int32_t x, int32_t y);
  void CurveTo(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3);
  void ClosePath();

  void SetLineStyle(int32_t width, int32_t dashing, int32_t join, int32_t cap, int32_t miterLimit,
                    bool stroked, int32_t color, int32_t opacity);
  // The picture bytes are copied: the caller's buffer need not outlive the call. Pictures other
  // than JPEG and PNG are not used.
  void SetFillStyle(bool filled, int32_t color, int32_t opacity, int32_t pictureWidth,
                    int32_t pictureHeight, int32_t pictureFormat, const uint8_t* pictureData,
                    int32_t pictureSize);

  // Each adds a shape and fills *anchor; false when nothing was added. Client-anchor bytes
  // longer than 32 are not stored. A path beyond one shape's limits is painted in pieces: each
  // PaintPath adds the next while PathPiecesLeft() says more remain.
  bool PaintPath(FSPA* anchor, bool anchoredToParagraph, int32_t paragraphTop, bool behindText,
                 const char* link, const uint8_t* clientAnchor, int anchorLength);
  bool PathPiecesLeft() const { return !pieces_.empty(); }
  // A path cut into pieces within one shape's limits: whole subpaths in order; not filled, a
  // subpath too long on its own is cut into pieces sharing their joining points. Filled, the
  // pieces must lie apart; else a path filled only (of straight edges) is cut into bands across
  // the page, and any other stays whole.
  static std::vector<std::vector<PathPoint>> SplitPath(const std::vector<PathPoint>& path, bool filled,
                                                       bool stroked);
  static std::vector<std::vector<PathPoint>> FilledInBands(const std::vector<PathPoint>& path);
  // Uses the placement fields of image (paragraphAnchor, paragraphTop, behindDocument). Only
  // JPEG and PNG pictures are taken.
  bool AddPicture(FSPA* anchor, const MSWordImage& image, const char* link,
                  const uint8_t* clientAnchor, int anchorLength);
  bool AddTextShape(FSPA* anchor, int32_t left, int32_t top, int32_t right, int32_t bottom,
                    const MSWordCharFormat& format, int32_t rotation, int32_t zOrder,
                    const char16_t* text, const char* link, const uint8_t* clientAnchor,
                    int anchorLength);
  bool AddTextBox(FSPA* anchor, const MSWordTextBox* box, bool anchoredToParagraph,
                  int32_t paragraphTop, const uint8_t* clientAnchor, int anchorLength,
                  int32_t textId);
  // Word: the text of the text box with this shape id is the number-th (1-based) of the
  // text-box story; 0 for none yet. Sets its text id (when it has one) and its client text box.
  void SetTextBoxText(int32_t spid, int32_t number);
  // Excel: the client anchor of the shape with this id; its client data becomes empty.
  void SetShapeClientData(int32_t spid, const uint8_t* bytes, int length);

  // Word: the pictures not yet written, as BLIP records at the end of the stream (the stream
  // the picture store points into). False when the stream refused a write.
  bool WriteBlips(ole::CompoundStream& stream);
  // Word: the drawing group and the drawing of the main document, at the current position of
  // the stream; the shapes are written and freed.
  bool WriteWordDrawings(ole::CompoundStream& stream);
  // Excel: the drawing group with the pictures inside it.
  void WriteDrawingGroup(OfficeDrawingMemFile& out);
  // Excel: one sheet's drawing with the listed shapes; each entry's offset is set to where its
  // shape's container starts.
  void WriteSheetDrawing(OfficeDrawingMemFile& out, SheetShape* shapes, int count);

  // Persisted hyperlink-object bytes for a link, empty when there is none.
  static std::vector<uint8_t> MakeHyperlinkData(const char* link);

  bool IsComplete() const { return complete_; }
  // Since the drawing was reset: paths painted with more than kMaxCompleteVertices points, paths
  // painted as several shapes, and paths written without their points (filled, beyond one
  // shape's limits, and not in pieces that lie apart: drawn as their box).
  int32_t LongPaths() const { return longPaths_; }
  int32_t SplitPaths() const { return splitPaths_; }
  int32_t PathsWithoutPoints() const { return pathsWithoutPoints_; }
  int32_t LastShapeId() const { return lastShapeId_; }
  const std::vector<PathPoint>& Path() const { return path_; }
  const std::vector<std::unique_ptr<OfficeDrawingShape>>& Shapes() const { return shapes_; }
  const std::vector<BlipStoreEntry>& Blips() const { return blips_; }

 private:
  struct LineStyle {
    int32_t width = 9525;
    int32_t dashing = 0;
    bool stroked = true;
    int32_t color = 0;
    int32_t opacity = 0x10000;
    int32_t join = 2;
    int32_t miterLimit = 0x80000;
    int32_t cap = 2;
  };
  struct FillStyle {
    bool filled = true;
    int32_t color = 0xFFFFFF;
    int32_t opacity = 0x10000;
    int32_t pictureWidth = 0, pictureHeight = 0;
    int32_t pictureFormat = 2;
    std::vector<uint8_t> picture;
  };

  void AddPathPoint(int32_t x, int32_t y, int type, int count);
  OfficeDrawingShape* NewShape(uint16_t type, int32_t flags);
  // Where the unwritten shape with this id is in the list, or the list's size; ids usually follow
  // the list, so most finds are direct.
  size_t FindShape(int32_t spid) const;
  // A store entry for a JPEG or PNG picture; returns its 1-based index, 0 when refused.
  uint32_t AddBlip(int32_t format, const uint8_t* data, size_t size);
  void ApplyFillStyle(OfficeDrawingShape& shape);
  void ApplyLineStyle(OfficeDrawingShape& shape);
  // Adds the hyperlink property; true when the link was attached.
  bool AttachHyperlink(OfficeDrawingShape& shape, const char* link);
  void WriteShape(OfficeDrawingMemFile& out, const OfficeDrawingShape& shape, bool excel);
  void WriteDgg(OfficeDrawingMemFile& out);

  LineStyle line_;
  FillStyle fill_;
  std::vector<PathPoint> path_;
  std::vector<std::vector<PathPoint>> pieces_;  // of a split path, the last to paint first
  std::vector<std::unique_ptr<OfficeDrawingShape>> shapes_;
  std::vector<BlipStoreEntry> blips_;
  bool complete_ = true;
  int32_t longPaths_ = 0;
  int32_t splitPaths_ = 0;
  int32_t pathsWithoutPoints_ = 0;
  int32_t lastShapeId_ = kFirstShapeId - 1;
  int32_t textBoxCount_ = 0;
};
