#pragma once
// The document's image list: every picture the page reader made, encoded once and shared by the
// page objects that show it. Records live until the list is cleared (at the start of each page
// unless image data is kept), so page objects must never outlive the clearing; records of image
// objects may be kept past it for reuse, but only as new records of a later page.
#include <cstdint>
#include <vector>

#include "PDFImageData.h"
#include "RasterTypes.h"

class DocumentContext;

class PDFImageList {
 public:
  // context: options (output type) and statistics; may be null.
  explicit PDFImageList(DocumentContext* context = nullptr) : context_(context) {}
  PDFImageList(const PDFImageList&) = delete;
  PDFImageList& operator=(const PDFImageList&) = delete;
  ~PDFImageList() { ClearImageData(); }

  void SetContext(DocumentContext* context) { context_ = context; }
  DocumentContext* GetContext() const { return context_; }

  // Whether a picture of that many pixel bytes may wait unencoded on this page: all such pictures
  // together stay within a bound, past which pictures are encoded as they are read.
  bool HoldPending(size_t bytes);
  // The first record made from that image object; null for -1 or when there is none.
  PDF_IMAGE_DATA* FindImage(int32_t sourceId) const;
  // The record to use instead of record: an identical generated picture already in the list (record
  // is then freed), or record itself, appended.
  PDF_IMAGE_DATA* InternImageData(PDF_IMAGE_DATA* record);
  // Wraps PNG bytes (malloc'ed; taken over, also on failure) as a generated record, interned.
  PDF_IMAGE_DATA* NewImageData(unsigned char* encoded, int32_t size, int32_t width, int32_t height,
                               int32_t transparentColour, bool grey);
  // Frees every record, whatever its reference count.
  void ClearImageData();
  // Frees the page's records but keeps those marked reusable (up to a bound) for the next page: a
  // picture that every page repeats is then decoded and encoded once.
  void ClearPageImageData();
  // record, made from its image object alone, may serve the same object on later pages.
  void MarkReusable(PDF_IMAGE_DATA* record);
  // A kept record of that image object, taken into the list as a new picture; null when none is kept.
  PDF_IMAGE_DATA* ReuseImage(int32_t sourceId);

  int32_t GetCount() const { return static_cast<int32_t>(records_.size()); }
  PDF_IMAGE_DATA* GetAt(int32_t i) const { return records_[static_cast<size_t>(i)]; }
  // The document's picture numbers: never reset.
  int32_t NextImageId() { return imageCounter_++; }

 private:
  void FreeKept();

  // A record that may serve later pages, with the output type it was made for.
  struct Reusable {
    PDF_IMAGE_DATA* record;
    int32_t outputType;
  };

  std::vector<PDF_IMAGE_DATA*> records_;
  std::vector<Reusable> reusable_;  // of records_
  std::vector<Reusable> kept_;      // oldest first, owned
  int32_t imageCounter_ = 0;
  size_t pendingBytes_ = 0;  // of pictures made pending on this page
  DocumentContext* context_;
};

// Turns a packed bitmap (and an alpha plane of one byte per pixel, rows as the bitmap's) into an
// encoded record. Takes ownership of dib and alpha (both malloc'ed) in every case. With a list, a
// record already made from sourceId is returned as it is, and a new one is interned; without, the
// caller owns the result. Null when the picture cannot be encoded.
PDF_IMAGE_DATA* create_image_data(int32_t sourceId, BITMAPINFOHEADER* dib, int32_t width, int32_t height,
                                  int32_t bitsPerPixel, int32_t transparentColour, uint8_t* alpha, int32_t alphaWidth,
                                  int32_t alphaHeight, bool forcePng, int32_t dpi, PDFImageList* list);

// Distinct colours of a 24-bit bitmap when there are at most two (1 or 2; 0 for an empty bitmap),
// else -1; colours whose channels differ by at most 1 count as one.
int dibcountcolors(const BITMAPINFOHEADER* dib);
