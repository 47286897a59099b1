#pragma once
// Documents and pages of the PDF library, on qpdf. Every call raises PDFLException on failure;
// callers bracket their calls with PDFLTry. Page numbers are zero-based.
#include "ASError.h"
#include "ASFixed.h"
#include "ASText.h"
#include "CosObj.h"

#include <cstdint>
#include <string>
#include <vector>

struct PDDocRec;
using PDDoc = PDDocRec*;
struct PDPageRec;
using PDPage = PDPageRec*;

// Called by PDDocOpenEx when the document is encrypted and the empty password does not open it. The
// procedure asks PDDocPermRequest with passwords and returns true once one was granted.
using PDAuthProc = bool (*)(PDDoc doc, void* clientData);

// doRepair: a damaged cross-reference table is rebuilt in memory.
PDDoc PDDocOpenEx(ASPathName path, ASFileSys fileSys, PDAuthProc authProc, void* clientData, bool doRepair);
// How many times documents were read from files in this process (each password tried reads the file
// again): tells a caller that meant to read a file once whether something read it again.
int64_t PDDocFileReadCount();
// How many times documents' files were opened in this process. Files stay open while documents
// read them, as many as the limit of open files allows; past it, the least recently read are
// closed and opened again when next read.
int64_t PDDocFileOpenCount();

enum : int32_t { PDPermReqObjDoc = 1 };
// Open: unlock an encrypted document. Secure: change its security; a document that opened without a
// password (it has only an owner password) needs its owner password for that first (a null authData
// only asks whether it is still needed).
enum : int32_t { PDPermReqOprSecure = 7, PDPermReqOprOpen = 8 };
using PDPermReqStatus = int32_t;
constexpr PDPermReqStatus PDPermReqGranted = 0;
constexpr PDPermReqStatus PDPermReqDenied = -1;

// authData: the password, NUL-terminated UTF-16. It is tried in the encoding the document's security
// handler requires (PDFDocEncoding up to AES-128, UTF-8 for AES-256), then in the encodings broken
// writers are known to use. A granted open request unlocks the document.
PDPermReqStatus PDDocPermRequest(PDDoc doc, int32_t object, int32_t operation, const void* authData);

// A new document without pages and without an information dictionary.
PDDoc PDDocCreate();
// A document read from a copy of PDF bytes in memory; an encrypted one is refused
// (kPDErrNeedPassword).
PDDoc PDDocOpenFromMemory(const std::string& bytes);
// Always releases the caller's handle, also when the document is in a bad state.
void PDDocClose(PDDoc doc);

int32_t PDDocGetNumPages(PDDoc doc);
// Whether the page tree of the file was damaged when it was opened: missing, or mended (entries that
// are no pages left out, loops cut, unreadable pages made blank, lost pages hung back). A document
// without pages whose tree was damaged lost its pages; one whose tree was sound has none.
bool PDDocPageTreeWasDamaged(PDDoc doc);
CosDoc PDDocGetCosDoc(PDDoc doc);

// The raw bytes of an entry of the information dictionary (no terminator added when buffer is null).
// Returns the entry's length; 0 when the entry is absent or not a string. With a buffer, at most
// bufferSize - 1 bytes are copied, followed by a terminator.
int32_t PDDocGetInfo(PDDoc doc, const char* key, char* buffer, int32_t bufferSize);

enum : int32_t { PDBeforeFirstPage = -1, PDLastPage = -2 };
enum : uint16_t { PDInsertBookmarks = 0x1, PDInsertThreads = 0x2 };

// Inserts pages startPage .. startPage + numPages - 1 of source after page mergeAfterThisPage of doc.
// The pages come whole (content, resources, annotations and links, form fields); with
// PDInsertBookmarks the bookmarks of source that lead to an inserted page come along, with
// PDInsertThreads its article threads, holding the beads on inserted pages.
void PDDocInsertPages(PDDoc doc, int32_t mergeAfterThisPage, PDDoc source, int32_t startPage, int32_t numPages,
                      uint16_t insertFlags, void* progressMonitor, void* progressClientData, void* cancelProc,
                      void* cancelClientData);

// Carries what source holds beside its pages over to doc, for the pages of doc copied from source:
// the information dictionary, metadata and the other catalog entries (language, mark information,
// output intents, layers, viewer settings, ...), bookmarks and page labels of the copied pages
// (renumbered by where the copies are), name trees (attachments, scripts; destinations only to copied
// pages), article threads and the logical structure of the copied pages. What doc has already stays.
void PDDocCopyDocumentLevel(PDDoc doc, PDDoc source);
// The same for a merge of sources whose pages doc holds (bookmarks and threads came with the pages):
// the first source's information, metadata, catalog entries, name trees and structure (while no
// other source is tagged), each source's page labels on its pages, every source's attachments.
void PDDocCopyDocumentLevelOfMerge(PDDoc doc, const std::vector<PDDoc>& sources);

enum : uint16_t { PDSaveFull = 0x01, PDSaveCollectGarbage = 0x20 };

struct PDDocSaveParamsRec {
  uint32_t size = sizeof(PDDocSaveParamsRec);
  uint16_t saveFlags = 0;
  ASPathName newPath = nullptr;
  ASFileSys fileSys = nullptr;
  uint16_t saveFlags2 = 0;
  // Refuse (kASErrFileExists) instead of replacing a file that is already there.
  bool keepExisting = false;
};
using PDDocSaveParams = PDDocSaveParamsRec*;

// A full save to newPath: written to a temporary file in the same folder and renamed into place when
// complete, so a failure leaves neither a partial file nor a changed target. A target that is the file
// of a document whose content this document carries is refused (kASErrSameFile) before writing.
void PDDocSaveWithParams(PDDoc doc, PDDocSaveParams params);

