#pragma once
// The picture files of the HTML file being made. Each is written under a temporary name beside its
// place and moved there together with the HTML file that shows it: an export that stops or fails
// leaves none of its unfinished file's pictures behind, and what stood under their names before
// stays.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class StagedOutput;

class HtmlPictureFiles {
 public:
  HtmlPictureFiles();
  HtmlPictureFiles(const HtmlPictureFiles&) = delete;
  HtmlPictureFiles& operator=(const HtmlPictureFiles&) = delete;
  // Removes the pictures not yet moved into place.
  ~HtmlPictureFiles();

  // Writes the bytes for path under a temporary name; false when they could not be written whole.
  bool Write(const std::string& path, const uint8_t* bytes, size_t count);
  // Moves every picture written since the last commit into place. False when one could not be
  // moved: then none of them stays.
  bool Commit();
  // Removes the pictures of the last commit again (their HTML file could not be put in place).
  void UndoCommit();
  // Removes the pictures not yet moved into place.
  void Discard();

 private:
  struct Pending {
    std::string path;
    std::unique_ptr<StagedOutput> staged;
  };
  std::vector<Pending> pending_;
  std::vector<std::string> committed_;
};
