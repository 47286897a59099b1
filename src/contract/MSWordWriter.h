#pragma once
// The one interface through which the export driver writes every word-processor-like output
// (Word, RTF, Excel, EPUB, MOBI). A writer sees only these calls and their records.
//
// Units: twips (1440 per inch) on the page, origin top-left, y down; line widths in EMU (635 per
// twip); opacities and the miter limit 16.16 fixed (0x10000 = opaque); rotations 16.16 degrees;
// colours 0x00BBGGRR with -1 for none; font sizes in half-points. Text is UTF-16 and
// zero-terminated; links are narrow zero-terminated strings or null.
//
// Records and strings belong to the caller and live only for the call, except the picture of
// SetFillStyle, which stays valid until the next PaintPath has returned. A writer changes nothing
// in a record except the placement scratch fields of MSWordImage.
//
// Order of calls a writer may rely on:
//  1. Open first; when it fails no other call follows.
//  2. SetTitle, SetSubject, SetAuthor, SetKeywords (each only when present), then SetApplicationName.
//  3. Per page: BeginPage, content, EndPage.
//  4. After the last page: Succeeded, then Close. A cancel gives Close without Succeeded, and Close
//     may come twice.
// Within a page SetLineStyle and SetFillStyle come before every path, picture, text shape and text
// run; SetCharFormat before each piece of text. Brackets (path, paragraph, text box, flow region,
// table/row/cell) nest properly; a reserved frame (BeginTextBox without content) is the only
// unpaired call.
#include <cstdint>

#include "MSWordCharFormat.h"
#include "MSWordImage.h"
#include "MSWordParaFormat.h"
#include "MSWordTableCell.h"
#include "MSWordTextBox.h"

class MSWordWriter {
 public:
  virtual ~MSWordWriter() = default;

  // Creates the output at exactly this path (closing any output still open); flags are the
  // document's conversion flags word. False: nothing was created and no further call follows.
  virtual bool Open(const char16_t* path, int32_t flags) = 0;
  // Writes what is pending and closes the output. False when anything written since Open failed
  // (a write error, a full disk, memory): the output must not be used. A second call with nothing
  // open does nothing and returns true.
  virtual bool Close() = 0;
  virtual void SetApplicationName(const char16_t* text) = 0;
  virtual void SetKeywords(const char16_t* text) = 0;
  virtual void SetAuthor(const char16_t* text) = 0;
  virtual void SetSubject(const char16_t* text) = 0;
  virtual void SetTitle(const char16_t* text) = 0;
  // The writer's verdict on the whole output, asked once after the last page and before Close.
  virtual bool Succeeded() = 0;

  virtual void BeginPage(int32_t width, int32_t height, int32_t marginLeft, int32_t marginTop,
                         int32_t marginRight, int32_t marginBottom) = 0;
  virtual void EndPage(bool isLastPage) = 0;

  // BeginPath, segments, exactly one PaintPath; painted with the line and fill style in force.
  virtual void BeginPath() = 0;
  virtual int32_t PaintPath(bool behindText, const char* link) = 0;  // a shape id; callers ignore it
  virtual void MoveTo(int32_t x, int32_t y) = 0;
  virtual void LineTo(int32_t x, int32_t y) = 0;
  virtual void CurveTo(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) = 0;
  virtual void ClosePath() = 0;

  virtual void SetCharFormat(const MSWordCharFormat* format) = 0;
  // Inside a text box, flow region or cell the paragraph flows; elsewhere it is a positioned frame.
  // False: not started, and the caller skips that line's text.
  virtual bool BeginParagraph(const MSWordParaFormat* format) = 0;
  virtual void WriteText(const char16_t* text) = 0;
  // noBreak: leave out the paragraph mark where the text flows on (inside a flow region).
  virtual void EndParagraph(bool noBreak) = 0;

  // Returns the box's id, -1 on failure. Called without content and without EndTextBox it
  // reserves a frame whose content comes later with that id in anchorId.
  virtual int32_t BeginTextBox(const MSWordTextBox* box) = 0;
  virtual void EndTextBox() = 0;
  // The writer may fill the image's placement scratch fields. Returns a shape id; callers ignore it.
  virtual int32_t InsertImage(MSWordImage* image, const char* link) = 0;
  // A line of text drawn as a shape in the unrotated frame, turned by rotation.
  virtual void WriteTextShape(int32_t left, int32_t top, int32_t right, int32_t bottom,
                              const MSWordCharFormat* format, int32_t rotation, int32_t zOrder,
                              const char16_t* text, const char* link) = 0;

  // width EMU; dash 0 solid, 1 dash 3:1, 2 dot 1:1, 3 dash-dot, 4 dash-dot-dot, 5 dot 1:3,
  // 6 dash 4:3, 7 long dash 8:3, 8 dash-dot 4-3-1-3, 9 long dash-dot, 10 long dash-dot-dot;
  // join 0 bevel, 1 miter, 2 round; cap 0 round, 1 square, 2 flat.
  virtual void SetLineStyle(int32_t width, int32_t dash, int32_t join, int32_t cap, int32_t miterLimit,
                            bool stroked, int32_t color, int32_t opacity) = 0;
  // With pictureData the shapes that follow are filled with that picture (MSWordPictureFormat,
  // pixel size, byte count).
  virtual void SetFillStyle(bool filled, int32_t color, int32_t opacity, int32_t pictureWidth,
                            int32_t pictureHeight, int32_t pictureFormat, const uint8_t* pictureData,
                            int32_t pictureSize) = 0;

  // A table whose grid origin is at page position (x, y): BeginTable, per row BeginRow, per cell
  // BeginCell ... EndCell (content as a flow region), EndRow, then EndTable.
  virtual void BeginTable(int32_t x, int32_t y) = 0;
  virtual void EndTable() = 0;
  virtual void BeginRow() = 0;
  virtual void EndRow(int32_t rowHeight, bool isLastRow) = 0;
  virtual void BeginCell() = 0;
  virtual void EndCell(const MSWordTableCell* cell) = 0;
  virtual void SetCellPadding(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;

  // Paragraphs between the two flow as running text inside the rectangle.
  virtual void BeginFlowRegion(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
  virtual void EndFlowRegion() = 0;
};
