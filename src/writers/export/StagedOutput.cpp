/*
 * Gives a conversion a hidden temporary name in the target's own folder and renames the file over
 * the target at the end. The caller runs Prepare, writes to TemporaryPath, then calls Commit. A
 * non-empty temporary_ means a file is still pending, and the destructor removes it.
 */
#include "StagedOutput.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <system_error>

#include "TextEncoding.h"

namespace fs = std::filesystem;

namespace {

fs::path PathOf(const std::u16string& p) { return fs::path(win::Utf16ToUtf8(p)); }

// equivalent sees through links but fails when a path does not exist yet; the resolved paths are
// compared then.
bool SameFile(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  if (fs::equivalent(a, b, ec)) return true;
  const fs::path ca = fs::weakly_canonical(a, ec);
  if (ec) return false;
  const fs::path cb = fs::weakly_canonical(b, ec);
  return !ec && ca == cb;
}

}  // namespace

StagedOutput::~StagedOutput() { Discard(); }

bool StagedOutput::Prepare(const char16_t* finalPath, const char16_t* inputPath) {
  Discard();
  error_.clear();
  if (finalPath == nullptr || *finalPath == 0) {
    error_ = "no output path";
    return false;
  }
  final_ = finalPath;
  const fs::path target = PathOf(final_);
  if (inputPath != nullptr && *inputPath != 0 && SameFile(target, PathOf(inputPath))) {
    error_ = "the output would replace the document being converted";
    return false;
  }
  std::error_code ec;
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  if (!fs::is_directory(folder, ec)) {
    error_ = "the output folder does not exist";
    return false;
  }
  // Process id and counter keep simultaneous outputs apart: a.doc may become .a.doc.4711-0.part.
  static std::atomic<unsigned> serial{0};
  const std::string name = "." + target.filename().string() + "." + std::to_string(::getpid()) + "-" +
                           std::to_string(serial++) + ".part";
  temporary_ = win::Utf8ToUtf16((folder / name).string());
  return true;
}

bool StagedOutput::Commit() {
  if (temporary_.empty()) return false;
  std::error_code ec;
  fs::rename(PathOf(temporary_), PathOf(final_), ec);
  if (ec) {
    error_ = "the output could not be moved into place: " + ec.message();
    Discard();
    return false;
  }
  // Cleared so that the destructor has nothing left to remove.
  temporary_.clear();
  return true;
}

void StagedOutput::Discard() {
  if (temporary_.empty()) return;
  // The error is ignored: the file may never have been created.
  std::error_code ec;
  fs::remove(PathOf(temporary_), ec);
  temporary_.clear();
}
