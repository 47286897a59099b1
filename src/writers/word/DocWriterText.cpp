#include "DocWriterText.h"

#include <new>

#include "CompoundStream.h"
#include "PaperSize.h"
#include "WordSprm.h"

bool DocWriterText::WriteChars(std::u16string_view text, bool replaceControl) {
  if (text.size() > size_t(kMaxCharacters - GetCount())) return false;
  try {
    size_t start = text_.size();
    text_.append(text);
    if (replaceControl)
      for (size_t i = start; i < text_.size(); ++i)
        if (text_[i] < 32) text_[i] = u' ';
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void DocWriterText::AddCharRun(DocWriterRun run) {
  run.bytes[0] = uint8_t(run.bytes.size() - 1);
  if (!charRuns_.empty()) {
    DocWriterRun& last = charRuns_.back();
    if (!last.closed && last.endCp == run.startCp && last.bytes == run.bytes) {
      last.endCp = run.endCp;
      last.closed = run.closed;
      return;
    }
  }
  charRuns_.push_back(std::move(run));
}

void DocWriterText::StartParagraph() {
  // Characters the discarded paragraph already holds stay in the new one.
  if (paragraph_) {
    int32_t start = paragraph_->startCp;
    paragraph_ = DocWriterRun();
    paragraph_->startCp = start;
    return;
  }
  GetParagraph();
}

bool DocWriterText::ParagraphHoldsText() const {
  int32_t start = paragraph_ ? paragraph_->startCp : paragraphRuns_.empty() ? 0 : paragraphRuns_.back().endCp;
  return start < GetCount();
}

DocWriterRun& DocWriterText::GetParagraph() {
  if (!paragraph_) {
    paragraph_ = DocWriterRun();
    paragraph_->startCp = paragraphRuns_.empty() ? 0 : paragraphRuns_.back().endCp;
  }
  return *paragraph_;
}

void DocWriterText::CloseParagraph() {
  DocWriterRun& p = GetParagraph();
  if (p.bytes.empty()) {
    sprm::Add32(p.bytes, sprm::kPDyaLine, 240 | 1u << 16);  // single spacing
    sprm::Add16(p.bytes, sprm::kPDyaAfter, 0);
    sprm::Add8(p.bytes, sprm::kPFWidowControl, 0);
    sprm::Add8(p.bytes, sprm::kPFAdjustRight, 0);
    sprm::Add8(p.bytes, sprm::kPFAutoSpaceDE, 0);
    sprm::Add8(p.bytes, sprm::kPFAutoSpaceDN, 0);
  }
  p.endCp = GetCount();
  p.closed = true;
  paragraphRuns_.push_back(std::move(p));
  paragraph_.reset();
  StartParagraph();
}

void DocWriterText::StartSection(int32_t width, int32_t height, int32_t left, int32_t top,
                                 int32_t right, int32_t bottom) {
  section_ = DocWriterRun();
  section_->startCp = GetCount();
  std::vector<uint8_t>& s = section_->bytes;
  sprm::Add8(s, sprm::kSFEndnote, 0);
  int32_t landscape = 0;
  int32_t paper = find_paper_size(width, height, &landscape);
  if (paper >= 0) {
    sprm::Add16(s, sprm::kSDmPaperReq, paper);
    if (landscape) sprm::Add8(s, sprm::kSBOrientation, 2);
  }
  sprm::Add16(s, sprm::kSPgnStart, 1);
  sprm::Add16(s, sprm::kSXaPage, width);
  sprm::Add16(s, sprm::kSYaPage, height);
  sprm::Add16(s, sprm::kSDxaLeft, left);
  sprm::Add16(s, sprm::kSDxaRight, right);
  sprm::Add16(s, sprm::kSDyaTop, top);
  sprm::Add16(s, sprm::kSDyaBottom, bottom);
  sprm::Add16(s, sprm::kSDzaGutter, 0);
}

void DocWriterText::CloseSection() {
  if (!section_) return;
  section_->endCp = GetCount();
  section_->closed = true;
  sectionRuns_.push_back(std::move(*section_));
  section_.reset();
}

void DocWriterText::SetBaseCp(int32_t cp) {
  int32_t shift = cp - baseCp_;
  for (auto* runs : {&charRuns_, &paragraphRuns_, &sectionRuns_}) {
    for (DocWriterRun& r : *runs) {
      r.startCp += shift;
      r.endCp += shift;
    }
  }
  baseCp_ = cp;
}

bool DocWriterText::WriteText(ole::CompoundStream& stream) const {
  std::vector<uint8_t> bytes;
  try {
    bytes.reserve(2 * text_.size());
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (char16_t c : text_) ole::AppendU16(bytes, c);
  return stream.Write(bytes.data(), bytes.size());
}

bool DocWriterText::WriteSepxs(
    ole::CompoundStream& stream,
    const std::function<void(int32_t startCp, int32_t endCp, uint32_t fc)>& record) {
  bool ok = true;
  for (const DocWriterRun& run : sectionRuns_) {
    stream.Seek(0, ole::CompoundStream::kFromEnd);
    record(run.startCp, run.endCp, uint32_t(stream.Size()));
    if (run.bytes.empty()) continue;
    std::vector<uint8_t> sepx;
    ole::AppendU16(sepx, uint16_t(run.bytes.size()));
    sepx.insert(sepx.end(), run.bytes.begin(), run.bytes.end());
    ok = stream.Write(sepx.data(), sepx.size()) && ok;
  }
  sectionRuns_.clear();
  return ok;
}

void DocWriterText::Clear() {
  *this = DocWriterText();
}
