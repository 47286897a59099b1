#include "CompoundFileReader.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "CompoundFileFormat.h"
#include "LittleEndian.h"

namespace ole {

namespace {

// Larger files are not read: the containers this program checks are far smaller.
constexpr uint64_t kMaxFileSize = uint64_t(1) << 31;

}  // namespace

bool CompoundFileReader::Open(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail("cannot open " + path.string());
  std::error_code ec;
  uint64_t size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxFileSize) return Fail("cannot read " + path.string());
  std::vector<uint8_t> bytes(size);
  if (size && !in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size)))
    return Fail("cannot read " + path.string());
  return OpenBytes(std::move(bytes));
}

bool CompoundFileReader::OpenBytes(std::vector<uint8_t> bytes) {
  *this = CompoundFileReader();
  file_ = std::move(bytes);
  if (file_.size() > kMaxFileSize) return Fail("the file is too large");
  return ReadHeader() && ReadFat() && ReadDirectory() && ReadMiniStream() && CollectPaths();
}

bool CompoundFileReader::Fail(const std::string& text) {
  error_ = text;
  return false;
}

const uint8_t* CompoundFileReader::Sector(uint32_t id) const {
  if (id >= sectorCount_) return nullptr;
  return file_.data() + uint64_t(id + 1) * header_.sectorSize;
}

bool CompoundFileReader::ReadHeader() {
  if (file_.size() < kHeaderSize || std::memcmp(file_.data(), kSignature, 8) != 0)
    return Fail("not a compound file");
  const uint8_t* h = file_.data();
  if (GetU16(h + kHdrByteOrder) != 0xFFFE) return Fail("unknown byte order");
  header_.majorVersion = GetU16(h + kHdrMajorVersion);
  uint16_t shift = GetU16(h + kHdrSectorShift);
  if (!((header_.majorVersion == 3 && shift == 9) || (header_.majorVersion == 4 && shift == 12)))
    return Fail("unknown container version");
  if (GetU16(h + kHdrMiniSectorShift) != 6) return Fail("unknown mini sector size");
  header_.sectorSize = 1u << shift;
  if (file_.size() < header_.sectorSize) return Fail("the file is cut short");
  sectorCount_ = uint32_t(std::min<uint64_t>((file_.size() - header_.sectorSize) / header_.sectorSize,
                                             kMaxRegularSector));
  header_.fatSectors = GetU32(h + kHdrFatSectors);
  header_.directorySectors = GetU32(h + kHdrDirectorySectors);
  firstDirectorySector_ = GetU32(h + kHdrFirstDirectorySector);
  miniStreamCutoff_ = GetU32(h + kHdrMiniStreamCutoff);
  firstMiniFatSector_ = GetU32(h + kHdrFirstMiniFatSector);
  header_.miniFatSectors = GetU32(h + kHdrMiniFatSectors);
  header_.difatSectors = GetU32(h + kHdrDifatSectors);
  if (miniStreamCutoff_ != kMiniStreamCutoff) return Fail("unknown mini stream cutoff");
  if (header_.fatSectors > sectorCount_) return Fail("the allocation table is larger than the file");
  return true;
}

bool CompoundFileReader::ReadFat() {
  const uint32_t idsPerSector = header_.sectorSize / 4;
  std::vector<uint32_t> fatSectors;
  const uint8_t* h = file_.data();
  for (uint32_t i = 0; i < kHeaderDifatEntries && fatSectors.size() < header_.fatSectors; ++i)
    fatSectors.push_back(GetU32(h + kHdrDifat + 4 * i));
  uint32_t next = GetU32(h + kHdrFirstDifatSector);
  for (uint32_t walked = 0; fatSectors.size() < header_.fatSectors; ++walked) {
    const uint8_t* s = Sector(next);
    if (s == nullptr || walked > header_.difatSectors || walked > sectorCount_)
      return Fail("damaged allocation table list");
    for (uint32_t i = 0; i + 1 < idsPerSector && fatSectors.size() < header_.fatSectors; ++i)
      fatSectors.push_back(GetU32(s + 4 * i));
    next = GetU32(s + 4 * (idsPerSector - 1));
  }
  fat_.reserve(size_t(fatSectors.size()) * idsPerSector);
  for (uint32_t id : fatSectors) {
    const uint8_t* s = Sector(id);
    if (s == nullptr) return Fail("allocation table sector outside the file");
    for (uint32_t i = 0; i < idsPerSector; ++i) fat_.push_back(GetU32(s + 4 * i));
  }
  return true;
}

bool CompoundFileReader::FollowChain(const std::vector<uint32_t>& table, uint32_t start,
                                     uint64_t limit, std::vector<uint32_t>* out) const {
  out->clear();
  uint32_t id = start;
  while (id != kEndOfChain) {
    if (id >= table.size() || out->size() >= limit) return false;
    out->push_back(id);
    id = table[id];
  }
  return true;
}

