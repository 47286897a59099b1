// The zip writer behind the zip_* calls: one ZipArchive per handle.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Crc32.h"
#include "Deflate.h"
#include "TextEncoding.h"
#include "Zip.h"
#include "ZipCipher.h"

namespace {

constexpr uint32_t kHandleKind = 2;
constexpr size_t kIoBufferSize = 16384;
constexpr size_t kMaxNameLength = 259;
constexpr size_t kMaxEntries = 65535;  // the end record counts entries in 16 bits
// Passed to the compressor for each deflated entry. Its DeflateResult.zipFlags supplies the flag
// bits that Add stores when it rewrites the local header of a deflated entry.
constexpr int kDeflateLevel = 8;
constexpr uint16_t kVersionMadeBy = 0x0B17;
constexpr uint16_t kVersionNeeded = 20;
constexpr uint32_t kMemoryAttributes = 0x80000000u;
// Laid out as Add builds attributes for files: the high half 0x41C0 is the Unix mode, directory
// 0x4000 plus owner read 0x0100, write 0x0080 and execute 0x0040; the low half 0x0010 is the DOS
// directory bit.
constexpr uint32_t kFolderAttributes = 0x41C00010u;
constexpr size_t kEncryptionHeaderSize = 12;

// One value per thread, so two threads working on different archives do not overwrite each other's
// result. zip_result_message reads it for code 1.
thread_local ZipResult lastResult = kZipOk;

// Returns its argument so that the zip_* functions can record and return a result in one
// expression.
ZipResult Remember(ZipResult result) {
  lastResult = result;
  return result;
}

// Zip fields are little-endian. Pushing bytes one by one gives that order on any host, and bits
// above the low 16 of v are dropped.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

// Low half first, so 0x04034B50 goes out as the bytes 50 4B 03 04.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// The packed MS-DOS stamp used in zip headers. The date holds years since 1980, month and day in
// 7, 4 and 5 bits; the time holds hours, minutes and two-second units in 5, 6 and 5 bits.
struct DosTime {
  uint16_t time = 0;
  uint16_t date = 0;
};

// Example: 2024-03-15 13:45:30 gives the date 44 << 9 | 3 << 5 | 15 = 0x586F and the time 13 << 11
// | 45 << 5 | 15 = 0x6DAF. An odd second is rounded down, since the format counts in steps of two.
DosTime ToDosTime(const std::tm& t) {
  DosTime d;
  // The year field cannot go below 1980, so an earlier year is raised to 1980 while its month and
  // day are kept; a negative difference would spill into the other bits.
  const int year = std::max(t.tm_year + 1900, 1980);
  d.date = static_cast<uint16_t>(((year - 1980) << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
  d.time = static_cast<uint16_t>((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2));
  return d;
}

DosTime LocalDosTime() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  return ToDosTime(t);
}

// Decides from the name alone whether Add stores an entry instead of deflating it. The contents
// are not looked at.
bool HasStoredExtension(const std::string& name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  std::string ext = name.substr(dot);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  // The extension begins with one of these: already compressed data does not shrink.
  static const char* const kCompressed[] = {".z", ".zip", ".zoo", ".arc", ".lzh", ".arj", ".gz", ".tgz"};
  // A prefix comparison on the lower-cased text from the last dot on, so ".TGZ" matches ".tgz" and
  // ".gz2" matches ".gz". The entry ".z" already covers whatever begins with it, such as ".zip"
  // and ".zoo".
  for (const char* known : kCompressed)
    if (ext.compare(0, std::strlen(known), known) == 0) return true;
  return false;
}

// Widens each byte to 32 bits before shifting, because a byte promoted to int and shifted by 24
// could run into the sign bit.
uint32_t Read32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The executable test of the file attributes: a header whose second-stage offset points to a
// known signature.
bool LooksExecutable(int fd, int64_t fileSize) {
  if (fileSize <= 40) return false;
  uint8_t head[40];
  // pread leaves the descriptor's offset alone, so this test does not disturb the position from
  // which the source is read later.
  if (pread(fd, head, sizeof head, 0) != static_cast<ssize_t>(sizeof head)) return false;
  if ((head[0] | head[1] << 8) != 0x54AD) return false;
  const uint32_t v = Read32(head + 36);
  if (static_cast<int64_t>(v) + 52 >= fileSize) return false;
  uint8_t sig[4];
  if (pread(fd, sig, 4, v) != 4) return false;
  const uint32_t s = Read32(sig);
  return s == 0x454C || s == 0x454E || s == 0x4550 || s == 0x5A4D;
}

// What the central directory needs to know about one finished entry. Add fills it in while writing
// the data and End turns it into a directory record.
struct CentralEntry {
  uint16_t flags = 0;
  uint16_t method = 0;
  DosTime stamp;
  uint32_t crc = 0;
  uint32_t compressedSize = 0;
  uint32_t size = 0;
  uint32_t externalAttributes = 0;
  uint32_t headerOffset = 0;
  std::string name;
};

// The fields a local header and its central directory record share, from the flags to the length
// of the extra field (none is written).
void PutEntryFields(std::vector<uint8_t>& h, const CentralEntry& e, uint16_t flags) {
  // The flags come as a parameter rather than from e.flags because Add writes its first local
  // header before it has settled the entry's final flags.
  Put16(h, flags);
  Put16(h, e.method);
  Put16(h, e.stamp.time);
  Put16(h, e.stamp.date);
  Put32(h, e.crc);
  Put32(h, e.compressedSize);
  Put32(h, e.size);
  Put16(h, static_cast<uint32_t>(e.name.size()));
  Put16(h, 0);
}

}  // namespace

// Writes an archive front to back: Create picks the target, each Add appends a local header and
// data and remembers a CentralEntry, and End appends the directory built from those entries. All
// output but header rewrites passes through Write, which advances position_; an error kept in
// sticky_ makes later Add calls fail at once.
class ZipArchive {
 public:
  ~ZipArchive() { Release(); }

