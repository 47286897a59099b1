#pragma once
// A presentation being built: blank slides with a background, a transition and pictures. Sizes and
// places are in points; colours are 0x00BBGGRR. Any call may throw when the presentation program
// fails.
#include <cstdint>
#include <string>

class SlideDeck {
 public:
  virtual ~SlideDeck() = default;
  // A PowerPoint slide-size code (1 on-screen 4:3, 2 letter, 3 A4, ...).
  virtual void SetSlideSize(int code) = 0;
  virtual double SlideWidth() = 0;
  virtual double SlideHeight() = 0;
  // A blank slide at the 1-based index.
  virtual void AddSlide(int index) = 0;
  virtual void SetBackground(int slide, int32_t color) = 0;
  virtual void SetTransition(int slide, bool advanceOnClick, bool advanceOnTime, double seconds) = 0;
  virtual void AddPicture(int slide, const std::string& path, double left, double top, double width, double height) = 0;
  // In the PowerPoint 97 format.
  virtual void SaveAs(const std::string& path) = 0;
  // Closes the presentation without saving it; throws when the presentation program is gone.
  virtual void Close() = 0;
};
