#pragma once
// A file that qpdf reads, kept open while the process may hold it. All documents' files share one
// pool as large as the limit of open files allows, less a margin for everything else the process
// opens; past it, the file read least recently is closed and opened again at its next read. A file
// replaced or changed on disk meanwhile is not read again.
//
// The source keeps its own place in the file and reads through a buffer of its own at that place,
// so that the seeks and tells of qpdf's tokenizer cost no system call and a closed file needs no
// place to be asked for; it answers as qpdf's FileInputSource does, past the end of the file too.
#include <qpdf/InputSource.hh>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class PooledFileInputSource : public InputSource {
 public:
  // Opens the file; raises QPDFSystemError when it cannot.
  explicit PooledFileInputSource(const std::string& path);
  ~PooledFileInputSource() override;
  PooledFileInputSource(const PooledFileInputSource&) = delete;
  PooledFileInputSource& operator=(const PooledFileInputSource&) = delete;

  qpdf_offset_t findAndSkipNextEOL() override;
  const std::string& getName() const override;
  qpdf_offset_t tell() override;
  void seek(qpdf_offset_t offset, int whence) override;
  void rewind() override;
  size_t read(char* buffer, size_t length) override;
  void unreadCh(char ch) override;

  bool IsOpen();

  // What the pool did in this process: files opened (reopening included), and open now.
  static int64_t OpenCount();
  static int OpenNow();

 private:
  friend class OpenFilePool;
  struct Stamp {
    unsigned long long device = 0, inode = 0;
    long long size = 0, modifiedNs = 0;
    bool operator==(const Stamp&) const = default;
  };

  // The open file, opened again when the pool closed it; under mutex_.
  int Descriptor();
  // Called by the pool with mutex_ held.
  void CloseForPool();
  // The buffer holding the byte at offset, filled from the file when needed; false at the end of
  // the file. Under mutex_.
  bool Buffered(qpdf_offset_t offset);
  // pread of the open file, again when interrupted; raises on an error.
  size_t ReadAt(char* into, size_t length, qpdf_offset_t offset);

  const std::string path_;
  qpdf_offset_t position_ = 0;
  std::mutex mutex_;
  int fd_ = -1;
  std::unique_ptr<char[]> buffer_;  // while open
  qpdf_offset_t bufferStart_ = 0;
  size_t bufferLength_ = 0;
  Stamp stamp_;  // of the file first opened, which a reopened file must match
  bool openedBefore_ = false;
  std::atomic<uint64_t> lastUse_{0};
  size_t poolIndex_ = static_cast<size_t>(-1);  // among the pool's open files, while open
};
