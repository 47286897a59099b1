#include "WordFkp.h"

#include <cstring>

#include "CompoundStream.h"
#include "LittleEndian.h"
#include "WordSprm.h"

namespace {

constexpr int kPageSize = 512;
constexpr int kCrun = 511;

// One page being filled: fcs from the start, one fixed-size entry per run after them (the
// CHPX offset byte, or a 13-byte paragraph entry), property bytes from the end down.
class FkpPage {
 public:
  explicit FkpPage(int entrySize) : entrySize_(entrySize) {}

  bool Empty() const { return offsets_.empty(); }
  size_t Count() const { return offsets_.size(); }
  // Room for the fcs and entries of one more run.
  int Floor() const { return (4 + entrySize_) * int(offsets_.size()) + 8 + entrySize_; }

  // The offset of identical property bytes on the page, or -1.
  int FindSame(const std::vector<uint8_t>& props) const {
    for (const auto& [offset, bytes] : placed_)
      if (bytes == props) return offset;
    return -1;
  }
  bool LastIsSame(const std::vector<uint8_t>& props) const {
    return !offsets_.empty() && FindSame(props) == offsets_.back();
  }
  void ExtendLast(uint32_t endFc) { fcs_.back() = endFc; }

  // Adds a run; false when the page has no room for it.
  bool Add(uint32_t startFc, uint32_t endFc, const std::vector<uint8_t>& props, bool reuse) {
    int same = reuse ? FindSame(props) : -1;
    int offset;
    if (same >= 0) {
      if (lowest_ < Floor()) return false;
      offset = same;
    } else {
      offset = (lowest_ - int(props.size())) & ~1;
      if (offset < Floor()) return false;
      std::memcpy(bytes_ + offset, props.data(), props.size());
      lowest_ = offset;
      placed_.push_back({offset, props});
    }
    if (fcs_.empty()) fcs_.push_back(startFc);
    else fcs_.back() = startFc;
    fcs_.push_back(endFc);
    offsets_.push_back(offset);
    return true;
  }

  // The page as written: fcs, entries, properties, the run count in the last byte.
  const uint8_t* Finish() {
    size_t n = offsets_.size();
    for (size_t i = 0; i <= n; ++i) ole::PutU32(bytes_ + 4 * i, fcs_[i]);
    uint8_t* entries = bytes_ + 4 * (n + 1);
    for (size_t i = 0; i < n; ++i) {
      std::memset(entries + i * entrySize_, 0, entrySize_);
      entries[i * entrySize_] = uint8_t(offsets_[i] / 2);
    }
    bytes_[kCrun] = uint8_t(n);
    return bytes_;
  }
  uint32_t FirstFc() const { return fcs_.front(); }
  uint32_t LastFc() const { return fcs_.back(); }

 private:
  int entrySize_;
  uint8_t bytes_[kPageSize] = {};
  int lowest_ = kCrun;
  std::vector<uint32_t> fcs_;
  std::vector<int> offsets_;
  std::vector<std::pair<int, std::vector<uint8_t>>> placed_;
};

class FkpWriter {
 public:
  FkpWriter(ole::CompoundStream& stream, WordBinTable* table, int entrySize, bool extendLast)
      : stream_(stream), table_(table), entrySize_(entrySize), extendLast_(extendLast),
        page_(entrySize) {}

  bool Place(uint32_t startFc, uint32_t endFc, const std::vector<uint8_t>& props) {
    if (extendLast_ && page_.LastIsSame(props)) {
      page_.ExtendLast(endFc);
      return true;
    }
    if (page_.Add(startFc, endFc, props, true)) return true;
    if (page_.Empty() || !Flush()) return false;  // a run no page can hold
    return page_.Add(startFc, endFc, props, true);
  }

