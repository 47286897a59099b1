#pragma once
// Writes a compound file (OLE structured storage) holding streams at its root. The streams are
// kept in memory while they are written; Commit lays them out and moves the finished file into
// place, so a failed or abandoned container never leaves a partial file behind.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CompoundStream.h"

namespace ole {

class CompoundFileWriter {
 public:
  CompoundFileWriter() = default;
  CompoundFileWriter(const CompoundFileWriter&) = delete;
  CompoundFileWriter& operator=(const CompoundFileWriter&) = delete;
  ~CompoundFileWriter();

  // Starts a container for path, discarding one still open. A file is created beside the
  // target at once, so a folder that cannot take the file fails here.
  bool Create(const std::filesystem::path& path);
  // The same for a path as writers are handed it: null, or a name the file system cannot take,
  // fails.
  bool Create(const char16_t* path);
  bool IsOpen() const { return temp_ != nullptr; }

  // A new empty stream at the root, replacing one of that name. Null when nothing is open or
  // the name is empty, longer than 31 units or holds '/', '\', ':' or '!'.
  CompoundStream* CreateStream(std::u16string_view name);
  CompoundStream* FindStream(std::u16string_view name);
  bool DestroyElement(std::u16string_view name);

  // Writes the container and moves it over the target. False (see ErrorText) when a stream
  // lost a write or the file could not be written; the target is then left as it was. Closes
  // the container either way.
  bool Commit();
  // Closes without writing anything.
  void Discard();

  const std::string& ErrorText() const { return error_; }

 private:
  bool Fail(const std::string& text);

  std::filesystem::path target_;
  std::filesystem::path tempPath_;
  FILE* temp_ = nullptr;
  std::vector<std::unique_ptr<CompoundStream>> streams_;
  std::string error_;
};

// True when name may name an entry of a compound file.
bool IsValidEntryName(std::u16string_view name);

}  // namespace ole
