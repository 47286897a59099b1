// Pictures onto slides over a deck in memory: numbering, fit and centring, progress, and the ways a
// run fails without dividing by zero or reporting success for a missing file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "CPptManager.h"
#include "EngineLogCapture.h"
#include "LogLines.h"
#include "ShellCommand.h"
#include "SlideFit.h"

namespace {

struct Placed {
  int slide;
  double left, top, width, height;
};

struct FakeDeck : SlideDeck {
  struct Log {
    int slides = 0;
    std::vector<Placed> pictures;
    std::vector<int32_t> backgrounds;
    std::vector<std::tuple<bool, bool, double>> transitions;
    std::vector<std::string> saved;
    int closes = 0;
    bool failSave = false;
    bool failSize = false;
    bool failClose = false;
  };
  Log& log;
  double width = 720, height = 540;
  explicit FakeDeck(Log& l) : log(l) {}
  void SetSlideSize(int code) override {
    if (log.failSize) throw std::runtime_error("no page setup");
    SlideSizeForCode(code, width, height);
  }
  double SlideWidth() override { return width; }
  double SlideHeight() override { return height; }
  void AddSlide(int index) override { EXPECT_EQ(index, ++log.slides); }
  void SetBackground(int, int32_t color) override { log.backgrounds.push_back(color); }
  void SetTransition(int, bool click, bool time, double seconds) override {
    log.transitions.emplace_back(click, time, seconds);
  }
  void AddPicture(int slide, const std::string&, double l, double t, double w, double h) override {
    log.pictures.push_back({slide, l, t, w, h});
  }
  void SaveAs(const std::string& path) override {
    if (log.failSave) throw std::runtime_error("disk full");
    std::ofstream(path) << "ppt";
    log.saved.push_back(path);
  }
  void Close() override {
    if (log.failClose) throw std::runtime_error("gone");
    ++log.closes;
  }
};

// The lines the manager writes to the program's log.
LogLines& Logged() { return EngineLogCapture::Lines(); }

using LogCapture = EngineLogCapture;

std::filesystem::path TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "slides-XXXXXX").string();
  return mkdtemp(pattern.data());
}

// Numbered JPEG pictures made by ImageMagick.
void MakePictures(const std::filesystem::path& folder, std::initializer_list<int> numbers, const char* size) {
  for (int n : numbers) {
    std::string path = (folder / NumberedImageName(n)).string();
    ASSERT_EQ(testsupport::Run(std::string("convert -size ") + size + " xc:skyblue " + testsupport::Quote(path)), 0);
  }
}

}  // namespace

TEST(SlideFit, NumberedNames) {
  const std::pair<int, const char*> cases[] = {{1, "image_0001.jpg"},    {12, "image_0012.jpg"},
                                               {123, "image_0123.jpg"},  {1234, "image_1234.jpg"},
                                               {9999, "image_9999.jpg"}, {10000, "image10000.jpg"}};
  for (auto [number, name] : cases) EXPECT_EQ(NumberedImageName(number), name);
}

TEST(SlideFit, PicturesFitAndCentre) {
  struct Case {
    double W, H, w, h;
    SlidePlacement expect;
  };
  const Case cases[] = {
      {720, 540, 600, 800, {157.5, 0, 405, 540}},    // portrait: by height, centred across
      {720, 540, 800, 600, {0, 0, 720, 540}},        // same shape as the slide
      {720, 540, 1600, 400, {0, 180, 720, 180}},     // wide: by width, centred down
      {720, 405, 300, 400, {208.125, 0, 303.75, 405}},
      {720, 540, 500, 400, {0, 0, 675, 540}},        // landscape too tall after the width: scaled twice
      {300, 540, 400, 500, {0, 0, 300, 375}},        // portrait too wide after the height: scaled twice
  };
  for (const Case& c : cases) {
    SlidePlacement placement;
    ASSERT_TRUE(FitPictureOnSlide(c.W, c.H, c.w, c.h, placement));
    EXPECT_NEAR(placement.left, c.expect.left, 1e-9);
    EXPECT_NEAR(placement.top, c.expect.top, 1e-9);
    EXPECT_NEAR(placement.width, c.expect.width, 1e-9);
    EXPECT_NEAR(placement.height, c.expect.height, 1e-9);
  }
  SlidePlacement unused;
  EXPECT_FALSE(FitPictureOnSlide(720, 540, 0, 100, unused));
  EXPECT_FALSE(FitPictureOnSlide(720, 540, 100, 0, unused));
  EXPECT_FALSE(FitPictureOnSlide(0, 540, 100, 100, unused));
}

