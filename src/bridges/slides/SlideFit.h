#pragma once
// Where a picture goes on a slide: scaled to the slide's height when it is portrait (then to its
// width if still too wide) and centred across, else to the slide's width (then height) and centred
// down. Also the names of the numbered page pictures.
#include <string>

struct SlidePlacement {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
};

// False when a size is zero or negative (nothing to scale).
bool FitPictureOnSlide(double slideWidth, double slideHeight, double pictureWidth, double pictureHeight,
                       SlidePlacement& placement);

// "image_0001.jpg" ... "image_9999.jpg", "image10000.jpg": the prefix "image_000" loses one
// character for each digit after the first.
std::string NumberedImageName(int number);

// Points for a PowerPoint slide-size code; the on-screen 4:3 size for codes it does not know.
void SlideSizeForCode(int code, double& width, double& height);
