#include "CompoundFileImage.h"

#include <algorithm>
#include <cstring>

#include "CompoundFileFormat.h"
#include "DirectoryTree.h"
#include "LittleEndian.h"

namespace ole {

namespace {

constexpr uint32_t kIdsPerSector = kSectorSize / 4;
constexpr uint32_t kEntriesPerSector = kSectorSize / kDirectoryEntrySize;
constexpr uint32_t kFatIdsPerDifatSector = kIdsPerSector - 1;

uint32_t SectorsFor(uint64_t bytes, uint32_t sectorSize) {
  return uint32_t((bytes + sectorSize - 1) / sectorSize);
}

bool IsMini(const CompoundFileStream& s) {
  return !s.bytes->empty() && s.bytes->size() < kMiniStreamCutoff;
}

// Where every part of the file goes, in sectors numbered from the first after the header.
struct Plan {
  std::vector<uint32_t> firstSector;  // per stream: regular sector, mini sector, or end of chain
  uint32_t regularDataSectors = 0;
  uint32_t miniSectors = 0;
  uint32_t miniStreamStart = 0, miniStreamSectors = 0;
  uint32_t miniFatStart = 0, miniFatSectors = 0;
  uint32_t directoryStart = 0, directorySectors = 0;
  uint32_t fatStart = 0, fatSectors = 0;
  uint32_t difatStart = 0, difatSectors = 0;
};

Plan MakePlan(const std::vector<CompoundFileStream>& streams) {
  Plan plan;
  for (const CompoundFileStream& s : streams) {
    if (s.bytes->empty()) {
      plan.firstSector.push_back(kEndOfChain);
    } else if (IsMini(s)) {
      plan.firstSector.push_back(plan.miniSectors);
      plan.miniSectors += SectorsFor(s.bytes->size(), kMiniSectorSize);
    } else {
      plan.firstSector.push_back(plan.regularDataSectors);
      plan.regularDataSectors += SectorsFor(s.bytes->size(), kSectorSize);
    }
  }
  plan.miniStreamStart = plan.regularDataSectors;
  plan.miniStreamSectors = SectorsFor(uint64_t(plan.miniSectors) * kMiniSectorSize, kSectorSize);
  plan.miniFatStart = plan.miniStreamStart + plan.miniStreamSectors;
  plan.miniFatSectors = SectorsFor(plan.miniSectors, kIdsPerSector);
  plan.directoryStart = plan.miniFatStart + plan.miniFatSectors;
  plan.directorySectors = SectorsFor(streams.size() + 1, kEntriesPerSector);
  plan.fatStart = plan.directoryStart + plan.directorySectors;
  // The allocation table also covers its own sectors and those of its extension.
  for (;;) {
    uint32_t total = plan.fatStart + plan.fatSectors + plan.difatSectors;
    uint32_t fat = SectorsFor(total, kIdsPerSector);
    uint32_t difat = fat > kHeaderDifatEntries
                         ? SectorsFor(fat - kHeaderDifatEntries, kFatIdsPerDifatSector)
                         : 0;
    if (fat == plan.fatSectors && difat == plan.difatSectors) break;
    plan.fatSectors = fat;
    plan.difatSectors = difat;
  }
  plan.difatStart = plan.fatStart + plan.fatSectors;
  return plan;
}

void Chain(std::vector<uint32_t>& table, uint32_t first, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i)
    table[first + i] = i + 1 < count ? first + i + 1 : kEndOfChain;
}

std::vector<uint32_t> MakeFat(const std::vector<CompoundFileStream>& streams, const Plan& plan) {
  std::vector<uint32_t> fat(size_t(plan.fatSectors) * kIdsPerSector, kFreeSector);
  for (size_t i = 0; i < streams.size(); ++i)
    if (!streams[i].bytes->empty() && !IsMini(streams[i]))
      Chain(fat, plan.firstSector[i], SectorsFor(streams[i].bytes->size(), kSectorSize));
  Chain(fat, plan.miniStreamStart, plan.miniStreamSectors);
  Chain(fat, plan.miniFatStart, plan.miniFatSectors);
  Chain(fat, plan.directoryStart, plan.directorySectors);
  for (uint32_t i = 0; i < plan.fatSectors; ++i) fat[plan.fatStart + i] = kFatSectorMark;
  for (uint32_t i = 0; i < plan.difatSectors; ++i) fat[plan.difatStart + i] = kDifatSectorMark;
  return fat;
}

std::vector<uint32_t> MakeMiniFat(const std::vector<CompoundFileStream>& streams,
                                  const Plan& plan) {
  std::vector<uint32_t> miniFat(size_t(plan.miniFatSectors) * kIdsPerSector, kFreeSector);
  for (size_t i = 0; i < streams.size(); ++i)
    if (IsMini(streams[i]))
      Chain(miniFat, plan.firstSector[i], SectorsFor(streams[i].bytes->size(), kMiniSectorSize));
  return miniFat;
}

void PutEntry(uint8_t* e, std::u16string_view name, EntryType type, EntryColor color,
              uint32_t left, uint32_t right, uint32_t child, uint32_t start, uint64_t size) {
  std::memset(e, 0, kDirectoryEntrySize);
  for (size_t i = 0; i < name.size(); ++i) PutU16(e + kDirName + 2 * i, name[i]);
  PutU16(e + kDirNameBytes, uint16_t(2 * (name.size() + 1)));
  e[kDirType] = type;
  e[kDirColor] = color;
  PutU32(e + kDirLeft, left);
  PutU32(e + kDirRight, right);
  PutU32(e + kDirChild, child);
  PutU32(e + kDirStartSector, start);
  PutU64(e + kDirSize, size);
}

// Root first, then the streams in the caller's order (entry i + 1 is stream i).
std::vector<uint8_t> MakeDirectory(const std::vector<CompoundFileStream>& streams,
                                   const Plan& plan) {
  std::vector<uint8_t> dir(size_t(plan.directorySectors) * kSectorSize, 0);
  std::vector<std::u16string> names;
  for (const CompoundFileStream& s : streams) names.push_back(s.name);
  SiblingTree tree = BuildSiblingTree(names);
  auto entryId = [](uint32_t index) { return index == kNoStream ? kNoStream : index + 1; };
  uint32_t miniStart = plan.miniSectors ? plan.miniStreamStart : kEndOfChain;
  PutEntry(dir.data(), u"Root Entry", kEntryRoot, kColorBlack, kNoStream, kNoStream,
           entryId(tree.root), miniStart, uint64_t(plan.miniSectors) * kMiniSectorSize);
  for (size_t i = 0; i < streams.size(); ++i) {
    const SiblingLinks& l = tree.links[i];
    PutEntry(dir.data() + (i + 1) * kDirectoryEntrySize, streams[i].name, kEntryStream,
             EntryColor(l.color), entryId(l.left), entryId(l.right), kNoStream,
             plan.firstSector[i], streams[i].bytes->size());
  }
  for (size_t i = streams.size() + 1; i < dir.size() / kDirectoryEntrySize; ++i) {
    uint8_t* e = dir.data() + i * kDirectoryEntrySize;
    PutU32(e + kDirLeft, kNoStream);
    PutU32(e + kDirRight, kNoStream);
    PutU32(e + kDirChild, kNoStream);
  }
  return dir;
}

std::vector<uint8_t> MakeHeader(const Plan& plan) {
  std::vector<uint8_t> h(kHeaderSize, 0);
  std::memcpy(h.data(), kSignature, sizeof kSignature);
  PutU16(&h[kHdrMinorVersion], 0x003E);
  PutU16(&h[kHdrMajorVersion], 3);
  PutU16(&h[kHdrByteOrder], 0xFFFE);
  PutU16(&h[kHdrSectorShift], 9);
  PutU16(&h[kHdrMiniSectorShift], 6);
  PutU32(&h[kHdrFatSectors], plan.fatSectors);
  PutU32(&h[kHdrFirstDirectorySector], plan.directoryStart);
  PutU32(&h[kHdrMiniStreamCutoff], kMiniStreamCutoff);
  PutU32(&h[kHdrFirstMiniFatSector], plan.miniFatSectors ? plan.miniFatStart : kEndOfChain);
  PutU32(&h[kHdrMiniFatSectors], plan.miniFatSectors);
  PutU32(&h[kHdrFirstDifatSector], plan.difatSectors ? plan.difatStart : kEndOfChain);
  PutU32(&h[kHdrDifatSectors], plan.difatSectors);
  for (uint32_t i = 0; i < kHeaderDifatEntries; ++i)
    PutU32(&h[kHdrDifat + 4 * i], i < plan.fatSectors ? plan.fatStart + i : kFreeSector);
  return h;
}

// The FAT sector numbers beyond the header's 109, 127 to a sector, each sector ending with
// the number of the next.
std::vector<uint32_t> MakeDifat(const Plan& plan) {
  std::vector<uint32_t> difat(size_t(plan.difatSectors) * kIdsPerSector, kFreeSector);
  for (uint32_t f = kHeaderDifatEntries; f < plan.fatSectors; ++f) {
    uint32_t k = f - kHeaderDifatEntries;
    difat[(k / kFatIdsPerDifatSector) * kIdsPerSector + k % kFatIdsPerDifatSector] =
        plan.fatStart + f;
  }
  for (uint32_t s = 0; s < plan.difatSectors; ++s)
    difat[s * kIdsPerSector + kFatIdsPerDifatSector] =
        s + 1 < plan.difatSectors ? plan.difatStart + s + 1 : kEndOfChain;
  return difat;
}

std::vector<uint8_t> ToBytes(const std::vector<uint32_t>& ids) {
  std::vector<uint8_t> out(ids.size() * 4);
  for (size_t i = 0; i < ids.size(); ++i) PutU32(&out[4 * i], ids[i]);
  return out;
}

// Writes bytes followed by zeros up to a multiple of unit.
bool WritePadded(const ByteSink& sink, const uint8_t* data, size_t size, uint32_t unit) {
  static const uint8_t zeros[kSectorSize] = {};
  if (size && !sink(data, size)) return false;
  size_t rest = (unit - size % unit) % unit;
  return rest == 0 || sink(zeros, rest);
}

bool WriteMiniStream(const std::vector<CompoundFileStream>& streams, const Plan& plan,
                     const ByteSink& sink) {
  uint64_t written = 0;
  for (const CompoundFileStream& s : streams) {
    if (!IsMini(s)) continue;
    if (!WritePadded(sink, s.bytes->data(), s.bytes->size(), kMiniSectorSize)) return false;
    written += SectorsFor(s.bytes->size(), kMiniSectorSize) * kMiniSectorSize;
  }
  static const uint8_t zeros[kSectorSize] = {};
  size_t rest = size_t(uint64_t(plan.miniStreamSectors) * kSectorSize - written);
  return rest == 0 || sink(zeros, rest);
}

}  // namespace

bool WriteCompoundFileImage(const std::vector<CompoundFileStream>& streams, const ByteSink& sink) {
  Plan plan = MakePlan(streams);
  std::vector<uint8_t> header = MakeHeader(plan);
  if (!sink(header.data(), header.size())) return false;
  for (const CompoundFileStream& s : streams)
    if (!s.bytes->empty() && !IsMini(s) &&
        !WritePadded(sink, s.bytes->data(), s.bytes->size(), kSectorSize))
      return false;
  if (!WriteMiniStream(streams, plan, sink)) return false;
  std::vector<uint8_t> miniFat = ToBytes(MakeMiniFat(streams, plan));
  std::vector<uint8_t> directory = MakeDirectory(streams, plan);
  std::vector<uint8_t> fat = ToBytes(MakeFat(streams, plan));
  std::vector<uint8_t> difat = ToBytes(MakeDifat(plan));
  for (const std::vector<uint8_t>* part : {&miniFat, &directory, &fat, &difat})
    if (!part->empty() && !sink(part->data(), part->size())) return false;
  return true;
}

}  // namespace ole
