#pragma once
// The text of a document's file for the salvage of objects that qpdf could not read: a piece read
// where an object stands; read whole, once, when a search needs it, and indexed in the same pass
// (where each object's header last stands, where the keywords that end streams and objects stand),
// so that each salvage costs look-ups instead of passes over the file. A file larger than
// kMaxScannedFileBytes is not held whole: its keywords are found in one pass over its pieces, its
// headers not searched at all.
#include <qpdf/QPDFObjGen.hh>
#include <qpdf/Types.h>

#include "KeywordIndex.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The largest file whose whole text is held for the salvage and searched for the objects damage hid.
constexpr unsigned long long kMaxScannedFileBytes = 64ull << 20;

class FileText {
 public:
  // The file at path, or the bytes read in its place (patched, when not null). A file that is no
  // regular file (a pipe, read once already) holds no text.
  FileText(std::string path, std::shared_ptr<const std::string> patched);
  const std::shared_ptr<const std::string>& Patched() const { return patched_; }

  // Up to count bytes from offset on, as many as the file holds; valid until the next Read.
  std::string_view Read(size_t offset, size_t count);
  // The first "endstream" (or "endobj") that starts at or after from and ends by limit; npos when
  // none does.
  size_t FindEndstream(size_t from, size_t limit);
  size_t FindEndobj(size_t from, size_t limit);
  // Where the last header "n g obj" of the object stands (its numbers as written, alone, followed
  // by no letter or digit); -1 where none does, or the file is too large to search.
  qpdf_offset_t LastHeader(QPDFObjGen og);
  // The objects that have such a header, in order.
  std::vector<QPDFObjGen> ObjectsWithHeaders();

 private:
  void Load();
  void IndexKeywords();
  void IndexHeaders();

  const std::string path_;
  const std::shared_ptr<const std::string> patched_;
  bool loaded_ = false;
  size_t size_ = 0;
  std::string whole_;     // the file's bytes, when held (not patched)
  std::string_view text_; // the bytes held: whole_ or *patched_; empty for a file too large
  std::string piece_;     // the last piece read from a file too large to hold
  bool keywordsIndexed_ = false;
  KeywordIndex endstreams_, endobjs_;
  bool headersIndexed_ = false;
  std::map<QPDFObjGen, qpdf_offset_t> headers_;
};
