// What reaches the printed page, as a user's program drives the task: the task on a worker thread,
// the office suite printing on a spooler of the test's own, our backend as the printer side.
// Presentations that cannot print are refused before the suite starts; Word documents print as they
// read, without their tracked changes; see-through pixels of pictures print as the white paper;
// pictures go to the task's own queue.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "CupsDaemon.h"
#include "OfficeSuite.h"
#include "OfficeSuiteLock.h"
#include "PrintPdfTask.h"
#include "PrintRouteCase.h"
#include "RunFolder.h"
#include "ShellCommand.h"
#include "TextEncoding.h"

namespace {

namespace fs = std::filesystem;
using printertest::CupsDaemon;
using printertest::SuiteCupsDaemon;
using testsupport::Quote;

const fs::path kData = fs::path(VOZIVO_TEST_DATA) / "office";
const std::string kEarlier = "%PDF-1.4 the user's own earlier file";

std::vector<std::string> FilesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (auto& entry : fs::recursive_directory_iterator(folder)) names.push_back(entry.path().lexically_relative(folder));
  std::sort(names.begin(), names.end());
  return names;
}

struct NoReceiver : Receiver {
  int OnNotify(int, Sender*) override { return 0; }
};

// An image's pixels as red, green, blue bytes, top row first, with its width.
struct Pixels {
  int width = 0;
  std::string rgb;
  // One channel of the pixel at x, y; -1 outside.
  int At(int x, int y, int channel) const {
    const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(channel);
    return x < width && at < rgb.size() ? int(uint8_t(rgb[at])) : -1;
  }
};

// What ImageMagick makes of the file after its arguments (a picture, or a page of a rendering).
Pixels ReadPixels(const fs::path& file, const std::string& arguments, const fs::path& scratch) {
  Pixels pixels;
  testsupport::Run("convert " + Quote(file.string()) + " " + arguments + " -depth 8 ppm:" + Quote(scratch.string()));
  std::ifstream in(scratch, std::ios::binary);
  std::string magic;
  int height = 0, levels = 0;
  in >> magic >> pixels.width >> height >> levels;
  in.get();
  if (magic == "P6") pixels.rgb.assign(std::istreambuf_iterator<char>(in), {});
  return pixels;
}

class PrintRouteInputs : public PrintRouteCase {
 protected:
  // Runs the task on a worker thread, as the program does: the text of what it threw, "" when
  // nothing.
  std::string RunTask(PrintPdfTask& task) {
    std::string error;
    std::thread worker([&] {
      try {
        task.Run();
      } catch (const std::exception& failure) {
        error = failure.what();
      }
    });
    worker.join();
    return error;
  }
  std::string Convert(const fs::path& input, const fs::path& output, PrintPdfTaskSetup setup = {}) {
    PrintPdfTask task(win::Utf8ToUtf16(input.string()).c_str(), win::Utf8ToUtf16(output.string()).c_str(), &receiver_);
    task.SetSetup(setup);
    std::string error = RunTask(task);
    succeeded_ = task.Succeeded();
    return error;
  }
  std::string ConvertImages(const std::vector<fs::path>& images, const fs::path& output, PrintPdfTaskSetup setup = {}) {
    std::vector<std::u16string> list;
    for (const fs::path& image : images) list.push_back(win::Utf8ToUtf16(image.string()));
    PrintPdfTask task(list, win::Utf8ToUtf16(output.string()).c_str(), &receiver_);
    task.SetSetup(setup);
    std::string error = RunTask(task);
    succeeded_ = task.Succeeded();
    return error;
  }

  // Each block of the picture (blocks x 1 squares of size pixels) on page `page` of the printed
  // PDF looks as ImageMagick lays the picture on white paper, within a few levels.
  void ExpectOnWhitePaper(const fs::path& pdf, int page, const fs::path& picture, int blocks, int size) {
    SCOPED_TRACE(picture.filename().string());
    const std::string prefix = Out("page").string();
    ASSERT_EQ(testsupport::Run("pdftoppm -r 96 -png -singlefile -f " + std::to_string(page) + " -l " +
                               std::to_string(page) + " " + Quote(pdf.string()) + " " + Quote(prefix)),
              0);
    const Pixels printed = ReadPixels(prefix + ".png", "", Out("printed.ppm"));
    const Pixels expected = ReadPixels(picture, "-background white -flatten", Out("expected.ppm"));
    for (int block = 0; block < blocks; ++block) {
      const int x = block * size + size / 2, y = size / 2;
      for (int channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(printed.At(x, y, channel), expected.At(x, y, channel), 3)
            << "block " << block << " channel " << channel;
    }
  }

  NoReceiver receiver_;
  bool succeeded_ = false;
  OfficeSuiteTurn turn_;
};

}  // namespace

