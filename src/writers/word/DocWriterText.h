#pragma once
// One story of a Word document while it is written: its UTF-16 text and the character,
// paragraph and section property runs that cover it. CPs are story-local until SetBaseCp
// places the story in the document.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "DocWriterRun.h"

namespace ole {
class CompoundStream;
}

class DocWriterText {
 public:
  // The most characters a story takes; the text stream must stay far below 2 GB.
  static constexpr int32_t kMaxCharacters = 0x30000000;

  // Appends the text; with replaceControl, units below 32 become spaces. False when the story
  // would grow past its limit or memory runs out (nothing is appended then).
  bool WriteChars(std::u16string_view text, bool replaceControl);
  int32_t GetCount() const { return int32_t(text_.size()); }
  const std::u16string& Text() const { return text_; }

  // Appends a character run, or extends the previous one when it is open, ends where this one
  // starts and has the same bytes.
  void AddCharRun(DocWriterRun run);
  const std::vector<DocWriterRun>& CharRuns() const { return charRuns_; }

  // Discards the properties of an unclosed paragraph and starts an empty one at the current
  // count (or where the discarded one started, when it holds characters).
  void StartParagraph();
  // Whether characters follow the last paragraph mark.
  bool ParagraphHoldsText() const;
  // The paragraph being filled (started when there was none).
  DocWriterRun& GetParagraph();
  // Ends the current paragraph at the count (single spacing and no widow control when it has
  // no properties) and starts the next.
  void CloseParagraph();
  const std::vector<DocWriterRun>& ParagraphRuns() const { return paragraphRuns_; }

  // A section for a page of the given size and margins (twips), starting at the count.
  void StartSection(int32_t width, int32_t height, int32_t left, int32_t top, int32_t right,
                    int32_t bottom);
  bool HasSection() const { return section_.has_value(); }
  void CloseSection();
  const std::vector<DocWriterRun>& SectionRuns() const { return sectionRuns_; }

  // Moves every run by cp - the old base.
  void SetBaseCp(int32_t cp);
  int32_t BaseCp() const { return baseCp_; }
  // Writes the text as UTF-16LE at the stream's position.
  bool WriteText(ole::CompoundStream& stream) const;
  // Writes each section's properties (16-bit length, sprms) at the end of the stream and tells
  // record its CPs and position; the section runs are then dropped.
  bool WriteSepxs(ole::CompoundStream& stream,
                  const std::function<void(int32_t startCp, int32_t endCp, uint32_t fc)>& record);
  void Clear();

 private:
  std::u16string text_;
  int32_t baseCp_ = 0;
  std::vector<DocWriterRun> charRuns_;
  std::vector<DocWriterRun> paragraphRuns_;
  std::vector<DocWriterRun> sectionRuns_;
  std::optional<DocWriterRun> paragraph_;
  std::optional<DocWriterRun> section_;
};
