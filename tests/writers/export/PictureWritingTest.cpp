// Pictures and pattern fills reach the writer as JPEG or PNG whatever the page kept, and what
// arrives decodes (checked with ImageMagick) at the size the page gave.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "DomainExport.h"
#include "ExportTestSupport.h"
#include "PDFImage.h"
#include "ShellCommand.h"

namespace fs = std::filesystem;

namespace {

// Bytes of a picture made by ImageMagick; a packed bitmap is a BMP file without its file header.
std::vector<uint8_t> MadeByImageMagick(const std::string& spec, const std::string& kind, const fs::path& file,
                                       size_t skip) {
  std::string out;
  if (testsupport::Run("convert -size 8x6 " + spec + " " + kind + ":" + testsupport::Quote(file.string()), &out) != 0)
    return {};
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  // A file no longer than the header to skip counts as a failed conversion too. The check keeps
  // begin() + skip inside the vector, and the empty result stops the caller at its ASSERT_FALSE.
  if (bytes.size() <= skip) return {};
  return std::vector<uint8_t>(bytes.begin() + skip, bytes.end());
}

// Makes d look like a picture the page kept: a malloc copy of bytes, left to d, with its format.
// The 8 by 6 must stay equal to the -size given to convert above.
void GiveBytes(PDF_IMAGE_DATA* d, const std::vector<uint8_t>& bytes, int32_t format) {
  d->encoded = static_cast<unsigned char*>(std::malloc(bytes.size()));
  std::memcpy(d->encoded, bytes.data(), bytes.size());
  d->encodedSize = static_cast<int32_t>(bytes.size());
  d->format = format;
  d->width = 8;
  d->height = 6;
}

// What ImageMagick says of bytes: "PNG 8x6" and the like.
std::string Identify(const uint8_t* data, int32_t size, const fs::path& scratch) {
  { std::ofstream(scratch, std::ios::binary).write(reinterpret_cast<const char*>(data), size); }
  // The stream above is a temporary closed at the end of its statement, so the bytes are on disk
  // before identify opens the file.
  std::string out;
  testsupport::Run("identify -format '%m %wx%h' " + testsupport::Quote(scratch.string()), &out);
  return out;
}

TEST(PictureWriting, BitmapsAndGifsArriveAsPng) {
  // The process id keeps test processes running at the same time out of each other's files.
  const fs::path dir = fs::temp_directory_path() / ("export_pictures_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  struct Case {
    const char* spec;
    const char* kind;
    size_t skip;
    int32_t format;
  };
  // 14 is the length of a BMP file header, so the first picture starts at its info header; the GIF
  // is passed whole.
  const Case cases[] = {
      {"gradient:red-blue", "bmp3", 14, PDFPICTURE_DIB},
      {"xc:green", "gif", 0, PDFPICTURE_GIF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const std::vector<uint8_t> bytes = MadeByImageMagick(c.spec, c.kind, dir / "picture", c.skip);
    ASSERT_FALSE(bytes.empty());
    TestPage page(PDFOUT_RTF);
    PDFImage* image = MakeImage(2000, 2000, 1440, 1080);
    // Fixed point with 16 fraction bits: 8 << 16 is 8.0 and 6 << 16 is 6.0, the picture's size in
    // pixels.
    image->SetMatrix(ASFixedMatrix{8 << 16, 0, 0, 6 << 16, 0, 0});
    GiveBytes(image->GetImageData(), bytes, c.format);
    page.Add(image);
    RecordingWriter writer;
    DomainExport(&writer, &page.Context()).WriteGraphicObject(image);
    const WriterCall* insert = nullptr;
    // Keeps the last InsertImage call. The pointer leads into writer.calls, so nothing may be
    // recorded while it is in use.
    for (const WriterCall& call : writer.calls)
      if (call.op == WriterOp::InsertImage) insert = &call;
    ASSERT_NE(insert, nullptr);
    EXPECT_EQ(insert->image.format, kPicturePng);
    EXPECT_EQ(Identify(insert->imageData.data(), int32_t(insert->imageData.size()), dir / "out.png"), "PNG 8x6");
    // The place on the page keeps the 1440 by 1080 given to MakeImage, whatever the pixel size.
    EXPECT_EQ(insert->image.right - insert->image.left, 1440);
    EXPECT_EQ(insert->image.bottom - insert->image.top, 1080);
  }
  fs::remove_all(dir);
}

TEST(PictureWriting, PictureWithoutBytesIsLeftOut) {
  TestPage page(PDFOUT_DOC);
  PDFImage* image = MakeImage(2000, 2000, 1440, 1080);
  page.Add(image);
  RecordingWriter writer;
  // The image never went through GiveBytes, and the writer must see no call at all, not even an
  // insert with empty data.
  DomainExport(&writer, &page.Context()).WriteImageObject(image);
  EXPECT_TRUE(writer.calls.empty());
}

}  // namespace