TEST_F(PrintRouteInputs, PresentationsThatCannotPrintAreRefusedBeforeTheSuiteStarts) {
  // A deck the suite wrote, and what it becomes cut, damaged or named for another program.
  fs::create_directory(Out("made"));
  fs::copy_file(kData / "deck.fodp", Out("made/deck.fodp"));
  std::string log;
  ASSERT_EQ(testsupport::ConvertWithLibreOffice(Out("made"), "ppt", {".fodp"}, &log), 0) << log;
  const std::string deck = testsupport::ReadFile(Out("made/deck.ppt"));
  ASSERT_GT(deck.size(), 4096u);
  fs::remove_all(Out("made"));
  std::ofstream(Out("empty.ppt"));
  std::string noise(3000, '\0');
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = char((i * 7919 + 13) % 251);
  std::ofstream(Out("noise.ppt"), std::ios::binary) << noise;
  std::ofstream(Out("text.ppt")) << "Quarterly review\nSlide two: figures\n";
  std::ofstream(Out("half.ppt"), std::ios::binary) << deck.substr(0, deck.size() / 2);
  std::ofstream(Out("short.ppt"), std::ios::binary) << deck.substr(0, deck.size() - 512);
  std::ofstream(Out("deck.pub"), std::ios::binary) << deck;
  fs::copy_file(kData / "changes.doc", Out("letter.ppt"));
  // The same deck marked as encrypted, and with its latest edit pointing off its slides.
  for (const auto& [name, offset, bytes] :
       {std::tuple{"locked.ppt", 12, "dfc4d1f3"}, std::tuple{"lost.ppt", 16, "ffffff0f"}}) {
    std::ofstream(Out(name), std::ios::binary) << deck;
    const std::string script =
        "import olefile, sys\n"
        "ole = olefile.OleFileIO(sys.argv[1], write_mode=True)\n"
        "user = bytearray(ole.openstream('Current User').read())\n"
        "user[" +
        std::to_string(offset) + ":" + std::to_string(offset + 4) +
        "] = bytes.fromhex(sys.argv[2])\n"
        "ole.write_stream('Current User', bytes(user))\n";
    ASSERT_EQ(
        testsupport::Run("/usr/bin/python3 -c " + Quote(script) + " " + Quote(Out(name).string()) + " " + bytes, &log),
        0)
        << log;
  }
  const std::string notDeck = "The file is damaged or is not a PowerPoint presentation: ";
  struct Case {
    const char* file;
    std::string error;
  } cases[] = {
      {"empty.ppt", "The document is empty: "},
      {"noise.ppt", notDeck},
      {"text.ppt", notDeck},
      {"letter.ppt", notDeck},
      {"half.ppt", "The document is damaged: "},
      {"short.ppt", "The document is damaged: "},
      {"lost.ppt", "The document is damaged: "},
      {"locked.ppt", "The document is protected by a password: "},
      {"deck.pub", "The file is damaged or is not a Publisher publication: "},
  };
  const fs::path output = Out("user.pdf");
  std::ofstream(output) << kEarlier;
  const std::vector<std::string> before = FilesIn(folder_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(Convert(Out(c.file), output), c.error + Out(c.file).string());
    EXPECT_FALSE(succeeded_);
    EXPECT_EQ(testsupport::ReadFile(output), kEarlier);
    EXPECT_EQ(FilesIn(folder_), before);
    EXPECT_EQ(CupsDaemon::UnfinishedJobs(), "");
  }
}

TEST_F(PrintRouteInputs, WordDocumentsPrintAsTheyReadWithoutTheirTrackedChanges) {
  // Made by LibreOffice from changes.fodt: "Keep this [deleted: REMOVEDWORD ]and [inserted:
  // ADDEDWORD] sentence."
  struct Case {
    const char* file;
    bool exportFails;
  } cases[] = {{"changes.docx", false}, {"changes.docx", true}, {"changes.doc", false}, {"changes.rtf", false}};
  // One suite for all of them, as a program converting several documents keeps it.
  OfficeBatch batch;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.exportFails ? " printed" : " exported"));
    const fs::path output = Out("changes.pdf");
    PrintPdfTaskSetup setup;
    setup.wordExportFails = c.exportFails;
    EXPECT_EQ(Convert(kData / c.file, output, setup), "");
    EXPECT_TRUE(succeeded_);
    std::string text;
    ASSERT_EQ(testsupport::Run("pdftotext " + Quote(output.string()) + " -", &text), 0);
    EXPECT_EQ(std::regex_replace(text, std::regex("\\s+"), " "), "Keep this and ADDEDWORD sentence. ");
    // No change marks: nothing but the text is drawn (no bars, lines through or under words), and
    // all of it in black.
    std::string trace;
    ASSERT_EQ(testsupport::Run("mutool trace " + Quote(output.string()), &trace), 0);
    EXPECT_FALSE(std::regex_search(trace, std::regex("<(fill|stroke)_path"))) << trace;
    std::smatch colour;
    for (std::string rest = trace; std::regex_search(rest, colour, std::regex("fill_text[^>]* color=\"([^\"]*)\""));
         rest = colour.suffix())
      EXPECT_EQ(colour[1], "0 0 0");
    fs::remove(output);
  }
  EXPECT_EQ(CupsDaemon::UnfinishedJobs(), "");
}

