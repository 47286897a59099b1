#pragma once
// One encoded picture (bitmap, JPEG, PNG or GIF bytes) of the page model, shared by the page objects
// that show it and owned by the document's image list. Reference counts only inform: the list frees
// its records whatever their count.
#include <cstdint>

struct PDFPendingPicture;

enum PDFPictureFormat : int32_t {
  PDFPICTURE_DIB = 0,  // packed device-independent bitmap: header, palette, bits
  PDFPICTURE_JPEG = 1,
  PDFPICTURE_PNG = 2,
  PDFPICTURE_GIF = 3,
};

struct PDF_IMAGE_DATA {
  int32_t sourceId = -1;  // object number of the image it was read from, -1 none
  int32_t width = 0;      // pixels
  int32_t height = 0;
  int32_t transparentColor = -1;  // 0x00BBGGRR, -1 none
  int32_t singleColor = -1;       // the picture's only colour, -1 when it has several
  bool masked = false;            // drawn through an alpha plane or a colour key
  unsigned char* encoded = nullptr;  // malloc'ed, owned by the record; null while pending
  int32_t encodedSize = 0;
  PDFPendingPicture* pending = nullptr;  // pixels not encoded yet (owned), see imagedataencode
  int32_t format = PDFPICTURE_DIB;
  int32_t imageId = 0;
  bool grey = false;
  bool saved = false;  // written out already by an export that writes each picture once
  int32_t referenceCount = 0;
};

// Reference count + 1; false for null.
bool imagedataaddref(PDF_IMAGE_DATA* record);
// Reference count - 1; the record is never freed by its count.
void imagedatarelease(PDF_IMAGE_DATA* record);
// Frees the encoded bytes, the pending pixels and the record (made with new).
void freeimagedata(PDF_IMAGE_DATA* record);
// Encodes pending pixels into the record's bytes and drops them; true when the record has bytes.
bool imagedataencode(PDF_IMAGE_DATA* record);
// The bytes the record holds: encoded, or pixels still pending.
int64_t imagedataheldbytes(const PDF_IMAGE_DATA& record);
