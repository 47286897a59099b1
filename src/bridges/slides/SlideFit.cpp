/*
 * Works out slide geometry and picture file names with plain arithmetic and no shared state. A
 * picture is scaled along the side its shape suggests, then scaled again if it overflows the
 * other.
 */
#include "SlideFit.h"

bool FitPictureOnSlide(double slideWidth, double slideHeight, double pictureWidth, double pictureHeight,
                       SlidePlacement& placement) {
  if (slideWidth <= 0 || slideHeight <= 0 || pictureWidth <= 0 || pictureHeight <= 0) return false;
  // Clears offsets left from an earlier use, as each branch below sets only one of them.
  placement = SlidePlacement();
  double width = pictureWidth;
  double height = pictureHeight;
  if (pictureWidth < pictureHeight) {
    // A 600 x 800 picture on a 720 x 540 slide scales by 0.675 to 405 x 540, with left at 157.5.
    double scale = slideHeight / height;
    width *= scale;
    height *= scale;
    if (width > slideWidth) {
      scale = slideWidth / width;
      width *= scale;
      height *= scale;
    }
    placement.left = (slideWidth - width) / 2;
  } else {
    // Square pictures come here too. A 1600 x 900 picture on a 720 x 540 slide becomes 720 x 405,
    // with top at 67.5.
    double scale = slideWidth / width;
    width *= scale;
    height *= scale;
    if (height > slideHeight) {
      scale = slideHeight / height;
      width *= scale;
      height *= scale;
    }
    placement.top = (slideHeight - height) / 2;
  }
  placement.width = width;
  placement.height = height;
  return true;
}

std::string NumberedImageName(int number) {
  std::string digits = std::to_string(number);
  std::string prefix = "image_000";
  // For 12 one character is cut, giving "image_0012.jpg". The cap stops the subtraction below from
  // wrapping round.
  size_t cut = digits.size() - 1 < prefix.size() ? digits.size() - 1 : prefix.size();
  prefix.resize(prefix.size() - cut);
  return prefix + digits + ".jpg";
}

void SlideSizeForCode(int code, double& width, double& height) {
  switch (code) {
    case 3:  // A4 paper
      width = 780, height = 540;
      break;
    case 4:  // 35 mm slides
      width = 720, height = 480;
      break;
    case 6:  // banner
      width = 576, height = 72;
      break;
    case 8:  // ledger paper
      width = 1020, height = 765;
      break;
    case 9:  // A3 paper
      width = 1091, height = 767;
      break;
    case 15:  // on-screen 16:9
      width = 720, height = 405;
      break;
    case 16:  // on-screen 16:10
      width = 720, height = 450;
      break;
    default:  // on-screen 4:3, letter, overhead and the others
      width = 720, height = 540;
      break;
  }
}