TEST_F(PrintRouteInputs, SeeThroughPixelsPrintAsTheWhitePaper) {
  // Four squares in a row: red, transparent over black, half-transparent blue, green. Formats of one
  // transparent colour keep the black one transparent and the blue one whole.
  const std::string row = "-size 40x40 xc:red xc:'rgba(0,0,0,0)' xc:'rgba(0,0,255,0.5)' xc:green +append +repage";
  const std::string opaqueRow = "-size 40x40 xc:red xc:black xc:blue xc:green +append +repage -transparent black";
  struct Picture {
    const char* name;
    std::string arguments;
  } pictures[] = {
      {"palette.png", opaqueRow + " PNG8:palette.png"},
      {"colours.gif", opaqueRow + " colours.gif"},
      {"grey.png",
       "-size 40x40 xc:gray30 xc:black xc:gray60 xc:gray80 +append +repage -colorspace Gray -transparent black "
       "-define png:color-type=0 -define png:bit-depth=8 grey.png"},
      {"palette-alpha.png", row + " palette-alpha.png"},
      {"rgba.png", row + " PNG32:rgba.png"},
      {"alpha.bmp", row + " BMP:alpha.bmp"},
      {"alpha.tif", row + " alpha.tif"},
      {"premultiplied.tif", row + " -define tiff:alpha=associated premultiplied.tif"},
  };
  std::vector<fs::path> list;
  for (const Picture& p : pictures) {
    ASSERT_EQ(testsupport::Run("cd " + Quote(folder_.string()) + " && convert " + p.arguments), 0) << p.arguments;
    list.push_back(Out(p.name));
  }
  // The list route for all of them, and the route of one picture.
  const fs::path output = Out("pictures.pdf");
  ASSERT_EQ(ConvertImages(list, output), "") << SuiteCupsDaemon::ErrorLog();
  ASSERT_TRUE(succeeded_);
  for (size_t i = 0; i < list.size(); ++i) ExpectOnWhitePaper(output, int(i) + 1, list[i], 4, 40);
  ASSERT_EQ(Convert(Out("colours.gif"), output), "") << SuiteCupsDaemon::ErrorLog();
  ASSERT_TRUE(succeeded_);
  ExpectOnWhitePaper(output, 1, Out("colours.gif"), 4, 40);
  EXPECT_EQ(CupsDaemon::UnfinishedJobs(), "");
}

TEST_F(PrintRouteInputs, PicturesPrintOnTheTasksQueue) {
  // A queue of the task's own beside the virtual printer's, which takes no jobs meanwhile.
  const std::string queue = "Vozivo_Test_Pictures";
  ASSERT_EQ(testsupport::Run("lpadmin -p " + queue + " -v vozivo-pdf:/ -o printer-error-policy=abort-job -E"), 0);
  ASSERT_EQ(testsupport::Run("cupsreject DarevaDava_PDF_Printer_demo"), 0);
  struct Restore {
    std::string queue;
    ~Restore() {
      testsupport::Run("cupsaccept DarevaDava_PDF_Printer_demo");
      testsupport::Run("lpadmin -x " + queue);
    }
  } restore{queue};
  ASSERT_EQ(testsupport::Run("cd " + Quote(folder_.string()) + " && convert -size 30x20 xc:orange one.png"), 0);
  PrintPdfTaskSetup setup;
  setup.queueName = queue;
  EXPECT_EQ(Convert(Out("one.png"), Out("one.pdf"), setup), "") << SuiteCupsDaemon::ErrorLog();
  EXPECT_TRUE(succeeded_);
  EXPECT_EQ(ConvertImages({Out("one.png"), Out("one.png")}, Out("two.pdf"), setup), "") << SuiteCupsDaemon::ErrorLog();
  EXPECT_TRUE(succeeded_);
  std::string info;
  testsupport::Run("pdfinfo " + Quote(Out("two.pdf").string()), &info);
  EXPECT_TRUE(std::regex_search(info, std::regex("Pages: +2\n"))) << info;
  testsupport::Run("lpstat -o " + queue, &info);
  EXPECT_EQ(info, "");
}
