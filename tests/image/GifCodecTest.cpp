#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CodecTestUtil.h"
#include "HandMadeImages.h"
#include "ImageTestUtil.h"
#include "MemStream.h"
#include "RasterImage.h"
#include "RasterImageGIF.h"

namespace {

RasterImage DecodeGif(const std::vector<uint8_t>& bytes, int32_t frame = 0, bool all = false) {
  RasterImage img;
  img.SetFrame(frame);
  img.SetRetrieveAllFrames(all);
  img.Decode(bytes.data(), uint32_t(bytes.size()), RASTER_FORMAT_GIF);
  return img;
}

// Offset of the image descriptor's code size byte in a file we wrote without a comment.
size_t CodeSizeOffset(const std::vector<uint8_t>& gif, uint32_t bits) {
  return 13 + 3 * (size_t(1) << bits) + 8 + 10;
}

// ImageMagick's composition of every frame of an animation, as raw bytes of the given layout
// (rgb or rgba), frames one after the other, without the frames `drop` names (as -delete).
std::vector<uint8_t> Coalesced(const std::string& path, const std::string& layout, const std::string& drop = "") {
  std::string raw = path + "." + layout;
  std::string options = " -coalesce " + (drop.empty() ? "" : "-delete " + drop + " ");
  if (!imagetest::RunConvert(path + options + "-depth 8 " + layout + ":" + raw)) return {};
  return imagetest::ReadFile(raw);
}

}  // namespace

TEST(GifCodec, RoundTripsAtEveryDepthAndCoder) {
  std::string dir = imagetest::TempDir();
  int n = 0;
  for (uint32_t bpp : {1u, 4u, 8u}) {
    for (uint32_t option : {0u, 1u, 2u}) {
      RasterImage img = imagetest::Pattern(61, 37, bpp);
      img.SetCodecOption(option, RASTER_FORMAT_GIF);
      std::vector<uint8_t> bytes = imagetest::EncodeToMemory(img, RASTER_FORMAT_GIF);
      ASSERT_FALSE(bytes.empty()) << img.GetLastError();
      EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF89a");
      EXPECT_EQ(bytes[CodeSizeOffset(bytes, bpp)], std::max(bpp, 2u));
      RasterImage back = DecodeGif(bytes);
      ASSERT_TRUE(back.IsValid()) << back.GetLastError();
      EXPECT_EQ(back.GetBpp(), bpp);
      EXPECT_TRUE(imagetest::SamePixels(img, back)) << bpp << " " << option;
      std::string path = dir + "/ours" + std::to_string(n++) + ".gif";
      imagetest::WriteFile(path, bytes);
      EXPECT_EQ(imagetest::ConvertToRaw(path, false), imagetest::ToRaw(img, false)) << path;
    }
  }
  // Long runs of one colour and the table filling up.
  for (uint32_t option : {0u, 1u, 2u}) {
    RasterImage flat(100, 100, 8, 0);
    flat.SetStdPalette();
    flat.Clear(7);
    RasterImage noisy = imagetest::Pattern(300, 200, 8);
    for (int32_t y = 0; y < 200; ++y)
      for (int32_t x = 0; x < 300; ++x) noisy.SetPixelIndex(x, y, uint8_t((x * x + y * 31 + x * y) % 251));
    for (RasterImage* img : {&flat, &noisy}) {
      img->SetCodecOption(option, RASTER_FORMAT_GIF);
      RasterImage back = DecodeGif(imagetest::EncodeToMemory(*img, RASTER_FORMAT_GIF));
      EXPECT_TRUE(imagetest::SamePixels(*img, back)) << option;
    }
  }
}

// Pictures laid out as runs of (pixel, length) in the order the encoder walks them (top row
// first), so runs cross row ends.
RasterImage RunsPicture(uint32_t w, uint32_t h, uint32_t bpp, const std::vector<std::pair<int, int>>& runs) {
  RasterImage img(w, h, bpp, 0);
  img.SetStdPalette();
  uint32_t maxIndex = (1u << bpp) - 1;
  size_t run = 0;
  int left = runs.empty() ? 0 : runs[0].second;
  for (int32_t y = int32_t(h) - 1; y >= 0; --y)
    for (int32_t x = 0; x < int32_t(w); ++x) {
      while (left == 0) {
        run = (run + 1) % runs.size();
        left = runs[run].second;
      }
      img.SetPixelIndex(x, y, uint8_t(uint32_t(runs[run].first) & maxIndex));
      --left;
    }
  return img;
}

