#pragma once
// Page pictures onto a presentation: one blank slide per picture, the picture fitted and centred,
// the slide's background and transition set, saved in the PowerPoint 97 format.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "SlideDeck.h"

struct PptImagesParams {
  // Writes the picture of the 1-based page to a file and its path to imagePath; false stops.
  std::function<bool(int page, std::string& imagePath)> getPageImage;
  std::string outputPath;
  int32_t pageCount = 0;
  int32_t slideSize = 1;
  int32_t backgroundColour = 0xFFFFFF;
  // 1 advance on click; 2 after advanceTime; 3 neither; 4 both.
  int32_t transitionMode = 1;
  int32_t advanceTime = 0;
};

class CPptManager {
 public:
  // Makes a new deck; throws when the presentation program is missing.
  using DeckFactory = std::function<std::unique_ptr<SlideDeck>()>;

  // The work folder is private to this manager and removed with it.
  explicit CPptManager(DeckFactory factory);
  ~CPptManager();
  CPptManager(const CPptManager&) = delete;
  CPptManager& operator=(const CPptManager&) = delete;

  void SetNotifyWindow(std::function<void(int percent)> notify) { notify_ = std::move(notify); }
  const std::string& WorkFolder() const { return workFolder_; }

  // image_0001.jpg, image_0002.jpg ... of the folder until the first missing number; false, and
  // nothing saved, when the folder cannot be read.
  bool AddImagesToSlides(const std::string& folder, const std::string& outputPath, int slideSize,
                         int32_t backgroundColour, int transitionMode, int advanceTime);
  bool FolderImagesToPpt(const std::string& outputPath, int slideSize, int32_t backgroundColour,
                         int transitionMode, int advanceTime);
  // Throws std::runtime_error when the presentation program is missing; false when a picture,
  // a slide or the save fails, or the callback stops.
  bool ImagesToPpt(const PptImagesParams& params);
  // Closes the presentation of the run and lets the presentation program go; false when there is
  // none or it cannot be closed.
  bool QuitPowerpoint();

  // Files of the folder whose extension is the given one (case-sensitive; "*" for any), names
  // starting with '.' skipped; -1 when the folder cannot be read.
  static int CountFiles(const std::string& folder, const std::string& extension, bool recursive);

 private:
  void NotifyProgress(int percent);
  // Starts the presentation program with a new presentation for the run.
  bool CreateDispatch();
  // Sets the slide size and reads back the slide's width and height; throws when it cannot.
  void ApplySlideSize(int slideSize);
  // One slide with its picture; false when the picture's size cannot be read.
  bool AddPictureSlide(SlideDeck& deck, int index, const std::string& path, int32_t colour, int mode, int time);
  void DeleteIfOurs(const std::string& path);

  DeckFactory factory_;
  std::function<void(int)> notify_;
  std::unique_ptr<SlideDeck> deck_;
  std::string workFolder_;
  double slideWidth_ = 0;
  double slideHeight_ = 0;
};