  // The caller's descriptor and memory block are borrowed; a file opened here or memory mapped
  // here is owned and freed by Release. A null or empty password leaves password_ empty, which
  // means no encryption.
  ZipResult Create(const void* target, uint32_t size, int kind, const char* pass) {
    if (pass != nullptr) password_ = pass;
    switch (kind) {
      case kZipOnHandle: {
        fd_ = static_cast<int>(reinterpret_cast<intptr_t>(target));
        if (fd_ < 0) return kZipBadArguments;
        // The archive may start in the middle of a file, so the current offset becomes base_. A
        // pipe or socket fails the lseek; the archive is then written without going back, with
        // data descriptors after the entries.
        const off_t here = lseek(fd_, 0, SEEK_CUR);
        canSeek_ = here >= 0;
        base_ = canSeek_ ? here : 0;
        return kZipOk;
      }
      case kZipOnFileName: {
        if (target == nullptr) return kZipBadArguments;
        const std::string path = win::Utf16ToUtf8(static_cast<const char16_t*>(target));
        fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd_ < 0) return kZipNoFile;
        ownsFd_ = true;
        canSeek_ = true;
        return kZipOk;
      }
      case kZipInMemory: {
        if (size == 0) return kZipMemoryFull;
        if (target == nullptr) {
          void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
          if (block == MAP_FAILED) return kZipNoMemory;
          memory_ = static_cast<uint8_t*>(block);
          ownsMapping_ = true;
        } else {
          memory_ = static_cast<uint8_t*>(const_cast<void*>(target));
        }
        memorySize_ = size;
        canSeek_ = true;
        return kZipOk;
      }
      default:
        return kZipBadArguments;
    }
  }

  ZipResult Add(const char* name, const void* source, uint32_t length, int kind);
  ZipResult End();

  // The returned pointer is the archive's own block, not a copy. If the archive mapped it, it is
  // valid until Close unmaps it. Block and length are filled in even when End reports an error.
  ZipResult GetMemory(void** block, uint32_t* length) {
    if (memory_ == nullptr) return kZipNotMemory;
    ZipResult result = ended_ ? kZipOk : End();
    if (block) *block = memory_;
    if (length) *length = position_;
    return result;
  }

  ZipResult Close() {
    const ZipResult result = ended_ ? kZipOk : End();
    Release();
    return result;
  }