TEST(GifCodec, RunLengthCoderIsReadByAnyDecoder) {
  std::string dir = imagetest::TempDir();
  // Growing runs, a pixel coming back after an interruption (the decoder's table is reused),
  // other pixels breaking in (clear or repeat), single pixels.
  std::vector<std::pair<int, int>> mixed;
  for (int n = 1; n < 300; n += 7) mixed.push_back({n % 5, n});
  for (int i = 0; i < 40; ++i) {
    mixed.push_back({3, 100 + i});
    mixed.push_back({1, 1});
    mixed.push_back({i % 4, 3});
  }
  struct Case {
    const char* name;
    RasterImage img;
  } cases[] = {
      {"mixed 1", RunsPicture(97, 61, 1, mixed)},
      {"mixed 4", RunsPicture(97, 61, 4, mixed)},
      {"mixed 8", RunsPicture(211, 173, 8, mixed)},
      {"noise 8", imagetest::Pattern(131, 71, 8)},
      {"flat 1", RunsPicture(1000, 1000, 1, {{1, 1}})},
      // Runs so long that repeating the decoder's longest run would overflow its table, and one
      // longer than a whole table of growing runs.
      {"huge runs 8", RunsPicture(3000, 3010, 8, {{5, 30000}, {2, 1}, {5, 1000000}, {2, 1}, {5, 8000000}})},
  };
  int n = 0;
  for (Case& c : cases) {
    c.img.SetCodecOption(2, RASTER_FORMAT_GIF);
    std::vector<uint8_t> rle = imagetest::EncodeToMemory(c.img, RASTER_FORMAT_GIF);
    ASSERT_FALSE(rle.empty()) << c.name;
    RasterImage back = DecodeGif(rle);
    ASSERT_TRUE(back.IsValid()) << c.name << ": " << back.GetLastError();
    EXPECT_TRUE(imagetest::SamePixels(c.img, back)) << c.name;
    std::string path = dir + "/rle" + std::to_string(n++) + ".gif";
    imagetest::WriteFile(path, rle);
    EXPECT_EQ(imagetest::ConvertToRaw(path, false), imagetest::ToRaw(c.img, false)) << c.name;
    // Runs must pay off against one code per pixel.
    c.img.SetCodecOption(1, RASTER_FORMAT_GIF);
    std::vector<uint8_t> literal = imagetest::EncodeToMemory(c.img, RASTER_FORMAT_GIF);
    if (std::string(c.name).rfind("noise", 0) != 0) {
      EXPECT_LT(rle.size() * 3, literal.size()) << c.name;
    }
  }
}

TEST(GifCodec, TransparencyAndTrueColourTiles) {
  RasterImage img = imagetest::Pattern(9, 5, 4);
  img.SetTransIndex(3);
  std::vector<uint8_t> bytes = imagetest::EncodeToMemory(img, RASTER_FORMAT_GIF);
  size_t gce = 13 + 3 * 16;
  ASSERT_EQ(bytes[gce], 0x21);
  EXPECT_EQ(bytes[gce + 3] & 1, 1);
  EXPECT_EQ(bytes[gce + 6], 3);
  EXPECT_EQ(DecodeGif(bytes).GetTransIndex(), 3);

  RasterImage rgb = imagetest::Pattern(40, 33, 24);
  bytes = imagetest::EncodeToMemory(rgb, RASTER_FORMAT_GIF);
  EXPECT_EQ(bytes[10], 0x11);
  RasterImage back = DecodeGif(bytes);
  ASSERT_TRUE(back.IsValid());
  EXPECT_EQ(back.GetBpp(), 24u);
  EXPECT_TRUE(imagetest::SamePixels(rgb, back));
  std::string path = imagetest::TempDir() + "/tiles.gif";
  imagetest::WriteFile(path, bytes);
  EXPECT_EQ(Coalesced(path, "rgb", "0--2"), imagetest::ToRaw(rgb, false));
}

