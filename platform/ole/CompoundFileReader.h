#pragma once
// Reads a compound file (OLE structured storage): its directory and the bytes of its streams.
// Damaged or hostile files give an error text, never a crash or an endless walk.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ole {

class CompoundFileReader {
 public:
  struct Entry {
    std::u16string name;
    uint8_t type = 0;   // EntryType
    uint8_t color = 0;  // EntryColor
    uint32_t left = 0, right = 0, child = 0;
    uint32_t startSector = 0;
    uint64_t size = 0;
  };
  struct HeaderInfo {
    uint16_t majorVersion = 0;
    uint32_t sectorSize = 0;
    uint32_t fatSectors = 0;
    uint32_t miniFatSectors = 0;
    uint32_t difatSectors = 0;
    uint32_t directorySectors = 0;
  };

  // Reads the whole file; false with an error text when it is not a readable compound file.
  bool Open(const std::filesystem::path& path);
  bool OpenBytes(std::vector<uint8_t> bytes);
  const std::string& ErrorText() const { return error_; }

  const HeaderInfo& Header() const { return header_; }
  // Every directory entry in directory order; entry 0 is the root.
  const std::vector<Entry>& Entries() const { return entries_; }
  // Paths of the streams reachable from the root ("a/b" for stream b in storage a), in the
  // order of a walk of the sibling trees.
  const std::vector<std::u16string>& StreamPaths() const { return streamPaths_; }
  // The bytes of the stream at path; false when there is none or its sectors are damaged.
  bool ReadStream(std::u16string_view path, std::vector<uint8_t>* out) const;

 private:
  bool Fail(const std::string& text);
  bool ReadHeader();
  bool ReadFat();
  bool ReadDirectory();
  bool ReadMiniStream();
  bool CollectPaths();
  // The sectors of a chain, in order; false when it leaves the file, loops or runs past limit.
  bool FollowChain(const std::vector<uint32_t>& table, uint32_t start, uint64_t limit,
                   std::vector<uint32_t>* out) const;
  bool ReadRegular(uint32_t start, uint64_t size, std::vector<uint8_t>* out) const;
  bool ReadMini(uint32_t start, uint64_t size, std::vector<uint8_t>* out) const;
  const uint8_t* Sector(uint32_t id) const;

  std::vector<uint8_t> file_;
  std::string error_;
  HeaderInfo header_;
  uint32_t sectorCount_ = 0;
  uint32_t firstDirectorySector_ = 0, firstMiniFatSector_ = 0;
  uint32_t miniStreamCutoff_ = 0;
  std::vector<uint32_t> fat_, miniFat_;
  std::vector<uint8_t> miniStream_;
  std::vector<Entry> entries_;
  std::vector<std::u16string> streamPaths_;
  std::vector<uint32_t> streamEntries_;  // entry index of each path
};

}  // namespace ole
