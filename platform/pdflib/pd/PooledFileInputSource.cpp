#include "internal/PooledFileInputSource.h"

#include "OpenFileLimit.h"

#include <qpdf/QPDFSystemError.hh>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kNotInPool = static_cast<size_t>(-1);
constexpr size_t kBufferSize = 4096;

std::atomic<uint64_t> g_clock{0};
std::atomic<int64_t> g_opens{0};

// Files left for everything else the process opens (outputs being written, fonts, the preview's
// document, a file a repair reads once more): an eighth of the limit, at least 32.
long PoolCapacity() {
  const long limit = win::OpenFileLimit();
  return std::max(1L, limit - std::max(32L, limit / 8));
}

}  // namespace

// The open files of all sources, closed by least recent use past the capacity. A source's own
// mutex is held while it reads; the pool only tries a source's mutex, so a source that is reading
// (or opening, which takes the pool's) is never closed and never waited for.
class OpenFilePool {
 public:
  static OpenFilePool& Get() {
    // Never destroyed: documents may still be closed while the program ends.
    static OpenFilePool* pool = new OpenFilePool;
    return *pool;
  }

  // Makes room for source, whose mutex the caller holds, and counts it as open.
  void Admit(PooledFileInputSource* source) {
    std::lock_guard lock(mutex_);
    const long capacity = PoolCapacity();
    while (static_cast<long>(open_.size()) >= capacity && CloseLeastRecentLocked(source)) {
    }
    source->poolIndex_ = open_.size();
    open_.push_back(source);
  }

  void Leave(PooledFileInputSource* source) {
    std::lock_guard lock(mutex_);
    RemoveLocked(source);
  }

  // Closes the file read least recently, other than except's; false when none could be closed.
  bool CloseLeastRecent(PooledFileInputSource* except) {
    std::lock_guard lock(mutex_);
    return CloseLeastRecentLocked(except);
  }

  int Size() {
    std::lock_guard lock(mutex_);
    return static_cast<int>(open_.size());
  }

 private:
  bool CloseLeastRecentLocked(PooledFileInputSource* except) {
    std::vector<PooledFileInputSource*> busy;
    for (;;) {
      PooledFileInputSource* oldest = nullptr;
      for (PooledFileInputSource* s : open_) {
        if (s == except || std::find(busy.begin(), busy.end(), s) != busy.end()) continue;
        if (oldest == nullptr || s->lastUse_.load(std::memory_order_relaxed) <
                                     oldest->lastUse_.load(std::memory_order_relaxed))
          oldest = s;
      }
      if (oldest == nullptr) return false;
      if (!oldest->mutex_.try_lock()) {
        busy.push_back(oldest);
        continue;
      }
      std::lock_guard lock(oldest->mutex_, std::adopt_lock);
      if (oldest->fd_ < 0) {  // still opening
        busy.push_back(oldest);
        continue;
      }
      oldest->CloseForPool();
      RemoveLocked(oldest);
      return true;
    }
  }

  void RemoveLocked(PooledFileInputSource* source) {
    const size_t i = source->poolIndex_;
    if (i == kNotInPool || i >= open_.size() || open_[i] != source) return;
    open_[i] = open_.back();
    open_[i]->poolIndex_ = i;
    open_.pop_back();
    source->poolIndex_ = kNotInPool;
  }

  std::mutex mutex_;
  std::vector<PooledFileInputSource*> open_;
};

PooledFileInputSource::PooledFileInputSource(const std::string& path) : path_(path) {
  std::lock_guard lock(mutex_);
  Descriptor();
}

PooledFileInputSource::~PooledFileInputSource() {
  OpenFilePool::Get().Leave(this);
  if (fd_ >= 0) ::close(fd_);
}