TEST(GifCodec, AnimationsBothWays) {
  std::string dir = imagetest::TempDir();
  RasterImage frames[3];
  for (int i = 0; i < 3; ++i) {
    frames[i] = imagetest::Pattern(20, 10, 8);
    for (int32_t x = 0; x < 20; ++x) frames[i].SetPixelIndex(x, 4, uint8_t(40 * i + 1));
    frames[i].SetFrameDelay(uint32_t(10 * (i + 1)));
  }
  RasterImage* pages[] = {&frames[0], &frames[1], &frames[2]};
  RasterImage writer;
  uint8_t* buffer = nullptr;
  MemStream out;
  out.Open();
  ASSERT_TRUE(writer.Encode(&out, pages, 3, RASTER_FORMAT_GIF)) << writer.GetLastError();
  std::vector<uint8_t> bytes(out.GetBuffer(false), out.GetBuffer(false) + out.Size());
  (void)buffer;
  std::string text(bytes.begin(), bytes.end());
  size_t loop = text.find("NETSCAPE2.0");
  ASSERT_NE(loop, std::string::npos);
  EXPECT_EQ(bytes[loop + 13], 0);  // loop count 0: forever
  EXPECT_EQ(bytes[loop + 14], 0);
  std::string path = dir + "/anim.gif";
  imagetest::WriteFile(path, bytes);
  std::vector<uint8_t> count = imagetest::ReadFile(path);
  ASSERT_EQ(std::system(("test $(/usr/bin/identify " + path + " | wc -l) -eq 3").c_str()), 0);

  RasterImage third = DecodeGif(bytes, 2, true);
  ASSERT_TRUE(third.IsValid()) << third.GetLastError();
  EXPECT_EQ(third.GetNumFrames(), 3);
  EXPECT_EQ(third.GetPixelIndex(3, 4), 81);
  ASSERT_NE(third.GetFrameImage(1), nullptr);
  EXPECT_EQ(third.GetFrameImage(1)->GetPixelIndex(3, 4), 41);
  RasterImage beyond = DecodeGif(bytes, 5);
  EXPECT_FALSE(beyond.IsValid());
  EXPECT_EQ(beyond.GetNumFrames(), 3);

  // An animation of ImageMagick's with a smaller moving frame and disposal methods.
  std::string im = dir + "/im.gif";
  ASSERT_TRUE(imagetest::RunConvert("-size 30x20 xc:navy \\( -size 10x6 xc:yellow -repage +3+4 \\) "
                                    "\\( -size 8x8 xc:red -repage +15+9 \\) -set dispose none -loop 0 " + im));
  std::vector<uint8_t> all = Coalesced(im, "rgb");
  ASSERT_EQ(all.size(), 3u * 30 * 20 * 3);
  std::vector<uint8_t> imBytes = imagetest::ReadFile(im);
  for (int f = 0; f < 3; ++f) {
    RasterImage frame = DecodeGif(imBytes, f);
    ASSERT_TRUE(frame.IsValid()) << f;
    std::vector<uint8_t> expected(all.begin() + f * 1800, all.begin() + (f + 1) * 1800);
    EXPECT_EQ(imagetest::ToRaw(frame, false), expected) << f;
  }
}

// Disposal "restore to background" clears only the frame's own area; "restore to previous" brings
// back the canvas as it was before that frame. Every frame as ImageMagick composes it (cleared areas
// are transparent there: the first frame has a transparent column, so ours can show them so too).
TEST(GifCodec, DisposalMethodsAsImageMagickComposes) {
  std::string dir = imagetest::TempDir();
  const char* disposals[] = {"Background", "Previous", "None"};
  for (const char* first : disposals)
    for (const char* second : disposals) {
      SCOPED_TRACE(std::string(first) + " then " + second);
      std::string path = dir + "/dispose-" + first + "-" + second + ".gif";
      ASSERT_TRUE(imagetest::RunConvert(
          std::string("-dispose None -size 30x20 xc:none -fill navy -draw 'rectangle 1,0 29,19' -dispose ") + first +
          " \\( -size 10x6 xc:yellow -repage +3+4 \\) -dispose " + second +
          " \\( -size 8x8 xc:red -repage +6+6 \\) -dispose None \\( -size 6x6 xc:lime -repage +15+9 \\)"
          " \\( -size 4x4 xc:white -repage +1+1 \\) -loop 0 " + path));
      std::vector<uint8_t> all = Coalesced(path, "rgba");
      ASSERT_EQ(all.size(), 5u * 30 * 20 * 4);
      std::vector<uint8_t> bytes = imagetest::ReadFile(path);
      for (int f = 0; f < 5; ++f) {
        RasterImage frame = DecodeGif(bytes, f);
        ASSERT_TRUE(frame.IsValid()) << f;
        std::vector<uint8_t> expected(all.begin() + f * 2400, all.begin() + (f + 1) * 2400);
        EXPECT_EQ(imagetest::MaxDifferenceRgba(imagetest::ToRaw(frame, true), expected), 0) << "frame " << f;
      }
    }
}

