#pragma once
// The predefined CMaps of PDF and the CID-to-Unicode tables of Adobe's character collections, read
// from Debian's poppler-data on first use and kept for the life of the process (thread-safe).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CMap.h"

// A predefined CMap by name ("UniJIS-UCS2-H", "Identity-V"); null when there is no such CMap.
// Names that could reach outside the data folder are refused.
CMapPtr FindPredefinedCMap(std::string_view name);

// CID to Unicode for one character collection.
class CollectionToUnicode {
 public:
  explicit CollectionToUnicode(std::vector<char32_t> values) : values_(std::move(values)) {}
  // UTF-16 text of a CID; empty when the collection gives none.
  std::u16string Lookup(uint32_t cid) const;
  size_t Size() const { return values_.size(); }

 private:
  std::vector<char32_t> values_;  // by CID, 0 for none
};

// The table of "Adobe-Japan1", "Adobe-GB1", "Adobe-CNS1", "Adobe-Korea1" (registry-ordering); null for
// other collections.
std::shared_ptr<const CollectionToUnicode> FindCollectionToUnicode(std::string_view registryOrdering);
