#include "CompoundFileWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "CompoundFileFormat.h"
#include "CompoundFileImage.h"
#include "DirectoryTree.h"

namespace ole {

namespace {

std::string ErrnoText(const std::string& what, const std::filesystem::path& path) {
  return what + " " + path.string() + ": " + std::strerror(errno);
}

// Opens a new, unused file in the folder of target.
FILE* CreateTemporaryBeside(const std::filesystem::path& target, std::filesystem::path* out) {
  static std::atomic<unsigned> counter{0};
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = "." + target.filename().string() + "." + std::to_string(::getpid()) +
                       "-" + std::to_string(counter++) + ".tmp";
    std::filesystem::path candidate = folder / name;
    int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return nullptr;
    }
    FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) {
      ::close(fd);
      ::unlink(candidate.c_str());
      return nullptr;
    }
    *out = candidate;
    return file;
  }
  errno = EEXIST;
  return nullptr;
}

}  // namespace

bool IsValidEntryName(std::u16string_view name) {
  if (name.empty() || name.size() > kMaxEntryNameLength) return false;
  for (char16_t c : name)
    if (c == u'/' || c == u'\\' || c == u':' || c == u'!' || c == 0) return false;
  return true;
}

CompoundFileWriter::~CompoundFileWriter() { Discard(); }

bool CompoundFileWriter::Create(const std::filesystem::path& path) {
  Discard();
  error_.clear();
  if (path.empty() || !path.has_filename()) return Fail("no file name given");
  temp_ = CreateTemporaryBeside(path, &tempPath_);
  if (temp_ == nullptr) return Fail(ErrnoText("cannot create a file beside", path));
  target_ = path;
  return true;
}

bool CompoundFileWriter::Create(const char16_t* path) {
  if (path == nullptr) return Fail("no file name given");
  std::filesystem::path target;
  try {
    target = std::filesystem::path(std::u16string(path));
  } catch (const std::exception&) {
    return false;  // a name the file system cannot take
  }
  return Create(target);
}

CompoundStream* CompoundFileWriter::CreateStream(std::u16string_view name) {
  if (!IsOpen() || !IsValidEntryName(name)) return nullptr;
  DestroyElement(name);
  streams_.push_back(std::make_unique<CompoundStream>(std::u16string(name)));
  return streams_.back().get();
}

CompoundStream* CompoundFileWriter::FindStream(std::u16string_view name) {
  for (auto& s : streams_)
    if (CompareEntryNames(s->Name(), name) == 0) return s.get();
  return nullptr;
}

bool CompoundFileWriter::DestroyElement(std::u16string_view name) {
  for (auto it = streams_.begin(); it != streams_.end(); ++it) {
    if (CompareEntryNames((*it)->Name(), name) == 0) {
      streams_.erase(it);
      return true;
    }
  }
  return false;
}

bool CompoundFileWriter::Commit() {
  if (!IsOpen()) return Fail("no compound file is open");
  for (const auto& s : streams_)
    if (s->Failed()) {
      Discard();
      return Fail("a stream of the compound file lost a write");
    }
  std::vector<CompoundFileStream> parts;
  for (const auto& s : streams_) parts.push_back({s->Name(), &s->Bytes()});
  FILE* file = temp_;
  bool written = WriteCompoundFileImage(parts, [file](const uint8_t* data, size_t size) {
    return std::fwrite(data, 1, size, file) == size;
  });
  written = std::fflush(file) == 0 && written && std::ferror(file) == 0;
  written = ::fsync(::fileno(file)) == 0 && written;
  temp_ = nullptr;
  written = std::fclose(file) == 0 && written;
  if (!written) {
    std::string text = ErrnoText("cannot write", target_);
    Discard();
    return Fail(text);
  }
  if (::rename(tempPath_.c_str(), target_.c_str()) != 0) {
    std::string text = ErrnoText("cannot replace", target_);
    Discard();
    return Fail(text);
  }
  tempPath_.clear();
  Discard();
  return true;
}

void CompoundFileWriter::Discard() {
  if (temp_ != nullptr) std::fclose(temp_);
  temp_ = nullptr;
  if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
  tempPath_.clear();
  streams_.clear();
}

bool CompoundFileWriter::Fail(const std::string& text) {
  error_ = text;
  return false;
}

}  // namespace ole
