#pragma once
// Packing the character and paragraph property runs of the stories into 512-byte formatted
// disk pages (FKPs) of the "WordDocument" stream, and the bin tables that index the pages.
#include <cstdint>
#include <vector>

#include "DocWriterText.h"

namespace ole {
class CompoundStream;
}

class WordBinTable {
 public:
  struct Entry {
    uint32_t firstFc = 0;
    uint32_t lastFc = 0;
    uint32_t page = 0;
  };
  // A page already listed only moves its last fc.
  void Add(uint32_t firstFc, uint32_t lastFc, uint32_t page);
  const std::vector<Entry>& Entries() const { return entries_; }
  // As stored: the first fc of every entry, the last entry's last fc, every page number.
  std::vector<uint8_t> Serialize() const;
  void Clear() { entries_.clear(); }

 private:
  std::vector<Entry> entries_;
};

// Paragraph properties above this size go to the "Data" stream.
inline constexpr size_t kMaxPapxInPage = 488;

// The bytes of a paragraph's properties in a page: a size, istd 0 and the sprms.
std::vector<uint8_t> PapxBytes(const std::vector<uint8_t>& sprms);

// Each writes its pages at the end of the stream (which stands at a multiple of 512) and lists
// them in table. False when a write failed or a run cannot fit a page.
bool WriteChpxPages(ole::CompoundStream& stream, const std::vector<const DocWriterText*>& stories,
                    uint32_t textStartFc, WordBinTable* table);
bool WritePapxPages(ole::CompoundStream& stream, ole::CompoundStream& data,
                    const std::vector<const DocWriterText*>& stories, uint32_t textStartFc,
                    WordBinTable* table);