 private:
  // Reads the entry's source: a descriptor or memory. Returns the bytes read; 0 at the end.
  int64_t ReadSource(uint8_t* buffer, int64_t size) {
    int64_t got = 0;
    if (sourceFd_ >= 0) {
      for (;;) {
        const ssize_t n = read(sourceFd_, buffer, static_cast<size_t>(size));
        if (n < 0 && errno == EINTR) continue;
        // An error looks like the end of input to the caller, which just stops reading. The flag
        // lets Add tell a failed read from a complete one.
        if (n < 0) readFailed_ = true;
        got = n > 0 ? n : 0;
        break;
      }
    } else if (sourceMemory_ != nullptr) {
      got = std::min<int64_t>(size, sourceLength_ - sourceRead_);
      std::memcpy(buffer, sourceMemory_ + sourceRead_, static_cast<size_t>(got));
      sourceRead_ += got;
    }
    // The checksum and the count cover the plain bytes, before compression and encryption, as the
    // zip format requires. Both the stored and the deflated path read through here, so neither
    // needs its own bookkeeping.
    crc_ = Crc32Update(crc_, buffer, static_cast<size_t>(got));
    bytesRead_ += got;
    return got;
  }

  bool Write(const uint8_t* data, size_t length) {
    // Offsets and sizes are 32-bit: an archive never grows past 4 GB.
    if (static_cast<uint64_t>(position_) + length > 0xFFFFFFFFu) return false;
    if (cipher_) {
      // Enciphers a copy, because data is const and belongs to the caller: Add's buffer, or the
      // one the compressor hands to its callback.
      scratch_.assign(data, data + length);
      cipher_->Encipher(scratch_.data(), length);
      data = scratch_.data();
    }
    if (memory_ != nullptr) {
      // The block must keep at least one byte free: with memorySize_ 100 and position_ 90, nine
      // more bytes fit and ten are refused. The error is sticky, so later additions are refused
      // too.
      if (static_cast<uint64_t>(position_) + length >= memorySize_) {
        sticky_ = kZipMemoryFull;
        return false;
      }
      std::memcpy(memory_ + position_, data, length);
    } else if (fd_ >= 0) {
      size_t done = 0;
      // write may accept fewer bytes than asked, as pipes do, so the loop goes on from where it
      // stopped and retries when a signal interrupts it.
      while (done < length) {
        const ssize_t n = write(fd_, data + done, length - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
      }
    } else {
      sticky_ = kZipNotInitialised;
      return false;
    }
    // Moves only after the whole piece is written. Header offsets, compressed sizes and the
    // directory's size are all worked out from this counter.
    position_ += static_cast<uint32_t>(length);
    return true;
  }

  bool Write(const std::vector<uint8_t>& bytes) { return Write(bytes.data(), bytes.size()); }

  // Rewrites bytes at an offset from the base; the write position stays at the end.
  ZipResult WriteAt(uint32_t offset, const std::vector<uint8_t>& bytes) {
    if (!canSeek_) return sticky_ = kZipCannotSeek;
    if (memory_ != nullptr) {
      if (static_cast<uint64_t>(offset) + bytes.size() > memorySize_) return sticky_ = kZipMemoryFull;
      std::memcpy(memory_ + offset, bytes.data(), bytes.size());
      return kZipOk;
    }
    size_t done = 0;
    while (done < bytes.size()) {
      // pwrite does not move the descriptor's offset, so the next plain write still lands at the
      // end of the archive. Bytes go out as they are here, without the cipher.
      const ssize_t n = pwrite(fd_, bytes.data() + done, bytes.size() - done, base_ + offset + done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return sticky_ = kZipCannotSeek;
      done += static_cast<size_t>(n);
    }
    return kZipOk;
  }

  // 30 fixed bytes followed by the name: signature 4, version 2 and 24 from PutEntryFields. Add
  // relies on this size to find where the data starts, and on equal length when it writes the
  // header a second time.
  static std::vector<uint8_t> LocalHeader(const CentralEntry& e, uint16_t flags) {
    std::vector<uint8_t> h;
    Put32(h, 0x04034B50);
    Put16(h, kVersionNeeded);
    PutEntryFields(h, e, flags);
    h.insert(h.end(), e.name.begin(), e.name.end());
    return h;
  }

  // Closes a descriptor only if Add opened it from a file name; one passed in by the caller stays
  // open.
  void CloseSource() {
    if (sourceFd_ >= 0 && ownsSource_) close(sourceFd_);
    sourceFd_ = -1;
    ownsSource_ = false;
    sourceMemory_ = nullptr;
  }

  // Can run twice, from Close and again from the destructor: the pointers, descriptors and
  // ownership flags are reset, so nothing is unmapped or closed a second time.
  void Release() {
    if (ownsMapping_ && memory_ != nullptr) munmap(memory_, memorySize_);
    if (ownsFd_ && fd_ >= 0) close(fd_);
    memory_ = nullptr;
    ownsMapping_ = false;
    fd_ = -1;
    ownsFd_ = false;
    compressor_.reset();
    scratch_.clear();
    scratch_.shrink_to_fit();
    entries_.clear();
  }

  std::string password_;
  int fd_ = -1;
  bool ownsFd_ = false;
  uint8_t* memory_ = nullptr;
  uint32_t memorySize_ = 0;
  bool ownsMapping_ = false;
  bool canSeek_ = false;
  // File offset at which the archive begins; 0 for named files, memory and targets that cannot
  // seek.
  int64_t base_ = 0;
  // Bytes written so far, counted from base_ and not from the start of the file.
  uint32_t position_ = 0;
  // First-class failures such as a full memory block or a failed header rewrite. Once set it stays
  // set, and Add answers kZipEarlierError.
  ZipResult sticky_ = kZipOk;
  bool ended_ = false;
  // Exists only while an entry's encrypted data is being written; its presence is what makes Write
  // encipher.
  std::unique_ptr<ZipCipher> cipher_;
  std::vector<uint8_t> scratch_;
  std::vector<CentralEntry> entries_;
  std::unique_ptr<DeflateCompressor> compressor_;
  std::mt19937 random_{std::random_device{}()};

  // The entry being added.
  int sourceFd_ = -1;
  bool ownsSource_ = false;
  const uint8_t* sourceMemory_ = nullptr;
  int64_t sourceLength_ = 0;
  int64_t sourceRead_ = 0;
  bool readFailed_ = false;
  uint32_t crc_ = 0;
  int64_t bytesRead_ = 0;
};

// Writes a provisional local header, then the data, then corrects the header or appends a
// descriptor with the real sizes and checksum. The entry is recorded last, so an early return
// leaves it out of the directory.
ZipResult ZipArchive::Add(const char* rawName, const void* source, uint32_t length, int kind) {
  if (sticky_ != kZipOk) return kZipEarlierError;
  if (ended_) return kZipEnded;
  if (rawName == nullptr || *rawName == 0) return kZipBadArguments;
  if (entries_.size() >= kMaxEntries) return kZipBadArguments;
  CentralEntry entry;
  entry.name = rawName;
  std::replace(entry.name.begin(), entry.name.end(), '\\', '/');
  const bool folder = kind == kZipFolder;
  // Readers recognise a folder by the trailing slash. back() is valid because an empty name was
  // refused above. The length check follows, so a folder name of 259 characters without its slash
  // is refused at 260.
  if (folder && entry.name.back() != '/') entry.name += '/';
  if (entry.name.size() > kMaxNameLength) return kZipBadArguments;
  const bool stored = folder || HasStoredExtension(entry.name) || length <= 20;
  entry.method = stored ? 0 : 8;

  // The size known before reading; -1 means unknown.
  int64_t expected = -1;
  // Clears what the previous entry left behind, since ReadSource chooses between descriptor and
  // memory by these fields.
  sourceFd_ = -1;
  ownsSource_ = false;
  sourceMemory_ = nullptr;
  sourceLength_ = sourceRead_ = 0;
  readFailed_ = false;
  switch (kind) {
    case kZipOnFileName:
    case kZipOnHandle: {
      if (kind == kZipOnFileName) {
        if (source == nullptr) return kZipBadArguments;
        sourceFd_ = open(static_cast<const char*>(source), O_RDONLY | O_CLOEXEC);
        if (sourceFd_ < 0) return kZipNoFile;
        ownsSource_ = true;
      } else {
        sourceFd_ = static_cast<int>(reinterpret_cast<intptr_t>(source));
        if (sourceFd_ <= 0) {
          sourceFd_ = -1;
          return kZipBadArguments;
        }
      }
      struct stat info;
      // Only a seekable source with a readable status has a trustworthy size, mode and
      // modification time. Others, such as pipes, fall through to the length the caller gave and
      // the current time.
      if (lseek(sourceFd_, 0, SEEK_CUR) >= 0 && fstat(sourceFd_, &info) == 0) {
        const bool readOnly = (info.st_mode & S_IWUSR) == 0;
        const bool isDir = S_ISDIR(info.st_mode);
        uint32_t dos = (readOnly ? 0x01 : 0) | (isDir ? 0x10 : 0x20);
        uint32_t high = (isDir ? 0x4000 : 0x8000) | 0x0100 | (readOnly ? 0 : 0x0080);
        if (LooksExecutable(sourceFd_, info.st_size)) high |= 0x0040;
        entry.externalAttributes = dos | high << 16;
        std::tm t{};
        gmtime_r(&info.st_mtime, &t);
        entry.stamp = ToDosTime(t);
        expected = info.st_size;
        // A seekable source is read from its beginning, wherever the caller's descriptor stood.
        lseek(sourceFd_, 0, SEEK_SET);
      } else {
        entry.externalAttributes = kMemoryAttributes;
        expected = length == 0 ? -1 : length;
        entry.stamp = LocalDosTime();
      }
      break;
    }
    case kZipInMemory:
      if (source == nullptr || length == 0) return kZipBadArguments;
      sourceMemory_ = static_cast<const uint8_t*>(source);
      sourceLength_ = length;
      entry.externalAttributes = kMemoryAttributes;
      expected = length;
      entry.stamp = LocalDosTime();
      break;
    case kZipFolder:
      entry.externalAttributes = kFolderAttributes;
      expected = 0;
      entry.stamp = LocalDosTime();
      break;
    default:
      return kZipBadArguments;
  }

  const bool encrypt = !password_.empty() && !folder;
  // Bit 3 (8) says that checksum and sizes follow the data in a descriptor; bit 0 (1) marks
  // encryption.
  const uint16_t localFlags = encrypt ? 9 : 8;
  const uint32_t header = encrypt ? kEncryptionHeaderSize : 0;
  // Stored data has a predictable size: 100 bytes with a password announce 112, counting the
  // encryption header. A deflated size is not known yet and goes out as 0.
  entry.compressedSize = stored && expected >= 0 ? static_cast<uint32_t>(expected) + header : 0;
  entry.size = expected >= 0 ? static_cast<uint32_t>(expected) : 0xFFFFFFFFu;
  // Offsets in the directory count from the start of the file. For a descriptor that stood at
  // 1000, the first entry has the offset 1000 although position_ is 0.
  entry.headerOffset = static_cast<uint32_t>(base_) + position_;
  const uint32_t announced = entry.compressedSize;
  const uint32_t dataStart = position_ + 30 + static_cast<uint32_t>(entry.name.size());
  if (!Write(LocalHeader(entry, localFlags))) {
    CloseSource();
    return sticky_ != kZipOk ? sticky_ : kZipWriteFailed;
  }

  // The local header must already be out, because it stays in plain form; from here on Write
  // enciphers.
  if (encrypt) {
    cipher_ = std::make_unique<ZipCipher>(password_);
    uint8_t check[kEncryptionHeaderSize];
    for (auto& b : check) b = static_cast<uint8_t>(random_() >> 7);
    // With flag bit 3 set, readers check the password against the high byte of the entry's time
    // instead of the checksum, which is not known at this point.
    check[kEncryptionHeaderSize - 1] = static_cast<uint8_t>(entry.stamp.time >> 8);
    if (!Write(check, sizeof check)) {
      cipher_.reset();
      CloseSource();
      return sticky_ != kZipOk ? sticky_ : kZipWriteFailed;
    }
  }

  crc_ = 0;
  bytesRead_ = 0;
  bool ok = true;
  uint16_t deflateFlags = 0;
  if (!folder) {
    if (stored) {
      std::vector<uint8_t> buffer(kIoBufferSize);
      for (;;) {
        const int64_t n = ReadSource(buffer.data(), static_cast<int64_t>(buffer.size()));
        if (n <= 0) break;
        if (!Write(buffer.data(), static_cast<size_t>(n))) {
          ok = false;
          break;
        }
      }
    } else {
      // Created for the first deflated entry and kept for later ones, so an archive of stored
      // entries does not pay for its buffers.
      if (!compressor_) compressor_ = std::make_unique<DeflateCompressor>();
      const DeflateResult r = compressor_->Compress(
          kDeflateLevel, [this](uint8_t* b, int64_t n) { return ReadSource(b, n); },
          [this](const uint8_t* b, int64_t n) { return Write(b, static_cast<size_t>(n)); });
      deflateFlags = r.zipFlags;
      if (r.error != DeflateError::None) ok = false;
      if (r.error == DeflateError::Internal) sticky_ = kZipDeflateFailed;
    }
  }
  // Must come before the descriptor or the next header is written, as those are not enciphered.
  cipher_.reset();
  CloseSource();
  if (!ok) return sticky_ != kZipOk ? sticky_ : kZipWriteFailed;
  // A source that failed to read would give an entry cut short: refuse it rather than archive it.
  if (readFailed_) return kZipReadFailed;

  entry.size = static_cast<uint32_t>(bytesRead_);
  // Counts what was really written after the header, including the 12 encryption bytes.
  entry.compressedSize = position_ - dataStart;
  entry.crc = crc_;
  // An unseekable target cannot be corrected, and an encrypted entry must keep flag bit 3 because
  // its check byte depends on it. Both get a descriptor instead.
  if (!canSeek_ || encrypt) {
    // The announced size has already gone out in the header and must hold, for example when a
    // source grew or shrank while it was read.
    if (stored && !folder && entry.compressedSize != announced) return kZipNoChange;
    std::vector<uint8_t> descriptor;
    Put32(descriptor, 0x08074B50);
    Put32(descriptor, entry.crc);
    Put32(descriptor, entry.compressedSize);
    Put32(descriptor, entry.size);
    if (!Write(descriptor)) return sticky_ != kZipOk ? sticky_ : kZipWriteFailed;
    entry.flags = localFlags;
  } else {
    entry.flags = stored ? 0 : deflateFlags;
    // Overwrites the provisional header with the final one, without bit 3. headerOffset counts
    // from the start of the file, while WriteAt adds base_ itself, so it is taken off first.
    const ZipResult r = WriteAt(entry.headerOffset - static_cast<uint32_t>(base_), LocalHeader(entry, entry.flags));
    if (r != kZipOk) return r;
  }
  entries_.push_back(std::move(entry));
  return kZipOk;
}

ZipResult ZipArchive::End() {
  // Set before anything is written, so zip_close after zip_get_memory does not append a second
  // directory, even if this one failed.
  ended_ = true;
  const uint32_t directoryStart = position_;
  ZipResult result = kZipOk;
  for (const CentralEntry& e : entries_) {
    std::vector<uint8_t> h;
    Put32(h, 0x02014B50);
    Put16(h, kVersionMadeBy);
    Put16(h, kVersionNeeded);
    PutEntryFields(h, e, e.flags);
    // Comment length, starting disk and internal attributes, all zero.
    Put16(h, 0);
    Put16(h, 0);
    Put16(h, 0);
    Put32(h, e.externalAttributes);
    Put32(h, e.headerOffset);
    h.insert(h.end(), e.name.begin(), e.name.end());
    if (!Write(h)) {
      result = kZipWriteFailed;
      break;
    }
  }
  if (result == kZipOk) {
    std::vector<uint8_t> end;
    Put32(end, 0x06054B50);
    Put16(end, 0);
    Put16(end, 0);
    Put16(end, static_cast<uint32_t>(entries_.size()));
    Put16(end, static_cast<uint32_t>(entries_.size()));
    // Directory size, measured before the end record itself is written, followed by its offset
    // from the start of the file.
    Put32(end, position_ - directoryStart);
    Put32(end, static_cast<uint32_t>(base_) + directoryStart);
    Put16(end, 0);
    if (!Write(end)) result = kZipWriteFailed;
  }
  entries_.clear();
  return result;
}

// What a ZipHandle points to. The kind is compared before the archive is used, and a mismatch
// gives kZipWrongMode.
struct ZipHandleRecord {
  uint32_t kind = kHandleKind;
  ZipArchive archive;
};

ZipHandle zip_create(const void* target, uint32_t size, int kind, const char* password) {
  auto handle = std::make_unique<ZipHandleRecord>();
  const ZipResult result = handle->archive.Create(target, size, kind, password);
  Remember(result);
  // On failure the unique_ptr destroys the record, and with it anything Create had opened; the
  // reason remains available through zip_result_message(1, ...).
  return result == kZipOk ? handle.release() : nullptr;
}

ZipHandle zip_create_on_handle(int fd, const char* password) {
  return zip_create(reinterpret_cast<const void*>(static_cast<intptr_t>(fd)), 0, kZipOnHandle, password);
}
ZipHandle zip_create_file(const char16_t* name, const char* password) {
  return zip_create(name, 0, kZipOnFileName, password);
}
ZipHandle zip_create_in_memory(void* block, uint32_t size, const char* password) {
  return zip_create(block, size, kZipInMemory, password);
}

ZipResult zip_add(ZipHandle handle, const char* name, const void* source, uint32_t length, int kind) {
  if (handle == nullptr) return Remember(kZipBadArguments);
  if (handle->kind != kHandleKind) return Remember(kZipWrongMode);
  return Remember(handle->archive.Add(name, source, length, kind));
}

ZipResult zip_add_handle(ZipHandle h, const char* name, int fd) {
  return zip_add(h, name, reinterpret_cast<const void*>(static_cast<intptr_t>(fd)), 0, kZipOnHandle);
}
ZipResult zip_add_handle_sized(ZipHandle h, const char* name, int fd, uint32_t length) {
  return zip_add(h, name, reinterpret_cast<const void*>(static_cast<intptr_t>(fd)), length, kZipOnHandle);
}
ZipResult zip_add_file(ZipHandle h, const char* name, const char* fileName) {
  return zip_add(h, name, fileName, 0, kZipOnFileName);
}
ZipResult zip_add_memory(ZipHandle h, const char* name, const void* data, uint32_t length) {
  return zip_add(h, name, data, length, kZipInMemory);
}
ZipResult zip_add_folder(ZipHandle h, const char* name) { return zip_add(h, name, nullptr, 0, kZipFolder); }

ZipResult zip_get_memory(ZipHandle handle, void** block, uint32_t* length) {
  if (handle == nullptr) {
    if (block) *block = nullptr;
    if (length) *length = 0;
    return Remember(kZipBadArguments);
  }
  if (handle->kind != kHandleKind) return Remember(kZipWrongMode);
  return Remember(handle->archive.GetMemory(block, length));
}

ZipResult zip_close(ZipHandle handle) {
  if (handle == nullptr) return Remember(kZipBadArguments);
  if (handle->kind != kHandleKind) return Remember(kZipWrongMode);
  // The result is taken before the record is deleted. The handle is freed even when ending the
  // archive failed, so it must not be used again either way.
  const ZipResult result = handle->archive.Close();
  delete handle;
  return Remember(result);
}

bool zip_is_handle(ZipHandle handle) { return handle != nullptr && handle->kind == kHandleKind; }

uint32_t zip_result_message(ZipResult code, char* buffer, uint32_t size) {
  if (code == 1) code = lastResult;
  const char* text;
  switch (code) {
    case kZipOk: text = "Success"; break;
    case kZipNoDuplicate: text = "Culdn't duplicate handle"; break;
    case kZipNoFile: text = "Couldn't create/open file"; break;
    case kZipNoMemory: text = "Failed to allocate memory"; break;
    case kZipWriteFailed: text = "Error writing to file"; break;
    case kZipNotFound: text = "File not found in the zipfile"; break;
    case kZipMoreData: text = "Still more data to unzip"; break;
    case kZipCorrupt: text = "Zipfile is corrupt or not a zipfile"; break;
    case kZipReadFailed: text = "Error reading file"; break;
    case kZipBadArguments: text = "Caller: faulty arguments"; break;
    case kZipNotMemory: text = "Caller: can only get memory of a memory zipfile"; break;
    case kZipMemoryFull: text = "Caller: not enough space allocated for memory zipfile"; break;
    case kZipEarlierError: text = "Caller: there was a previous error"; break;
    case kZipEnded: text = "Caller: additions to the zip have already been ended"; break;
    case kZipSizeMismatch: text = "Zip-bug: the anticipated size turned out wrong"; break;
    case kZipPartlyUnzipped: text = "Caller: the file had already been partially unzipped"; break;
    case kZipWrongMode: text = "Caller: mixing creation and opening of zip"; break;
    case kZipNotInitialised: text = "Zip-bug: internal initialisation not completed"; break;
    case kZipCannotSeek: text = "Zip-bug: trying to seek the unseekable"; break;
    case kZipNoChange: text = "Zip-bug: tried to change mind, but not allowed"; break;
    case kZipDeflateFailed: text = "Zip-bug: an internal error during flation"; break;
    default: text = "unknown zip result code"; break;
  }
  const uint32_t length = static_cast<uint32_t>(std::strlen(text));
  if (buffer == nullptr || size == 0) return length;
  // Leaves room for the terminator: "Success" with size 4 copies "Suc" and a zero, and still
  // returns 7, so a caller can detect the cut and size its buffer.
  const uint32_t n = std::min(length, size - 1);
  std::memcpy(buffer, text, n);
  buffer[n] = 0;
  return length;
}
