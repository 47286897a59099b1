#pragma once
// A picture of the page made ready for a writer: turned upright and unmirrored in its pixels,
// reduced to a resolution the output can use, greyed on request, and always JPEG or PNG bytes.
#include <cstdint>
#include <vector>

#include "ConversionOptions.h"

struct PDF_IMAGE_DATA;

// A picture as the page model keeps it.
struct WriterPictureSource {
  const uint8_t* data = nullptr;
  int32_t size = 0;
  // The record, whose pixels may not be encoded yet (data is then null): a picture to be changed
  // starts from them, one wanted as it is has the record encoded.
  PDF_IMAGE_DATA* record = nullptr;
  int32_t format = 0;  // 0 packed bitmap, 1 JPEG, 2 PNG, 3 GIF
  int32_t pixelWidth = 0;
  int32_t pixelHeight = 0;
  int32_t transparentColor = -1;
  bool masked = false;  // keeps a mask or colour key
  bool grey = false;
};

// Where it is shown: its turn (16.16 degrees) and mirroring, and the unturned frame it fills
// (width and height in twips).
struct WriterPicturePlacement {
  int32_t angle = 0;
  bool mirrored = false;
  int32_t frameWidth = 0;
  int32_t frameHeight = 0;
};

// What the writer receives: the bytes (the source's own, or encoded here), and what is still to
// be done by whoever shows them.
struct WriterPicture {
  std::vector<uint8_t> encoded;  // bytes made here; empty when the source's bytes are used
  const uint8_t* data = nullptr;
  int32_t size = 0;
  int32_t format = 0;  // 1 JPEG or 2 PNG
  int32_t pixelWidth = 0;
  int32_t pixelHeight = 0;
  int32_t angle = 0;
  bool mirrored = false;
};

// The source of a record of the page model.
WriterPictureSource WriterPictureSourceOf(PDF_IMAGE_DATA* record);

// Whether the output shows no picture of this many pixels as it is, wherever it stands: books show
// at most 600 x 800 pixels (800 x 600 turned), so each placement is reduced and encoded again.
bool EveryPlacementIsReduced(PDFDocumentOutputType outputType, int32_t pixelWidth, int32_t pixelHeight);

// Whether this output's writers seldom take a colour picture's PNG bytes as they are: low
// resolution outputs reduce most pictures, the others encode an unmasked one again as JPEG, and
// plain text writes none.
bool WritersRarelyTakeAsItIs(PDFDocumentOutputType outputType, bool masked);

// False when the picture is not to be written: no bytes, too small for a book, or neither JPEG
// nor PNG bytes could be had for it.
bool PrepareWriterPicture(const WriterPictureSource& source, const WriterPicturePlacement& placement,
                          PDFDocumentOutputType outputType, int32_t conversionFlags, int32_t* statistics,
                          WriterPicture* picture);