int PooledFileInputSource::Descriptor() {
  lastUse_.store(g_clock.fetch_add(1, std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  if (fd_ >= 0) return fd_;

  OpenFilePool& pool = OpenFilePool::Get();
  pool.Admit(this);
  int fd = -1;
  while ((fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC)) < 0) {
    const int error = errno;
    if (error == EINTR) continue;
    if ((error == EMFILE || error == ENFILE) && pool.CloseLeastRecent(this)) continue;
    pool.Leave(this);
    throw QPDFSystemError("cannot open " + path_, error);
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    const int error = errno;
    ::close(fd);
    pool.Leave(this);
    throw QPDFSystemError("cannot read " + path_, error);
  }
  const Stamp stamp{static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino),
                    static_cast<long long>(st.st_size),
                    static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
  if (openedBefore_ && !(stamp == stamp_)) {
    // Another file now, or this one changed: its objects are no longer where they were read.
    ::close(fd);
    pool.Leave(this);
    throw QPDFSystemError(path_ + " changed on disk while it was being read", ESTALE);
  }
  stamp_ = stamp;
  openedBefore_ = true;
  buffer_ = std::make_unique<char[]>(kBufferSize);
  bufferLength_ = 0;
  fd_ = fd;
  g_opens.fetch_add(1, std::memory_order_relaxed);
  return fd_;
}

void PooledFileInputSource::CloseForPool() {
  ::close(fd_);
  fd_ = -1;
  buffer_.reset();
  bufferLength_ = 0;
}

size_t PooledFileInputSource::ReadAt(char* into, size_t length, qpdf_offset_t offset) {
  for (;;) {
    const ssize_t n = ::pread(fd_, into, length, offset);
    if (n >= 0) return static_cast<size_t>(n);
    if (errno != EINTR) throw QPDFSystemError("cannot read " + path_, errno);
  }
}

bool PooledFileInputSource::Buffered(qpdf_offset_t offset) {
  if (bufferLength_ > 0 && offset >= bufferStart_ && offset < bufferStart_ + static_cast<qpdf_offset_t>(bufferLength_))
    return true;
  const size_t n = ReadAt(buffer_.get(), kBufferSize, offset);
  if (n == 0) return false;
  bufferStart_ = offset;
  bufferLength_ = n;
  return true;
}

bool PooledFileInputSource::IsOpen() {
  std::lock_guard lock(mutex_);
  return fd_ >= 0;
}

size_t PooledFileInputSource::read(char* into, size_t length) {
  last_offset = position_;
  if (length == 0) return 0;
  std::lock_guard lock(mutex_);
  Descriptor();
  size_t done = 0;
  while (done < length) {
    const size_t wanted = length - done;
    if (wanted >= kBufferSize && !(bufferLength_ > 0 && position_ >= bufferStart_ &&
                                   position_ < bufferStart_ + static_cast<qpdf_offset_t>(bufferLength_))) {
      // Large reads (stream data) go straight into the caller's memory.
      const size_t n = ReadAt(into + done, wanted, position_);
      if (n == 0) break;
      done += n;
      position_ += static_cast<qpdf_offset_t>(n);
      continue;
    }
    if (!Buffered(position_)) break;
    const size_t at = static_cast<size_t>(position_ - bufferStart_);
    const size_t n = std::min(wanted, bufferLength_ - at);
    std::memcpy(into + done, buffer_.get() + at, n);
    done += n;
    position_ += static_cast<qpdf_offset_t>(n);
  }
  if (done == 0 && position_ >= stamp_.size) {
    // Nothing to read: the place becomes the end of the file.
    position_ = stamp_.size;
    last_offset = position_;
  }
  return done;
}

qpdf_offset_t PooledFileInputSource::findAndSkipNextEOL() {
  std::lock_guard lock(mutex_);
  Descriptor();
  auto isEol = [](char c) { return c == '\r' || c == '\n'; };
  qpdf_offset_t p = position_;
  qpdf_offset_t eol = -1;
  while (eol < 0 && Buffered(p)) {
    const size_t at = static_cast<size_t>(p - bufferStart_);
    const char* begin = buffer_.get() + at;
    const char* end = buffer_.get() + bufferLength_;
    const char* hit = std::find_if(begin, end, isEol);
    if (hit != end) eol = p + (hit - begin);
    else p += end - begin;
  }
  if (eol < 0) {
    // No line end before the end of the file: the place becomes the end.
    position_ = std::min<qpdf_offset_t>(p, stamp_.size);
    last_offset = position_;
    return position_;
  }
  qpdf_offset_t after = eol;
  while (Buffered(after) && isEol(buffer_[static_cast<size_t>(after - bufferStart_)])) ++after;
  position_ = after;
  last_offset = after;
  return eol;
}

const std::string& PooledFileInputSource::getName() const { return path_; }

qpdf_offset_t PooledFileInputSource::tell() { return position_; }

void PooledFileInputSource::seek(qpdf_offset_t offset, int whence) {
  qpdf_offset_t to = -1;
  if (whence == SEEK_SET) to = offset;
  else if (whence == SEEK_CUR) to = position_ + offset;
  else if (whence == SEEK_END) to = stamp_.size + offset;
  if (to < 0)
    throw QPDFSystemError("seek to " + path_ + ", offset " + std::to_string(offset) + " (" + std::to_string(whence) + ")",
                          EINVAL);
  position_ = to;
}

void PooledFileInputSource::rewind() { position_ = 0; }

void PooledFileInputSource::unreadCh(char) { --position_; }

int64_t PooledFileInputSource::OpenCount() { return g_opens.load(); }

int PooledFileInputSource::OpenNow() { return OpenFilePool::Get().Size(); }