// "Restore to background" in an animation without a transparent colour: the cleared area shows
// through, as ImageMagick composes it, instead of taking a colour of the palette. An animation of
// ImageMagick's and one written byte by byte, whose frames each have a table of their own; every
// frame alone and every frame kept of a whole decode.
TEST(GifCodec, RestoringToTheBackgroundWithoutTransparencyClearsTheArea) {
  std::string dir = imagetest::TempDir();
  std::string im = dir + "/opaque-background.gif";
  ASSERT_TRUE(imagetest::RunConvert(
      "-dispose Background -size 30x20 xc:navy \\( -size 10x6 xc:yellow -repage +3+4 \\) "
      "\\( -size 8x8 xc:red -repage +6+6 \\) -dispose None \\( -size 4x4 xc:lime -repage +20+2 \\) "
      "\\( -size 3x3 xc:blue -repage +1+15 \\) -loop 0 " + im));
  std::string made = std::string(VOZIVO_FUZZ_CORPUS) + "/gif/restore-to-background-opaque.gif";
  for (const std::string& path : {im, made}) {
    SCOPED_TRACE(path);
    std::vector<uint8_t> bytes = imagetest::ReadFile(path);
    const std::string text(bytes.begin(), bytes.end());
    for (size_t gce = text.find("\x21\xF9\x04"); gce != std::string::npos; gce = text.find("\x21\xF9\x04", gce + 1))
      ASSERT_EQ(text[gce + 3] & 1, 0) << "no frame has a transparent colour";
    std::string copy = dir + "/copy.gif";
    imagetest::WriteFile(copy, bytes);
    std::vector<uint8_t> all = Coalesced(copy, "rgba");
    const size_t frameBytes = 30 * 20 * 4;
    ASSERT_EQ(all.size(), 5 * frameBytes);
    RasterImage whole = DecodeGif(bytes, 4, true);
    ASSERT_TRUE(whole.IsValid()) << whole.GetLastError();
    ASSERT_EQ(whole.GetNumFrames(), 5);
    for (int f = 0; f < 5; ++f) {
      std::vector<uint8_t> expected(all.begin() + f * frameBytes, all.begin() + (f + 1) * frameBytes);
      RasterImage frame = DecodeGif(bytes, f);
      ASSERT_TRUE(frame.IsValid()) << f;
      EXPECT_EQ(imagetest::MaxDifferenceRgba(imagetest::ToRaw(frame, true), expected), 0) << "frame " << f;
      ASSERT_NE(whole.GetFrameImage(f), nullptr);
      EXPECT_EQ(imagetest::MaxDifferenceRgba(imagetest::ToRaw(*whole.GetFrameImage(f), true), expected), 0)
          << "kept frame " << f;
    }
  }
}

TEST(GifCodec, ReadsWhatImageMagickWrites) {
  std::string dir = imagetest::TempDir();
  const char* cases[] = {"gradient:red-blue -colors 200", "gradient:red-blue -colors 200 -interlace GIF",
                         "gradient:white-black -colors 2", "gradient:red-blue -colors 12"};
  int n = 0;
  for (const char* c : cases) {
    std::string path = dir + "/im" + std::to_string(n++) + ".gif";
    ASSERT_TRUE(imagetest::RunConvert("-size 41x23 " + std::string(c) + " " + path));
    RasterImage img;
    ASSERT_TRUE(img.Load(path.c_str(), RASTER_FORMAT_GIF)) << c;
    EXPECT_EQ(imagetest::ConvertToRaw(path, false), imagetest::ToRaw(img, false)) << c;
  }
}

TEST(GifCodec, DamagedFilesFailCleanly) {
  RasterImage img = imagetest::Pattern(50, 40, 8);
  std::vector<uint8_t> bytes = imagetest::EncodeToMemory(img, RASTER_FORMAT_GIF);
  for (size_t cut : {size_t(5), size_t(13), size_t(800), bytes.size() / 2, bytes.size() - 2}) {
    std::vector<uint8_t> part(bytes.begin(), bytes.begin() + cut);
    DecodeGif(part);
  }
  std::vector<uint8_t> noisy = bytes;
  for (size_t i = 13 + 768 + 20; i < noisy.size(); i += 3) noisy[i] = uint8_t(noisy[i] * 7 + 1);
  RasterImage damaged = DecodeGif(noisy);
  EXPECT_EQ(damaged.GetWidth(), 50u);

  // A descriptor reaching beyond the screen is skipped.
  std::vector<uint8_t> wide = bytes;
  size_t descriptor = 13 + 768 + 8;
  ASSERT_EQ(wide[descriptor], 0x2C);
  wide[descriptor + 5] = 200;
  EXPECT_FALSE(DecodeGif(wide).IsValid());
  std::vector<uint8_t> notGif = {'G', 'I', 'F', '7', '9', 'a'};
  EXPECT_FALSE(DecodeGif(notGif).IsValid());

  RasterImage header;
  EXPECT_TRUE(header.CheckFormat(bytes.data(), uint32_t(bytes.size()), RASTER_FORMAT_GIF));
  EXPECT_EQ(header.GetWidth(), 50u);

  RasterImage rgb = imagetest::Pattern(4, 4, 24);
  RasterImage* pages[] = {&img, &rgb};
  RasterImage writer;
  MemStream out;
  out.Open();
  EXPECT_FALSE(writer.Encode(&out, pages, 2, RASTER_FORMAT_GIF));
  EXPECT_STREQ(writer.GetLastError(),
               "RasterImageGIF::Encode cannot create animated GIFs with a true color frame. Use DecreaseBpp before");
}

