// The tables of the "1Table" stream, written at Close after the text and its property pages.
#include "CompoundStream.h"
#include "DocWriter.h"
#include "LittleEndian.h"
#include "WordFixedParts.h"

namespace {

constexpr uint16_t kSttbExtended = 0xFFFF;  // a string table of UTF-16 strings
constexpr int kAssociatedStrings = 18;

void AppendCps(std::vector<uint8_t>& out, const std::vector<int32_t>& cps) {
  for (int32_t cp : cps) ole::AppendU32(out, uint32_t(cp));
}

void AppendCountedUtf16(std::vector<uint8_t>& out, const std::u16string& text) {
  ole::AppendU16(out, uint16_t(text.size()));
  for (char16_t c : text) ole::AppendU16(out, c);
}

}  // namespace

bool DocWriter::AppendToTable(WordFib::Pair pair, const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return true;
  table_->Seek(0, ole::CompoundStream::kFromEnd);
  uint32_t fc = uint32_t(table_->Size());
  fib_.SetPair(pair, fc, uint32_t(bytes.size()));
  return table_->Write(bytes.data(), bytes.size());
}

std::vector<uint8_t> DocWriter::TextBoxTable() const {
  std::vector<uint8_t> out;
  if (textBoxes_.empty()) return out;
  for (const TextBoxEntry& e : textBoxes_) ole::AppendU32(out, uint32_t(e.startCp));
  ole::AppendU32(out, uint32_t(totalCp_));
  for (const TextBoxEntry& e : textBoxes_) {
    ole::AppendU32(out, uint32_t(e.cTxbx));
    ole::AppendU32(out, uint32_t(e.cReusable));
    ole::AppendU16(out, uint16_t(e.fReusable));
    ole::AppendU32(out, uint32_t(e.reserved));
    ole::AppendU32(out, uint32_t(e.lid));
    ole::AppendU32(out, uint32_t(e.txidUndo));
  }
  return out;
}

std::vector<uint8_t> DocWriter::TextBoxBreakTable() const {
  std::vector<uint8_t> out;
  if (textBoxes_.empty()) return out;
  for (const TextBoxEntry& e : textBoxes_) ole::AppendU32(out, uint32_t(e.startCp));
  ole::AppendU32(out, uint32_t(textBoxes_.back().endCp));
  int16_t box = 0;
  for (const TextBoxEntry& e : textBoxes_) {
    ole::AppendU16(out, uint16_t(e.lid == 0 ? -1 : box++));
    ole::AppendU16(out, 0);
    ole::AppendU16(out, 0);
  }
  return out;
}

std::vector<uint8_t> DocWriter::FieldTable(const std::vector<FieldChar>& fields) const {
  std::vector<uint8_t> out;
  if (fields.empty()) return out;
  for (const FieldChar& f : fields) ole::AppendU32(out, uint32_t(f.cp));
  ole::AppendU32(out, uint32_t(totalCp_));
  for (const FieldChar& f : fields) {
    out.push_back(uint8_t(f.ch & 0x1F));
    out.push_back(f.flags);
  }
  return out;
}

std::vector<uint8_t> DocWriter::SectionTable() const {
  std::vector<uint8_t> out;
  for (const Section& s : sections_) ole::AppendU32(out, uint32_t(s.startCp));
  ole::AppendU32(out, uint32_t(totalCp_));
  for (const Section& s : sections_) {
    ole::AppendU16(out, 5);
    ole::AppendU32(out, s.fcSepx);
    ole::AppendU16(out, 0);
    ole::AppendU32(out, 0xFFFFFFFF);
  }
  return out;
}

std::vector<uint8_t> DocWriter::ShapeAnchorTable() const {
  std::vector<uint8_t> out;
  if (shapes_.empty()) return out;
  for (const AnchoredShape& s : shapes_) ole::AppendU32(out, uint32_t(s.cp));
  ole::AppendU32(out, uint32_t(totalCp_));
  for (const AnchoredShape& s : shapes_) {
    uint8_t fspa[FSPA::kSize];
    s.fspa.WriteTo(fspa);
    ole::AppendBytes(out, fspa, sizeof fspa);
  }
  return out;
}