  bool Flush() {
    if (page_.Empty()) return ok_;
    stream_.Seek(0, ole::CompoundStream::kFromEnd);
    uint32_t page = uint32_t(stream_.Size() / kPageSize);
    table_->Add(page_.FirstFc(), page_.LastFc(), page);
    ok_ = stream_.Write(page_.Finish(), kPageSize) && ok_;
    page_ = FkpPage(entrySize_);
    return ok_;
  }

 private:
  ole::CompoundStream& stream_;
  WordBinTable* table_;
  int entrySize_;
  bool extendLast_;
  FkpPage page_;
  bool ok_ = true;
};

uint32_t FcOf(uint32_t textStartFc, int32_t cp) { return textStartFc + 2 * uint32_t(cp); }

// A 10-byte property list that points at the real one in the "Data" stream.
std::vector<uint8_t> HugePapx(const std::vector<uint8_t>& sprms, ole::CompoundStream& data,
                              bool* ok) {
  data.Seek(0, ole::CompoundStream::kFromEnd);
  uint32_t offset = uint32_t(data.Size());
  std::vector<uint8_t> record;
  ole::AppendU16(record, uint16_t(sprms.size()));
  record.insert(record.end(), sprms.begin(), sprms.end());
  *ok = data.Write(record.data(), record.size()) && *ok;
  std::vector<uint8_t> papx = {0, 4, 0, 0};
  ole::AppendU16(papx, sprm::kPHugePapx);
  ole::AppendU32(papx, offset);
  return papx;
}

}  // namespace

void WordBinTable::Add(uint32_t firstFc, uint32_t lastFc, uint32_t page) {
  if (!entries_.empty() && entries_.back().page == page) {
    entries_.back().lastFc = lastFc;
    return;
  }
  entries_.push_back({firstFc, lastFc, page});
}

std::vector<uint8_t> WordBinTable::Serialize() const {
  std::vector<uint8_t> out;
  if (entries_.empty()) return out;
  for (const Entry& e : entries_) ole::AppendU32(out, e.firstFc);
  ole::AppendU32(out, entries_.back().lastFc);
  for (const Entry& e : entries_) ole::AppendU32(out, e.page);
  return out;
}

std::vector<uint8_t> PapxBytes(const std::vector<uint8_t>& sprms) {
  size_t len = sprms.size();
  std::vector<uint8_t> out;
  if (len % 2 == 1) {
    out.push_back(uint8_t((len + 3) / 2));
  } else {
    out.push_back(0);
    out.push_back(uint8_t((len + 3) / 2));
  }
  ole::AppendU16(out, 0);  // istd
  out.insert(out.end(), sprms.begin(), sprms.end());
  return out;
}

bool WriteChpxPages(ole::CompoundStream& stream, const std::vector<const DocWriterText*>& stories,
                    uint32_t textStartFc, WordBinTable* table) {
  FkpWriter writer(stream, table, 1, true);
  for (const DocWriterText* story : stories)
    for (const DocWriterRun& run : story->CharRuns()) {
      std::vector<uint8_t> props = run.bytes;
      props[0] = uint8_t(props.size() - 1);
      if (!writer.Place(FcOf(textStartFc, run.startCp), FcOf(textStartFc, run.endCp), props))
        return false;
    }
  return writer.Flush();
}

bool WritePapxPages(ole::CompoundStream& stream, ole::CompoundStream& data,
                    const std::vector<const DocWriterText*>& stories, uint32_t textStartFc,
                    WordBinTable* table) {
  FkpWriter writer(stream, table, 13, false);
  bool ok = true;
  for (const DocWriterText* story : stories)
    for (const DocWriterRun& run : story->ParagraphRuns()) {
      std::vector<uint8_t> props = PapxBytes(run.bytes);
      if (props.size() > kMaxPapxInPage) props = HugePapx(run.bytes, data, &ok);
      if (!writer.Place(FcOf(textStartFc, run.startCp), FcOf(textStartFc, run.endCp), props))
        return false;
    }
  return writer.Flush() && ok;
}