// "Restore to previous" on the first frame has nothing before it but the background: the next
// frame is drawn over that, as ImageMagick composes it.
TEST(GifCodec, RestoringBeforeTheFirstFrameRestoresTheBackground) {
  std::string dir = imagetest::TempDir();
  std::string path = dir + "/previous.gif";
  ASSERT_TRUE(imagetest::RunConvert("-dispose Previous -page 8x8+0+0 -size 8x8 xc:red -dispose None "
                                    "-page 8x8+2+2 -size 4x4 xc:blue -loop 0 " + path));
  RasterImage second = DecodeGif(imagetest::ReadFile(path), 1);
  ASSERT_TRUE(second.IsValid()) << second.GetLastError();
  EXPECT_EQ(imagetest::MaxDifferenceRgba(Coalesced(path, "rgba", "0"), imagetest::ToRaw(second, true)), 0);

  // Later, "restore to previous" goes back to the last frame kept in place.
  std::string later = dir + "/later.gif";
  ASSERT_TRUE(imagetest::RunConvert("-dispose None -page 8x8+0+0 -size 8x8 xc:red -dispose Previous "
                                    "-page 8x8+1+1 -size 4x4 xc:blue -dispose None -page 8x8+4+4 -size 3x3 xc:lime "
                                    "-loop 0 " + later));
  RasterImage third = DecodeGif(imagetest::ReadFile(later), 2);
  ASSERT_TRUE(third.IsValid()) << third.GetLastError();
  EXPECT_EQ(imagetest::MaxDifferenceRgba(Coalesced(later, "rgba", "0-1"), imagetest::ToRaw(third, true)), 0);
}

// A header that claims a huge picture with (next to) no image data is refused before any pixel
// memory or work; a screen of 0 x 0 takes the size of the first image its data can fill, in the
// header-only decode too.
TEST(GifCodec, PicturesLargerThanTheirDataAreRefused) {
  auto gif = [](uint16_t screen, uint16_t side, std::vector<uint8_t> data) {
    std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
    imagetest::PutLE16(out, screen);
    imagetest::PutLE16(out, screen);
    out.insert(out.end(), {0x80, 0, 0, 0, 0, 0, 255, 255, 255, 0x2C, 0, 0, 0, 0});
    imagetest::PutLE16(out, side);
    imagetest::PutLE16(out, side);
    out.push_back(0);
    out.insert(out.end(), data.begin(), data.end());
    out.push_back(0x3B);
    return out;
  };
  std::vector<std::vector<uint8_t>> cases = {
      gif(30000, 30000, {2, 0}),                       // no data at all
      gif(30000, 30000, {2, 2, 0x4C, 0x01, 0}),        // one pixel's worth
      gif(0, 18000, {2, 4, 0x84, 0x8F, 0x09, 0x05, 0}),  // screen from the image
  };
  for (const auto& bytes : cases) {
    ASSERT_LT(bytes.size(), 50u);
    imagetest::MeasuredDecode result = imagetest::DecodeMeasured(bytes, RASTER_FORMAT_GIF);
    EXPECT_FALSE(result.decoded);
    EXPECT_EQ(result.message, "GIF: no image");
    EXPECT_LT(result.grownKb, 4 * 1024);
  }
  // After a data-less 18000 x 18000 descriptor, a 1 x 1 image with its pixel.
  std::vector<uint8_t> both = cases[2];
  both.pop_back();
  both.insert(both.end(), {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x4C, 0x01, 0, 0x3B});
  RasterImage header;
  EXPECT_TRUE(header.CheckFormat(both.data(), uint32_t(both.size()), RASTER_FORMAT_GIF));
  EXPECT_EQ(header.GetWidth(), 1u);
  EXPECT_EQ(header.GetHeight(), 1u);
  RasterImage small = DecodeGif(both);
  ASSERT_TRUE(small.IsValid()) << small.GetLastError();
  EXPECT_EQ(small.GetWidth(), 1u);
}