// One piece: the whole text, uncompressed UTF-16 from the text start.
std::vector<uint8_t> DocWriter::PieceTable() const {
  std::vector<uint8_t> out = {0x02};
  ole::AppendU32(out, 16);
  ole::AppendU32(out, 0);
  ole::AppendU32(out, uint32_t(totalCp_));
  ole::AppendU16(out, 0x0050);
  ole::AppendU32(out, textStartFc_);
  ole::AppendU16(out, 0);
  return out;
}

std::vector<uint8_t> DocWriter::AssociatedStrings() const {
  std::vector<uint8_t> out;
  ole::AppendU16(out, kSttbExtended);
  ole::AppendU16(out, kAssociatedStrings);
  ole::AppendU16(out, 0);
  for (int i = 0; i < kAssociatedStrings; ++i) {
    const std::optional<std::u16string>* text = i == 2   ? &title_
                                                : i == 3 ? &subject_
                                                : i == 4 ? &keywords_
                                                : i == 6 ? &author_
                                                         : nullptr;
    AppendCountedUtf16(out, text && text->has_value() ? **text : std::u16string());
  }
  return out;
}

bool DocWriter::WriteBookmarks() {
  if (bookmarks_.empty()) return true;
  for (const Bookmark& b : bookmarks_)
    if (b.endIndex < 0) return true;  // written only when every bookmark was closed
  std::vector<uint8_t> names, starts, ends;
  ole::AppendU16(names, kSttbExtended);
  ole::AppendU16(names, uint16_t(bookmarks_.size()));
  ole::AppendU16(names, 0);
  for (const Bookmark& b : bookmarks_) AppendCountedUtf16(names, b.name);
  for (const Bookmark& b : bookmarks_) ole::AppendU32(starts, uint32_t(b.startCp));
  ole::AppendU32(starts, uint32_t(totalCp_));
  for (const Bookmark& b : bookmarks_) {
    ole::AppendU16(starts, uint16_t(b.endIndex));
    ole::AppendU16(starts, 0);
  }
  AppendCps(ends, bookmarkEnds_);
  ole::AppendU32(ends, uint32_t(totalCp_));
  return AppendToTable(WordFib::kSttbfBkmk, names) && AppendToTable(WordFib::kPlcfBkf, starts) &&
         AppendToTable(WordFib::kPlcfBkl, ends);
}

bool DocWriter::WriteTableStream() {
  bool ok = AppendToTable(WordFib::kPlcftxbxTxt, TextBoxTable()) &&
            AppendToTable(WordFib::kPlcfTxbxBkd, TextBoxBreakTable()) &&
            AppendToTable(WordFib::kPlcfFldMom, FieldTable(fields_[0])) &&
            AppendToTable(WordFib::kPlcfFldTxbx, FieldTable(fields_[1])) && WriteBookmarks() &&
            AppendToTable(WordFib::kPlcfSed, SectionTable()) &&
            AppendToTable(WordFib::kPlcfBteChpx, chpxBins_.Serialize()) &&
            AppendToTable(WordFib::kPlcfBtePapx, papxBins_.Serialize());
  if (!ok) return false;
  table_->Seek(0, ole::CompoundStream::kFromEnd);
  uint32_t drawingsAt = uint32_t(table_->Size());
  if (!drawing_.WriteWordDrawings(*table_)) return false;
  fib_.SetPair(WordFib::kDggInfo, drawingsAt, uint32_t(table_->Size()) - drawingsAt);
  return AppendToTable(WordFib::kPlcSpaMom, ShapeAnchorTable()) &&
         AppendToTable(WordFib::kClx, PieceTable()) &&
         AppendToTable(WordFib::kSttbfFfn, fonts_.Serialize()) &&
         AppendToTable(WordFib::kDop, WordDop()) &&
         AppendToTable(WordFib::kSttbfAssoc, AssociatedStrings());
}
