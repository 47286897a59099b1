/*
 * Stages picture files on disk and moves them into place as a group. Write queues each finished
 * file in pending_ with the StagedOutput that owns its temporary name. Commit works through that
 * queue in order and notes each moved path in committed_, the list UndoCommit deletes from.
 */
#include "HtmlPictureFiles.h"

#include <cstdio>

#include "StagedOutput.h"
#include "TextEncoding.h"

HtmlPictureFiles::HtmlPictureFiles() = default;

HtmlPictureFiles::~HtmlPictureFiles() { Discard(); }

bool HtmlPictureFiles::Write(const std::string& path, const uint8_t* bytes, size_t count) {
  if (path.empty() || (bytes == nullptr && count > 0)) return false;
  auto staged = std::make_unique<StagedOutput>();
  if (!staged->Prepare(win::Utf8ToUtf16(path).c_str(), nullptr)) return false;
  // The x mode makes fopen fail if the temporary name already exists, instead of truncating that
  // file.
  std::FILE* file = std::fopen(win::Utf16ToUtf8(staged->TemporaryPath()).c_str(), "wbx");
  if (file == nullptr) return false;
  bool ok = std::fwrite(bytes, 1, count, file) == count;
  ok = std::fflush(file) == 0 && ok;
  ok = std::fclose(file) == 0 && ok;
  if (!ok) return false;  // the staged file removes what was written
  pending_.push_back({path, std::move(staged)});
  return true;
}

bool HtmlPictureFiles::Commit() {
  committed_.clear();
  bool ok = true;
  for (Pending& p : pending_) {
    if (!p.staged->Commit()) {
      ok = false;
      break;
    }
    committed_.push_back(p.path);
  }
  // After a failed move this drops the entries that were never reached, while UndoCommit removes
  // those already moved.
  Discard();
  if (!ok) UndoCommit();
  return ok;
}

void HtmlPictureFiles::UndoCommit() {
  for (const std::string& path : committed_) std::remove(path.c_str());
  committed_.clear();
}

void HtmlPictureFiles::Discard() { pending_.clear(); }
