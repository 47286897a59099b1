#pragma once
// Fixed values of the compound-file container (version 3: 512-byte sectors, 64-byte mini
// sectors), shared by the writer and the reader.
#include <cstdint>

namespace ole {

inline constexpr uint32_t kHeaderSize = 512;
inline constexpr uint32_t kSectorSize = 512;
inline constexpr uint32_t kMiniSectorSize = 64;
// Streams shorter than this live in the mini stream.
inline constexpr uint32_t kMiniStreamCutoff = 4096;
inline constexpr uint32_t kDirectoryEntrySize = 128;
inline constexpr uint32_t kHeaderDifatEntries = 109;
inline constexpr uint32_t kMaxRegularSector = 0xFFFFFFFA;
inline constexpr uint32_t kDifatSectorMark = 0xFFFFFFFC;
inline constexpr uint32_t kFatSectorMark = 0xFFFFFFFD;
inline constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
inline constexpr uint32_t kFreeSector = 0xFFFFFFFF;
inline constexpr uint32_t kNoStream = 0xFFFFFFFF;
// An entry name holds at most 31 UTF-16 units plus its terminating zero in 64 bytes.
inline constexpr uint32_t kMaxEntryNameLength = 31;
// Version 3 keeps stream sizes in 32 bits; readers treat the top bit as a sign.
inline constexpr uint64_t kMaxStreamSize = 0x7FFFFFFF;

inline constexpr uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// Header field offsets.
inline constexpr int kHdrMinorVersion = 24;
inline constexpr int kHdrMajorVersion = 26;
inline constexpr int kHdrByteOrder = 28;
inline constexpr int kHdrSectorShift = 30;
inline constexpr int kHdrMiniSectorShift = 32;
inline constexpr int kHdrDirectorySectors = 40;
inline constexpr int kHdrFatSectors = 44;
inline constexpr int kHdrFirstDirectorySector = 48;
inline constexpr int kHdrMiniStreamCutoff = 56;
inline constexpr int kHdrFirstMiniFatSector = 60;
inline constexpr int kHdrMiniFatSectors = 64;
inline constexpr int kHdrFirstDifatSector = 68;
inline constexpr int kHdrDifatSectors = 72;
inline constexpr int kHdrDifat = 76;

// Directory entry field offsets.
inline constexpr int kDirName = 0;
inline constexpr int kDirNameBytes = 64;
inline constexpr int kDirType = 66;
inline constexpr int kDirColor = 67;
inline constexpr int kDirLeft = 68;
inline constexpr int kDirRight = 72;
inline constexpr int kDirChild = 76;
inline constexpr int kDirClsid = 80;
inline constexpr int kDirStartSector = 116;
inline constexpr int kDirSize = 120;

enum EntryType : uint8_t { kEntryUnused = 0, kEntryStorage = 1, kEntryStream = 2, kEntryRoot = 5 };
enum EntryColor : uint8_t { kColorRed = 0, kColorBlack = 1 };

}  // namespace ole
