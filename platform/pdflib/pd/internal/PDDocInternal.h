#pragma once
// The records behind PDDoc and PDPage, for the files of this layer only.
#include "PDDoc.h"
#include "cos/internal/CosInternal.h"
#include "FileText.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFOutlineDocumentHelper.hh>

#include <map>
#include <memory>
#include <utility>
#include <vector>

class DocLevelIndex;

struct FileIdentity {
  unsigned long long device = 0;
  unsigned long long inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// Whether path names an existing file; its identity in *id.
bool GetFileIdentity(const std::string& path, FileIdentity* id);

// The byte strings a typed password may stand for, the one the revision (0 when unknown) requires
// first.
std::vector<std::string> PasswordCandidates(const std::u16string& password, int revision);

// Whether path is a file that can be read again (a pipe gives its data once).
bool IsRegularFile(const std::string& path);

// One qpdf document and what the layer keeps beside it. Shared by the document handle, its pages and
// the documents that copied from it (qpdf reads copied stream data from the source at save time).
struct PDDocData : CosDocRec {
  PDDocData();
  // The object of the file (as q read it) whose text is damaged, as far as it reads: see
  // CosDocRec::salvage.
  QPDFObjectHandle SalvageObject(QPDF& q, QPDFObjGen og);
  // The objects of q whose text the file holds, in order: where q's table or the file's table read
  // without repair puts them, or where a header of theirs stands in the file's text.
  std::vector<QPDFObjGen> ObjectsWithText(QPDF& q);
  // Where the objects of the document xrefOf stand in the file, for SalvageObject.
  const QPDF* xrefOf = nullptr;
  std::map<QPDFObjGen, QPDFXRefEntry> xref;
  // Where the file's cross-reference table, read without repair, puts objects (repair forgets those
  // whose header is damaged); filled when the page tree is mended.
  std::map<QPDFObjGen, qpdf_offset_t> listedOffsets;
  // The text of the file as read (the patched bytes, when there are), for SalvageObject.
  FileText& Text();

  std::string path;                            // UTF-8; empty for a created document
  std::string openPassword;
  // The file with its encryption's key length made explicit, read in its place; null when not needed.
  std::shared_ptr<const std::string> patchedBytes;
  int encryptionRevision = 0;                  // of the file as opened; 0 when not encrypted
  bool pageTreeDamaged = false;                // see PDDocPageTreeWasDamaged
  bool ownerAuthorized = true;                 // may change the security: see PDPermReqOprSecure
  bool pushedInheritedAttributes = false;
  std::vector<FileIdentity> inputFiles;        // files whose content this document carries
  std::vector<std::shared_ptr<PDDocData>> sources;
  std::unique_ptr<StdSecurityDataRec> newSecurity;
  std::shared_ptr<PDDocData> securitySource;   // whose encryption saves keep when newSecurity is null
  std::unique_ptr<QPDFAcroFormDocumentHelper> acroForm;
  std::unique_ptr<QPDFOutlineDocumentHelper> outlines;
  // Pages copied in: (source document, source page) -> the copy here.
  std::map<std::pair<const PDDocData*, QPDFObjGen>, QPDFObjectHandle> copiedPages;
  // Link destinations (arrays in copied annotations) still waiting for their target page to arrive;
  // links still waiting at a save are left out of it.
  std::multimap<std::pair<const PDDocData*, QPDFObjGen>, QPDFObjectHandle> pendingLinks;
  // While copies from this document are bracketed (PDDocBeginCopiesFrom): what they look up by page.
  int copyBrackets = 0;
  std::shared_ptr<DocLevelIndex> levelIndex;
  std::unique_ptr<FileText> fileText;  // see Text()

  QPDFAcroFormDocumentHelper& AcroForm();
  QPDFOutlineDocumentHelper& Outlines();
  void AddSource(const std::shared_ptr<PDDocData>& source);
};

struct PDDocRec {
  std::shared_ptr<PDDocData> data;
};

struct PDPageRec {
  std::shared_ptr<PDDocData> data;
  PDDoc doc = nullptr;  // for PDPageGetDoc; valid while the caller keeps the document open
  QPDFObjectHandle page;
  // The content tree handed out by PDPageAcquirePDEContent, and how many acquires are open.
  std::shared_ptr<void> elements;
  int elementUses = 0;
  int32_t number = -1;  // zero-based, when acquired by number
};

PDDocData& DocData(PDDoc doc);
QPDFObjectHandle& PageObject(PDPage page);
// Inserts page (of this or another document) after afterPageNum and returns the new page object.
QPDFObjectHandle InsertPageObject(PDDocData& target, int32_t afterPageNum, QPDFObjectHandle page);
// Copies the page of source whole into target after afterPageNum; returns the copy.
QPDFObjectHandle CopyPageWhole(PDDocData& target, int32_t afterPageNum, const std::shared_ptr<PDDocData>& source,
                               QPDFObjectHandle page);
// The bookmarks of source that lead to one of pages (source page objects) join target's outline.
void CopyBookmarksOfPages(PDDocData& target, PDDocData& source, const std::vector<QPDFObjectHandle>& pages,
                          DocLevelIndex& index);
// The article threads of source with beads on pages, rebuilt in target with those beads only.
void CopyThreadsOfPages(PDDocData& target, PDDocData& source, const std::vector<QPDFObjectHandle>& pages,
                        DocLevelIndex& index);
// An entry of the page or, when absent, of its nearest ancestor in the page tree; null when none has it.
QPDFObjectHandle InheritedPageAttribute(QPDFObjectHandle page, const char* key);
void ApplySecurity(PDDocData& doc, class QPDFWriter& writer);
// A link of a copied page whose destination page was not copied (yet): it is left out at a save.
bool IsDeadLink(QPDFObjectHandle annot);
// In a document made of copied pages: removes the links whose destination page is not in it.
void DropLinksToMissingPages(PDDocData& doc);