bool CompoundFileReader::ReadDirectory() {
  std::vector<uint32_t> chain;
  if (!FollowChain(fat_, firstDirectorySector_, sectorCount_, &chain) || chain.empty())
    return Fail("damaged directory");
  for (uint32_t id : chain) {
    const uint8_t* s = Sector(id);
    if (s == nullptr) return Fail("directory sector outside the file");
    for (uint32_t off = 0; off + kDirectoryEntrySize <= header_.sectorSize; off += kDirectoryEntrySize) {
      const uint8_t* e = s + off;
      Entry entry;
      uint16_t nameBytes = GetU16(e + kDirNameBytes);
      size_t units = nameBytes >= 2 && nameBytes <= 64 ? nameBytes / 2 - 1 : 0;
      for (size_t i = 0; i < units; ++i) entry.name.push_back(char16_t(GetU16(e + 2 * i)));
      entry.type = e[kDirType];
      entry.color = e[kDirColor];
      entry.left = GetU32(e + kDirLeft);
      entry.right = GetU32(e + kDirRight);
      entry.child = GetU32(e + kDirChild);
      entry.startSector = GetU32(e + kDirStartSector);
      entry.size = GetU64(e + kDirSize);
      if (header_.majorVersion == 3) entry.size &= 0xFFFFFFFF;
      entries_.push_back(std::move(entry));
    }
  }
  if (entries_[0].type != kEntryRoot) return Fail("the directory has no root");
  return true;
}

bool CompoundFileReader::ReadMiniStream() {
  const Entry& root = entries_[0];
  if (root.size == 0) return true;
  std::vector<uint32_t> chain;
  uint64_t limit = std::min<uint64_t>(header_.miniFatSectors, sectorCount_);
  if (!FollowChain(fat_, firstMiniFatSector_, limit, &chain))
    return Fail("damaged mini allocation table");
  for (uint32_t id : chain) {
    const uint8_t* s = Sector(id);
    for (uint32_t i = 0; i < header_.sectorSize / 4; ++i) miniFat_.push_back(GetU32(s + 4 * i));
  }
  if (!ReadRegular(root.startSector, root.size, &miniStream_)) return Fail("damaged mini stream");
  return true;
}

bool CompoundFileReader::ReadRegular(uint32_t start, uint64_t size,
                                     std::vector<uint8_t>* out) const {
  out->clear();
  if (size == 0) return true;
  uint64_t sectors = (size + header_.sectorSize - 1) / header_.sectorSize;
  std::vector<uint32_t> chain;
  if (sectors > sectorCount_ || !FollowChain(fat_, start, sectors, &chain) ||
      chain.size() < sectors)
    return false;
  out->reserve(size);
  for (uint32_t id : chain) {
    const uint8_t* s = Sector(id);
    if (s == nullptr) return false;
    size_t n = size_t(std::min<uint64_t>(header_.sectorSize, size - out->size()));
    out->insert(out->end(), s, s + n);
  }
  return true;
}

bool CompoundFileReader::ReadMini(uint32_t start, uint64_t size, std::vector<uint8_t>* out) const {
  out->clear();
  if (size == 0) return true;
  uint64_t sectors = (size + kMiniSectorSize - 1) / kMiniSectorSize;
  std::vector<uint32_t> chain;
  if (!FollowChain(miniFat_, start, sectors, &chain) || chain.size() < sectors) return false;
  for (uint32_t id : chain) {
    uint64_t offset = uint64_t(id) * kMiniSectorSize;
    size_t n = size_t(std::min<uint64_t>(kMiniSectorSize, size - out->size()));
    if (offset + n > miniStream_.size()) return false;
    out->insert(out->end(), miniStream_.begin() + offset, miniStream_.begin() + offset + n);
  }
  return true;
}

bool CompoundFileReader::CollectPaths() {
  // Walks the sibling trees depth first; every entry is taken at most once, so loops between
  // entries end the walk instead of running it forever.
  std::vector<bool> seen(entries_.size(), false);
  struct Item {
    uint32_t entry;
    std::u16string prefix;
  };
  std::vector<Item> pending;
  seen[0] = true;
  if (entries_[0].child != kNoStream) pending.push_back({entries_[0].child, u""});
  while (!pending.empty()) {
    Item item = std::move(pending.back());
    pending.pop_back();
    if (item.entry >= entries_.size() || seen[item.entry]) return Fail("damaged directory tree");
    seen[item.entry] = true;
    const Entry& e = entries_[item.entry];
    if (e.right != kNoStream) pending.push_back({e.right, item.prefix});
    std::u16string path = item.prefix + e.name;
    if (e.type == kEntryStream) {
      streamPaths_.push_back(path);
      streamEntries_.push_back(item.entry);
    } else if (e.type == kEntryStorage && e.child != kNoStream) {
      pending.push_back({e.child, path + u"/"});
    } else if (e.type != kEntryStorage) {
      return Fail("damaged directory tree");
    }
    if (e.left != kNoStream) pending.push_back({e.left, item.prefix});
  }
  return true;
}

bool CompoundFileReader::ReadStream(std::u16string_view path, std::vector<uint8_t>* out) const {
  for (size_t i = 0; i < streamPaths_.size(); ++i) {
    if (streamPaths_[i] != path) continue;
    const Entry& e = entries_[streamEntries_[i]];
    if (e.size < miniStreamCutoff_) return ReadMini(e.startSector, e.size, out);
    return ReadRegular(e.startSector, e.size, out);
  }
  return false;
}

}  // namespace ole
