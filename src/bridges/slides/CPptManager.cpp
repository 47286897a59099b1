/*
 * Builds a presentation from page pictures, taken either from numbered files in a folder or one at
 * a time from a callback. Both routes create a deck through the factory, set and read back the
 * slide size, add one slide per picture, save, and close the deck whether or not the work
 * succeeded. The deck and the slide size are members shared by these steps, so CreateDispatch must
 * come before ApplySlideSize, and that before AddPictureSlide. The private work folder lives as
 * long as the manager.
 */
#include "CPptManager.h"

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "EngineLog.h"
#include "PrivateFolder.h"
#include "RasterImage.h"
#include "SlideFit.h"

namespace {

// The status a failed start reports: no program answered ("unspecified failure").
constexpr unsigned long kCreateFailed = 0x80004005UL;

// Loads the picture to learn its pixel size, so an unreadable file is found before a slide is made
// for it.
bool PictureSize(const std::string& path, double& width, double& height) {
  RasterImage image;
  if (!image.Load(path.c_str()) || !image.IsValid()) return false;
  width = image.GetWidth();
  height = image.GetHeight();
  return width > 0 && height > 0;
}

bool IsFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

CPptManager::CPptManager(DeckFactory factory) : factory_(std::move(factory)) {
  workFolder_ = win::MakePrivateTempFolder("PdfToPpt-");
  if (workFolder_.empty()) throw std::runtime_error("could not create a private work folder");
}

CPptManager::~CPptManager() {
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(workFolder_, ignored);
}

void CPptManager::NotifyProgress(int percent) {
  if (notify_) notify_(percent);
}

// Removes a file only when it lies directly in the work folder; pictures a callback supplies from
// elsewhere are left alone. Both paths are resolved first, so symbolic links or ".." cannot make
// the comparison misjudge the parent.
void CPptManager::DeleteIfOurs(const std::string& path) {
  if (path.empty()) return;
  std::error_code error;
  std::filesystem::path folder = std::filesystem::canonical(workFolder_, error);
  if (error) return;
  std::filesystem::path file = std::filesystem::weakly_canonical(path, error);
  if (error || file.parent_path() != folder) return;
  std::filesystem::remove(file, error);
}

bool CPptManager::AddPictureSlide(SlideDeck& deck, int index, const std::string& path, int32_t colour, int mode,
                                  int time) {
  double width = 0, height = 0;
  SlidePlacement placement;
  // Measured and fitted before AddSlide, so a bad picture leaves no empty slide behind.
  if (!PictureSize(path, width, height) || !FitPictureOnSlide(slideWidth_, slideHeight_, width, height, placement))
    return false;
  deck.AddSlide(index);
  deck.SetBackground(index, colour);
  switch (mode) {
    case 1:
      deck.SetTransition(index, true, false, 0);
      break;
    case 2:
      deck.SetTransition(index, false, true, time);
      break;
    case 4:
      deck.SetTransition(index, true, true, time);
      break;
    // Mode 3 and unknown modes land here, with neither kind of advance.
    default:
      deck.SetTransition(index, false, false, 0);
      break;
  }
  deck.AddPicture(index, path, placement.left, placement.top, placement.width, placement.height);
  return true;
}

bool CPptManager::CreateDispatch() {
  // The previous deck is let go before a new one is requested. A factory that throws is treated
  // like one that returns null.
  deck_.reset();
  try {
    deck_ = factory_();
  } catch (const std::exception&) {
  }
  if (!deck_) EngineLogLine("\tCreateDispatch() failed w/err 0x%08lx", kCreateFailed);
  return deck_ != nullptr;
}

bool CPptManager::QuitPowerpoint() {
  EngineLogLine("CPptManager::QuitPowerpoint()");
  bool closed = false;
  if (deck_) {
    try {
      deck_->Close();
      closed = true;
    } catch (const std::exception&) {
    }
    // Released even when Close threw, so a second call finds no deck and returns false.
    deck_.reset();
  }
  if (!closed) EngineLogLine("Failed to create dispatch %s %d", "ImageToPPT\\AutomationPPT\\PptManagement", 40);
  return closed;
}

void CPptManager::ApplySlideSize(int slideSize) {
  deck_->SetSlideSize(slideSize);
  // Read back after the size is set, because the deck decides the real measures; the cast drops
  // fractions of a point.
  slideHeight_ = static_cast<int>(deck_->SlideHeight());
  slideWidth_ = static_cast<int>(deck_->SlideWidth());
}

bool CPptManager::AddImagesToSlides(const std::string& folder, const std::string& outputPath, int slideSize,
                                    int32_t backgroundColour, int transitionMode, int advanceTime) {
  NotifyProgress(0);
  // A folder that is not there (or cannot be read) has no pictures to place: no presentation.
  const int files = CountFiles(folder, "jpg", false);
  if (files < 0) return false;
  if (!CreateDispatch()) return false;
  NotifyProgress(5);
  bool ok = true;
  try {
    ApplySlideSize(slideSize);
    // The slides share 85 percent: four files step by 21.25 and report 21, 42, 63 and 85. The zero
    // case avoids a division by zero.
    const double step = files > 0 ? 85.0 / files : 0;
    double progress = 0;
    for (int n = 1;; ++n) {
      std::string path = folder + "/" + NumberedImageName(n);
      // The first gap in the numbering ends the run normally, and what was placed so far is saved.
      if (!IsFile(path)) break;
      ok = AddPictureSlide(*deck_, n, path, backgroundColour, transitionMode, advanceTime);
      if (!ok) break;
      progress += step;
      NotifyProgress(static_cast<int>(progress));
    }
    if (ok) deck_->SaveAs(outputPath);
  } catch (const std::exception&) {
    ok = false;
  }
  if (ok) NotifyProgress(95);
  // QuitPowerpoint stands first in the test so that the deck is closed after a failure too.
  if (!QuitPowerpoint() || !ok) return false;
  NotifyProgress(100);
  return true;
}

bool CPptManager::FolderImagesToPpt(const std::string& outputPath, int slideSize, int32_t backgroundColour,
                                    int transitionMode, int advanceTime) {
  return AddImagesToSlides(workFolder_, outputPath, slideSize, backgroundColour, transitionMode, advanceTime);
}

bool CPptManager::ImagesToPpt(const PptImagesParams& params) {
  EngineLogLine("CPptManager::ImagesToPpt()");
  // Only a missing program throws to the caller; later failures are logged and returned as false.
  if (!CreateDispatch()) throw std::runtime_error("You must have Microsoft Office PowerPoint installed.");
  // Shared exit for failures before the save: logs the reason, closes the deck and gives the value
  // to return.
  auto fail = [this](const char* error) {
    EngineLogLine("%s", error);
    EngineLogLine("quit PowerPoint");
    QuitPowerpoint();
    return false;
  };
  // The new presentation comes with its page setup and slides.
  EngineLogLine("get page setup");
  EngineLogLine("get slides");
  EngineLogLine("set slide oriantation");
  try {
    ApplySlideSize(params.slideSize);
  } catch (const std::exception&) {
    return fail("Error gettin slide orientation");
  }
  EngineLogLine("add images into slides");
  bool ok = true;
  try {
    for (int page = 1; page <= params.pageCount; ++page) {
      std::string path;
      // An absent callback counts as a stop. The callback may have set a path before returning
      // false, so that file is cleaned up as well.
      ok = params.getPageImage && params.getPageImage(page, path);
      if (!ok) {
        DeleteIfOurs(path);
        break;
      }
      bool placed = false;
      try {
        placed = AddPictureSlide(*deck_, page, path, params.backgroundColour, params.transitionMode,
                                 params.advanceTime);
      } catch (const std::exception&) {
        // Deletes the picture before passing the exception on, since the normal deletion below is
        // skipped.
        DeleteIfOurs(path);
        throw;
      }
      // Each picture goes as soon as it is placed, so a long document does not fill the work
      // folder. The deck therefore cannot count on the file still being there at SaveAs.
      DeleteIfOurs(path);
      if (!placed) throw std::runtime_error("picture not readable");
    }
  } catch (const std::exception&) {
    return fail("Error adding pics and slides");
  }
  EngineLogLine("save PPT");
  try {
    // When the callback stopped the run nothing is saved, yet the deck is still closed below.
    if (ok) deck_->SaveAs(params.outputPath);
    EngineLogLine("save PPT result is: %d", ok ? 1 : 0);
  } catch (const std::exception&) {
    EngineLogLine("Error saving PPT");
    // A presentation that was not saved is no success.
    ok = false;
  }
  EngineLogLine("quit PowerPoint");
  return QuitPowerpoint() && ok;
}

int CPptManager::CountFiles(const std::string& folder, const std::string& extension, bool recursive) {
  DIR* directory = opendir(folder.c_str());
  if (!directory) return -1;
  int count = 0;
  while (dirent* entry = readdir(directory)) {
    std::string name = entry->d_name;
    // Besides hidden files this skips "." and "..", which would otherwise make the recursion
    // endless.
    if (name.empty() || name[0] == '.') continue;
    std::string path = folder + "/" + name;
    struct stat info;
    // An entry that cannot be examined, such as one just deleted, is passed over without failing
    // the count.
    if (stat(path.c_str(), &info) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      if (!recursive) continue;
      int inner = CountFiles(path, extension, true);
      // One unreadable subfolder makes the whole count -1; the handle must be closed before
      // leaving early.
      if (inner < 0) {
        closedir(directory);
        return -1;
      }
      count += inner;
      continue;
    }
    size_t dot = name.find_last_of('.');
    // Only the part after the last dot counts: "a.b.jpg" matches "jpg". With "*" names without a
    // dot count too.
    if (extension == "*" || (dot != std::string::npos && name.substr(dot + 1) == extension)) ++count;
  }
  closedir(directory);
  return count;
}