TEST(SlideFit, CountFilesMatchesTheWholeExtensionCaseSensitively) {
  std::filesystem::path folder = TempFolder();
  for (const char* name : {"a.jpg", "b.JPG", "c.jpg.txt", ".hidden.jpg", "d.jpg"}) std::ofstream(folder / name) << "x";
  std::filesystem::create_directory(folder / "sub");
  std::ofstream(folder / "sub" / "e.jpg") << "x";
  EXPECT_EQ(CPptManager::CountFiles(folder.string(), "jpg", false), 2);
  EXPECT_EQ(CPptManager::CountFiles(folder.string(), "jpg", true), 3);
  EXPECT_EQ(CPptManager::CountFiles(folder.string(), "*", false), 4);
  EXPECT_EQ(CPptManager::CountFiles((folder / "none").string(), "jpg", false), -1);
  std::filesystem::remove_all(folder);
}

TEST(SlidesFromFolder, NumberedPicturesUntilTheFirstGap) {
  std::filesystem::path folder = TempFolder();
  MakePictures(folder, {1, 2, 3, 5}, "60x80");
  FakeDeck::Log log;
  CPptManager manager([&] { return std::make_unique<FakeDeck>(log); });
  std::vector<int> progress;
  manager.SetNotifyWindow([&](int percent) { progress.push_back(percent); });
  std::string output = (folder / "out.ppt").string();
  ASSERT_TRUE(manager.AddImagesToSlides(folder.string(), output, 1, 0x00FF00, 2, 7));
  EXPECT_EQ(log.slides, 3);
  EXPECT_EQ(log.saved, std::vector<std::string>{output});
  // Four pictures counted, so each slide adds 85/4.
  EXPECT_EQ(progress, (std::vector<int>{0, 5, 21, 42, 63, 95, 100}));
  ASSERT_EQ(log.pictures.size(), 3u);
  EXPECT_NEAR(log.pictures[0].left, 157.5, 1e-9);
  EXPECT_NEAR(log.pictures[0].width, 405, 1e-9);
  EXPECT_EQ(log.backgrounds, std::vector<int32_t>(3, 0x00FF00));
  EXPECT_EQ(log.transitions[0], std::make_tuple(false, true, 7.0));
  EXPECT_EQ(log.closes, 1);
  std::filesystem::remove_all(folder);
}