// Standard security handler.
enum : int32_t {
  pdPermOpen = 0x1,          // open without a password
  pdPermSecure = 0x2,        // change the security
  pdPermPrint = 0x4,
  pdPermEdit = 0x8,
  pdPermCopy = 0x10,
  pdPermEditNotes = 0x20,
  pdPermFillAndSign = 0x100,
  pdPermAccessible = 0x200,
  pdPermDocAssembly = 0x400,
  pdPermHighPrint = 0x800,
};
constexpr int32_t pdPermAllowAll = 0xF3C;

enum : int32_t { cryptMethodRC4 = 2, cryptMethodAESV2 = 6 };

struct StdSecurityDataRec {
  uint32_t size = sizeof(StdSecurityDataRec);
  bool newUserPW = false;
  bool hasUserPW = false;
  char userPW[256] = {};   // UTF-8
  bool newOwnerPW = false;
  bool hasOwnerPW = false;
  char ownerPW[256] = {};  // UTF-8
  int32_t perms = pdPermAllowAll;
  int32_t keyLength = 5;   // bytes
  int32_t revision = 2;
  bool encryptMetadata = true;
  int32_t encryptMethod = cryptMethodRC4;
  int16_t encryptAttachmentsOnly = 0;
  int32_t version = 1;     // V of the encryption dictionary
};
using StdSecurityData = StdSecurityDataRec*;

// Saves of doc keep the security of source as it is (handler, passwords, permissions) until
// PDDocSetNewCryptHandler or PDDocSetNewSecurityData changes it; nothing when source is not encrypted.
void PDDocCopySecurity(PDDoc doc, PDDoc source);

// Only "Standard" exists; ASAtomNull removes the security: the next save writes no encryption.
void PDDocSetNewCryptHandler(PDDoc doc, ASAtom handler);
// A new record, all permissions granted; the caller owns it until PDDocSetNewSecurityData.
StdSecurityData PDDocNewSecurityData(PDDoc doc);
void PDDocReleaseSecurityData(StdSecurityData data);
// Takes ownership of data; applied at the next save. Passwords that the revision's encoding cannot
// hold raise kPDErrBadPassword here, before anything is written.
void PDDocSetNewSecurityData(PDDoc doc, StdSecurityData data);

// What page rendering needs to open the same file again: the file's UTF-8 path ("" for a document
// made in memory) and the password bytes that opened it ("" when none was needed).
const std::string& PDDocGetFilePath(PDDoc doc);
const std::string& PDDocGetOpenPassword(PDDoc doc);
// The document as it stands (also one made or changed in memory), as PDF bytes without encryption.
std::string PDDocSaveToMemory(PDDoc doc);

// Pages.
PDPage PDDocAcquirePage(PDDoc doc, int32_t pageNum);
void PDPageRelease(PDPage page);
PDDoc PDPageGetDoc(PDPage page);
// The media box; the crop box falls back to it and is clipped to it. Rectangles are normalised.
void PDPageGetMediaBox(PDPage page, ASFixedRect* box);
void PDPageGetCropBox(PDPage page, ASFixedRect* box);
void PDPageSetMediaBox(PDPage page, const ASFixedRect* box);
// The media box of page becomes the crop box of source (clipped to its media box as above), with the
// numbers exactly as source has them: boxes of any size, no fixed-point rounding.
void PDPageSetMediaBoxToCropBoxOf(PDPage page, PDPage source);
// 0, 90, 180 or 270.
int32_t PDPageGetRotate(PDPage page);
// User space to points with y down and the origin at the top-left corner of the crop box as it is
// shown, the page's rotation applied.
void PDPageGetFlippedMatrix(PDPage page, ASFixedMatrix* matrix);
// The flipped matrix of a page shown with the given crop box and rotation (0, 90, 180 or 270), for
// pages whose geometry was read elsewhere.
ASFixedMatrix PDFlippedMatrixFor(const ASFixedRect& crop, int32_t rotate);
void PDPageSetRotate(PDPage page, int32_t angle);
// The page dictionary, and its resources (inherited from the page tree; null when there are none).
CosObj PDPageGetCosObj(PDPage page);
CosObj PDPageGetCosResources(PDPage page);
// The zero-based number of the page whose dictionary this is; -1 when it is no page of its document.
int32_t PDPageNumFromCosObj(CosObj page);
// A new empty page after afterPageNum (PDBeforeFirstPage: first).
PDPage PDDocCreatePage(PDDoc doc, int32_t afterPageNum, ASFixedRect mediaBox);
// Draws a picture of 8-bit red, green and blue samples (rows top first, width x height x 3 bytes)
// into a rectangle of the page's user space (lower-left corner and size, in points), after what the
// page draws already. Raises kASErrBadParm for an empty picture or samples of the wrong length.
void PDPageDrawRGBImage(PDPage page, const std::string& rgb, int32_t width, int32_t height, double left,
                        double bottom, double drawWidth, double drawHeight);
// A whole copy of page (content, resources, annotations and links, form fields) after afterPageNum.
PDPage PDDocCopyPage(PDDoc doc, int32_t afterPageNum, PDPage page);

// Makes every following PDDocInsertPages raise, so callers' fallbacks can be tested.
void PDDocSimulateInsertPagesFailure(bool fail);

// The document's warnings (repairs, damage skipped, content skipped at a limit of the layer), oldest
// first, taken out of the document; and how many there were since it was opened. Each document keeps
// its own, so documents read on several threads never mix them.
std::vector<std::string> PDDocTakeWarnings(PDDoc doc);
int64_t PDDocGetWarningCount(PDDoc doc);