TEST(SlidesFromFolder, EdgeRuns) {
  struct Case {
    const char* what;
    std::vector<int> pictures;
    bool failSave;
    bool expect;
    int slides;
  };
  const Case cases[] = {
      {"first picture is 0002: empty presentation, still saved", {2, 3}, false, true, 0},
      {"empty folder", {}, false, true, 0},
      {"save fails", {1}, true, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::path folder = TempFolder();
    for (int n : c.pictures) MakePictures(folder, {n}, "40x30");
    FakeDeck::Log log;
    log.failSave = c.failSave;
    CPptManager manager([&] { return std::make_unique<FakeDeck>(log); });
    EXPECT_EQ(manager.AddImagesToSlides(folder.string(), (folder / "out.ppt").string(), 1, 0, 1, 0), c.expect);
    EXPECT_EQ(log.slides, c.slides);
    EXPECT_EQ(std::filesystem::exists(folder / "out.ppt"), c.expect);
    EXPECT_EQ(log.closes, 1);
    std::filesystem::remove_all(folder);
  }
  {
    // A folder that is not there: no presentation is started, none saved.
    std::filesystem::path folder = TempFolder();
    FakeDeck::Log log;
    int started = 0;
    CPptManager manager([&] {
      ++started;
      return std::make_unique<FakeDeck>(log);
    });
    EXPECT_FALSE(manager.AddImagesToSlides((folder / "gone").string(), (folder / "out.ppt").string(), 1, 0, 1, 0));
    EXPECT_EQ(started, 0);
    EXPECT_TRUE(log.saved.empty());
    EXPECT_FALSE(std::filesystem::exists(folder / "out.ppt"));
    std::filesystem::remove_all(folder);
  }
  // A picture that cannot be read (zero size) fails the run instead of dividing by zero.
  std::filesystem::path folder = TempFolder();
  std::ofstream(folder / "image_0001.jpg") << "";
  FakeDeck::Log log;
  CPptManager manager([&] { return std::make_unique<FakeDeck>(log); });
  EXPECT_FALSE(manager.AddImagesToSlides(folder.string(), (folder / "out.ppt").string(), 1, 0, 1, 0));
  EXPECT_FALSE(std::filesystem::exists(folder / "out.ppt"));
  std::filesystem::remove_all(folder);
}

TEST(SlidesFromPages, CallbackPicturesAreDeletedOnlyInsideTheWorkFolder) {
  std::filesystem::path outside = TempFolder();
  MakePictures(outside, {1}, "80x60");
  FakeDeck::Log log;
  CPptManager manager([&] { return std::make_unique<FakeDeck>(log); });
  std::string ours;
  PptImagesParams params;
  params.pageCount = 3;
  params.outputPath = (outside / "deck.ppt").string();
  params.transitionMode = 4;
  params.advanceTime = 3;
  params.getPageImage = [&](int page, std::string& path) {
    if (page == 3) {
      path = (outside / NumberedImageName(1)).string();  // not the manager's: must survive
      return false;
    }
    path = ours = manager.WorkFolder() + "/" + NumberedImageName(page);
    return testsupport::Run("convert -size 80x60 xc:red " + testsupport::Quote(path)) == 0;
  };
  EXPECT_FALSE(manager.ImagesToPpt(params));
  EXPECT_EQ(log.slides, 2);
  EXPECT_TRUE(log.saved.empty());
  EXPECT_FALSE(std::filesystem::exists(ours));
  EXPECT_TRUE(std::filesystem::exists(outside / NumberedImageName(1)));
  EXPECT_EQ(log.transitions[0], std::make_tuple(true, true, 3.0));

  params.pageCount = 2;
  log.slides = 0;
  EXPECT_TRUE(manager.ImagesToPpt(params));
  EXPECT_EQ(log.saved, std::vector<std::string>{params.outputPath});
  log.failSave = true;
  log.slides = 0;
  EXPECT_FALSE(manager.ImagesToPpt(params));

  CPptManager missing([]() -> std::unique_ptr<SlideDeck> { throw std::runtime_error("no suite"); });
  EXPECT_THROW(missing.ImagesToPpt(params), std::runtime_error);
  std::filesystem::remove_all(outside);
}

TEST(SlidesFromPages, EachStepIsLoggedAndEveryEndingQuitsThePresentationProgram) {
  const LogLines begin = {"CPptManager::ImagesToPpt()", "get page setup", "get slides", "set slide oriantation"};
  const LogLines added = {"add images into slides", "save PPT"};
  const LogLines quit = {"quit PowerPoint", "CPptManager::QuitPowerpoint()"};
  struct Case {
    const char* what;
    std::function<void(FakeDeck::Log&)> arrange;
    int stopAt;           // the page whose picture the callback refuses (0: none)
    int unreadableAt;     // the page whose picture is an empty file (0: none)
    bool result;
    bool saved;
    LogLines expect;
  };
  const Case cases[] = {
      {"two pages saved", [](FakeDeck::Log&) {}, 0, 0, true, true,
       JoinLines({begin, added, {"save PPT result is: 1"}, quit})},
      {"the callback stops", [](FakeDeck::Log&) {}, 2, 0, false, false,
       JoinLines({begin, added, {"save PPT result is: 0"}, quit})},
      {"a picture cannot be read", [](FakeDeck::Log&) {}, 0, 2, false, false,
       JoinLines({begin, {"add images into slides", "Error adding pics and slides"}, quit})},
      {"the slide size cannot be set", [](FakeDeck::Log& log) { log.failSize = true; }, 0, 0, false, false,
       JoinLines({begin, {"Error gettin slide orientation"}, quit})},
      {"the save fails", [](FakeDeck::Log& log) { log.failSave = true; }, 0, 0, false, false,
       JoinLines({begin, added, {"Error saving PPT"}, quit})},
      {"the presentation cannot be closed", [](FakeDeck::Log& log) { log.failClose = true; }, 0, 0, false, true,
       JoinLines({begin, added, {"save PPT result is: 1"}, quit,
             {"Failed to create dispatch ImageToPPT\\AutomationPPT\\PptManagement 40"}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture capture;
    std::filesystem::path outside = TempFolder();
    FakeDeck::Log log;
    c.arrange(log);
    CPptManager manager([&] { return std::make_unique<FakeDeck>(log); });
    PptImagesParams params;
    params.pageCount = 2;
    params.outputPath = (outside / "deck.ppt").string();
    params.getPageImage = [&](int page, std::string& path) {
      path = manager.WorkFolder() + "/" + NumberedImageName(page);
      if (page == c.stopAt) return false;
      if (page == c.unreadableAt) {
        std::ofstream empty(path);
        return true;
      }
      return testsupport::Run("convert -size 80x60 xc:red " + testsupport::Quote(path)) == 0;
    };
    EXPECT_EQ(manager.ImagesToPpt(params), c.result);
    EXPECT_EQ(log.saved.size(), c.saved ? 1u : 0u);
    EXPECT_EQ(log.closes, log.failClose ? 0 : 1);
    EXPECT_EQ(Logged(), c.expect);
    EXPECT_TRUE(std::filesystem::is_empty(manager.WorkFolder()));  // every picture it was given is gone
    std::filesystem::remove_all(outside);
  }
  LogCapture capture;
  CPptManager missing([]() -> std::unique_ptr<SlideDeck> { throw std::runtime_error("no suite"); });
  EXPECT_THROW(missing.ImagesToPpt(PptImagesParams()), std::runtime_error);
  EXPECT_EQ(Logged(), (LogLines{"CPptManager::ImagesToPpt()", "\tCreateDispatch() failed w/err 0x80004005"}));
}
