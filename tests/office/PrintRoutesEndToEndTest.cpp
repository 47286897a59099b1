// Office documents and pictures to PDF as a user's program drives it: the task on a worker thread,
// the office suite really printing to the virtual printer's queue on a spooler of the test's own,
// our backend as the printer side. Each route gives a PDF whose words are the source's; a stop at
// any moment ends the task within two seconds, keeps the user's file as it was and leaves no job on
// the queue, no suite running and nothing in the temporary folders.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "CancelFlag.h"
#include "CupsDaemon.h"
#include "ExcelWriter.h"
#include "HyperlinkColorRecord.h"
#include "KnownFolders.h"
#include "OfficeSuite.h"
#include "OfficeSuiteLock.h"
#include "PrintPdfTask.h"
#include "RunFolder.h"
#include "ShellCommand.h"
#include "TextEncoding.h"
#include "UserCancelError.h"
#include "WordMultiset.h"
#include "WriterScript.h"

namespace {

namespace fs = std::filesystem;
using printertest::CupsDaemon;
using printertest::SuiteCupsDaemon;
using testsupport::Quote;

const fs::path kData = fs::path(VOZIVO_TEST_DATA) / "office";
const fs::path kScripts = OFFICE_TEST_SCRIPTS;

// The words of an OpenDocument flat file's body, its markup left out.
std::vector<std::string> SourceWords(const fs::path& flatFile) {
  std::string text = testsupport::ReadFile(flatFile);
  size_t body = text.find("<office:body>");
  text = std::regex_replace(text.substr(body == std::string::npos ? 0 : body), std::regex("<[^>]*>"), " ");
  return testsupport::SplitWords(text);
}

std::vector<std::string> PdfWords(const fs::path& pdf) {
  std::string text;
  testsupport::Run("pdftotext " + Quote(pdf.string()) + " -", &text);
  return testsupport::SplitWords(text);
}

int PdfPages(const fs::path& pdf) {
  std::string out;
  testsupport::Run("pdfinfo " + Quote(pdf.string()), &out);
  size_t at = out.find("Pages:");
  return at == std::string::npos ? -1 : std::stoi(out.substr(at + 6));
}

long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Every file and folder under folder, recursively, each file with its size.
std::map<std::string, long long> TreeOf(const fs::path& folder) {
  std::map<std::string, long long> tree;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    std::error_code sizeError;
    long long size = it->is_regular_file(sizeError) ? static_cast<long long>(it->file_size(sizeError)) : -1;
    tree[fs::relative(it->path(), folder).string()] = size;
  }
  return tree;
}

// The suite's processes whose command line names something under folder (their profiles lie in
// the task's temporary folder).
std::vector<std::string> SuiteProcessesUnder(const fs::path& folder) {
  std::vector<std::string> found;
  for (auto& entry : fs::directory_iterator("/proc")) {
    std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string command = testsupport::ReadFile(entry.path() / "cmdline");
    std::replace(command.begin(), command.end(), '\0', ' ');
    if (command.find(folder.string()) != std::string::npos &&
        (command.find("soffice") != std::string::npos || command.find("oosplash") != std::string::npos))
      found.push_back(pid + " " + command);
  }
  return found;
}

// The suite's sockets in /tmp that nothing listens on any more: what a suite ended without its
// own clean-up leaves.
std::set<std::string> DeadSuiteSockets() {
  std::set<std::string> listening;
  std::istringstream table(testsupport::ReadFile("/proc/net/unix"));
  for (std::string line; std::getline(table, line);) {
    size_t at = line.find(" /tmp/OSL_PIPE_");
    if (at != std::string::npos) listening.insert(line.substr(at + 1));
  }
  std::set<std::string> dead;
  for (auto& entry : fs::directory_iterator("/tmp")) {
    std::string path = entry.path().string();
    if (entry.path().filename().string().rfind("OSL_PIPE_", 0) == 0 && !listening.count(path)) dead.insert(path);
  }
  return dead;
}

// Another program's suite (a peer check converting with LibreOffice) closes its socket a moment
// before it removes the file, and one that starts may bind a file between the reading of the
// sockets and that of the folder: either file looks dead for a moment. A killed suite's stays so.
bool StaysDead(const std::string& path) {
  for (int look = 0; look < 100; ++look) {
    if (!DeadSuiteSockets().count(path)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// A workbook of one sheet per text, written by our own Excel writer.
bool WriteOurWorkbook(const fs::path& path, const std::vector<std::string>& texts) {
  std::string script;
  for (const std::string& text : texts) {
    script += "BeginPage 12240 15840 1440 1440 1440 1440\n"
              "BeginParagraph {left=1440 top=1440 right=9000 bottom=1740 lineSpacing=300}\n"
              "SetCharFormat {size=20 face=\"Arial\"}\nWriteText \"" + text + "\"\nEndParagraph 0\nEndPage 1\n";
  }
  WriterScript calls = ParseWriterScript(script);
  WriterCall open;
  open.op = WriterOp::Open;
  open.numbers = {0};
  open.text = win::Utf8ToUtf16(path.string());
  calls.insert(calls.begin(), open);
  calls.push_back(WriterCall{});  // Close
  ExcelWriter writer;
  WriterReplayResult result = ReplayWriterScript(calls, writer);
  return result.opened && result.closed;
}

struct Receiver_ : Receiver {
  std::vector<std::pair<int, int>> progress;
  std::function<void()> atFirstPage;
  int OnNotify(int, Sender*) override { return 0; }
  void OnProgress(int done, int total, bool) override {
    progress.emplace_back(done, total);
    if (progress.size() == 1 && atFirstPage) atFirstPage();
  }
};

// How a run ended.
struct Outcome {
  bool succeeded = false;
  bool stopped = false;  // user_cancel_error
  std::string error;     // any other exception
  bool ranUntilTheStop = false;  // the stop came while the task still ran
  double secondsAfterStop = 0;   // from the stop to the task's end
};

// What a stop must leave as it was: the case's folder (the task's temporary folder within it) and
// the suite's sockets in /tmp.
struct Surroundings {
  std::map<std::string, long long> tree;
  std::set<std::string> deadSockets;
};

class PrintRoutes : public testing::Test {
 protected:
  static void SetUpTestSuite() { SuiteCupsDaemon::Start(); }
  static void TearDownTestSuite() { SuiteCupsDaemon::Stop(); }
  void SetUp() override {
    // A machine that cannot print fails these tests: they never pass by not running.
    ASSERT_TRUE(SuiteCupsDaemon::Installed()) << "no CUPS daemon (cups-daemon) is installed";
    ASSERT_TRUE(SuiteCupsDaemon::Started()) << "the test's own CUPS daemon did not start: " << SuiteCupsDaemon::ErrorLog();
    ASSERT_FALSE(FindOfficeProgram().empty()) << "the office suite (LibreOffice) is not installed";
    ClearCancelFlag();
    std::string pattern = (fs::temp_directory_path() / "print-routes-XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
    // The task's own temporary files (the recoloured copy, the hyperlink file) go to a folder of this
    // case, so that what another run left in the shared one is not taken for them.
    const char* tmpdir = getenv("TMPDIR");
    savedTmpdir_ = tmpdir ? std::optional<std::string>(tmpdir) : std::nullopt;
    fs::create_directory(Out("tmp"));
    setenv("TMPDIR", Out("tmp").c_str(), 1);
  }
  void TearDown() override {
    ClearCancelFlag();
    if (savedTmpdir_) setenv("TMPDIR", savedTmpdir_->c_str(), 1);
    else unsetenv("TMPDIR");
    if (!folder_.empty()) fs::remove_all(folder_);
  }

  // Whatever the task put in its temporary folder and left there.
  std::vector<std::string> LeftInTemporaryFolder() const {
    std::vector<std::string> left;
    for (auto& entry : fs::directory_iterator(win::GetTempFolder())) {
      std::string name = entry.path().filename().string();
      if (name.rfind("Microsoft Word - __", 0) == 0 || (name.rfind("__", 0) == 0 && entry.path().extension() == ".doc"))
        left.push_back(name);
    }
    return left;
  }

  fs::path Out(const std::string& name) const { return folder_ / name; }

  // The user stops now.
  void StopNow() {
    stoppedAtMs_ = NowMs();
    RaiseCancelFlag();
  }

  // Runs the task on a worker thread, as the program does; with stopAfterMs, the user stops that
  // long after the start unless the task ended before.
  Outcome RunTask(PrintPdfTask& task, std::optional<int> stopAfterMs = std::nullopt) {
    Outcome outcome;
    stoppedAtMs_ = 0;
    std::mutex mutex;
    std::condition_variable ended;
    bool finished = false;
    long long endedAtMs = 0;
    const long long startedAtMs = NowMs();
    std::thread worker([&] {
      try {
        task.Run();
      } catch (const user_cancel_error&) {
        outcome.stopped = true;
      } catch (const std::exception& error) {
        outcome.error = error.what();
      }
      std::lock_guard<std::mutex> lock(mutex);
      endedAtMs = NowMs();
      finished = true;
      ended.notify_all();
    });
    if (stopAfterMs) {
      std::unique_lock<std::mutex> lock(mutex);
      const std::chrono::steady_clock::time_point stopAt(std::chrono::milliseconds(startedAtMs + *stopAfterMs));
      if (!ended.wait_until(lock, stopAt, [&] { return finished; })) {
        outcome.ranUntilTheStop = true;
        StopNow();
      }
    }
    worker.join();
    if (stoppedAtMs_ != 0) outcome.secondsAfterStop = double(endedAtMs - stoppedAtMs_) / 1000;
    outcome.succeeded = task.Succeeded();
    if (!outcome.error.empty()) ADD_FAILURE() << outcome.error << "\n" << SuiteCupsDaemon::ErrorLog();
    return outcome;
  }
  Outcome Convert(const fs::path& input, const fs::path& output, PrintPdfTaskSetup setup = {},
                  std::optional<int> stopAfterMs = std::nullopt) {
    PrintPdfTask task(win::Utf8ToUtf16(input.string()).c_str(), win::Utf8ToUtf16(output.string()).c_str(), &receiver_);
    task.SetSetup(setup);
    return RunTask(task, stopAfterMs);
  }

  Surroundings Look() const { return {TreeOf(folder_), DeadSuiteSockets()}; }

  // A stop at any moment ends the task within two seconds: the user's file as it was, nothing new
  // in the case's folder or its subfolders, no suite left running or socket of one left behind, no
  // job on the queue.
  void ExpectUntouched(const fs::path& output, const std::string& before, const Surroundings& was,
                       const Outcome& outcome) {
    EXPECT_EQ(SuiteProcessesUnder(folder_), std::vector<std::string>());
    EXPECT_LT(outcome.secondsAfterStop, 2.0);
    EXPECT_EQ(testsupport::ReadFile(output), before);
    Surroundings now = Look();
    EXPECT_EQ(now.tree, was.tree);
    std::vector<std::string> newDead;
    std::set_difference(now.deadSockets.begin(), now.deadSockets.end(), was.deadSockets.begin(), was.deadSockets.end(),
                        std::back_inserter(newDead));
    std::erase_if(newDead, [](const std::string& path) { return !StaysDead(path); });
    EXPECT_EQ(newDead, std::vector<std::string>());
    EXPECT_EQ(LeftInTemporaryFolder(), std::vector<std::string>());
    EXPECT_EQ(CupsDaemon::UnfinishedJobs(), "");
  }

  void ExpectWords(const fs::path& pdf, const std::vector<std::string>& source) {
    testsupport::WordAgreement agreement = testsupport::CompareWords(PdfWords(pdf), source);
    EXPECT_GE(agreement.f1, 0.95) << "missing: " << testing::PrintToString(agreement.missing)
                                   << " extra: " << testing::PrintToString(agreement.extra);
  }

  // The presentation as a PowerPoint file that the suite itself writes.
  fs::path MakeDeck(const fs::path& source = kData / "deck.fodp") {
    std::string out;
    EXPECT_EQ(testsupport::RunLibreOffice(folder_, Out("home"), "--convert-to ppt " + Quote(source.string()), &out), 0)
        << out;
    fs::remove_all(Out("home"));
    return Out(source.stem().string() + ".ppt");
  }

  // A long page: the suite needs a while to load, export or print it.
  fs::path MakeLongPage() {
    std::ofstream page(Out("long.htm"));
    page << "<html><body>";
    for (int i = 0; i < 20000; ++i)
      page << "<p>Paragraph " << i << " of a long report about tides, moorings and the dredging of the quay.</p>";
    page << "</body></html>";
    return Out("long.htm");
  }

  // A presentation of many slides, as an OpenDocument flat file.
  fs::path MakeSlides(int count) {
    std::string text = testsupport::ReadFile(kData / "deck.fodp");
    size_t from = text.find("<draw:page "), to = text.find("</office:presentation>");
    std::string slides;
    for (int i = 0; i < count; ++i)
      slides += std::regex_replace(text.substr(from, to - from), std::regex("draw:name=\"(\\w+)\""),
                                   "draw:name=\"$1" + std::to_string(i) + "\"");
    std::ofstream(Out("slides.fodp")) << text.substr(0, from) << slides << text.substr(to);
    return Out("slides.fodp");
  }

  fs::path folder_;
  std::atomic<long long> stoppedAtMs_{0};
  std::optional<std::string> savedTmpdir_;
  Receiver_ receiver_;
  OfficeSuiteTurn turn_;
};


}  // namespace

TEST_F(PrintRoutes, PresentationPrintsThroughThePrintToRoute) {
  fs::path deck = MakeDeck();
  fs::path output = Out("deck.pdf");
  Outcome outcome = Convert(deck, output);
  EXPECT_TRUE(outcome.succeeded);
  EXPECT_EQ(PdfPages(output), 2);
  ExpectWords(output, SourceWords(kData / "deck.fodp"));
  EXPECT_EQ(receiver_.progress, (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}}));
  EXPECT_EQ(CupsDaemon::UnfinishedJobs(), "");
}

TEST_F(PrintRoutes, WordDocumentWhoseExportFailsPrintsARecolouredCopyWithItsLinkFile) {
  fs::path output = Out("report.pdf");
  // While the printer side works, the hyperlink file lies in the temporary folder for it.
  std::vector<HyperlinkColorRecord> records;
  receiver_.atFirstPage = [&] {
    for (auto& entry : fs::directory_iterator(win::GetTempFolder())) {
      std::string name = entry.path().filename().string();
      if (name.rfind("Microsoft Word - __", 0) != 0 || entry.path().extension() != ".tmp") continue;
      std::string bytes = testsupport::ReadFile(entry.path());
      ASSERT_GE(bytes.size(), 4u);
      uint32_t count = uint8_t(bytes[0]) | uint8_t(bytes[1]) << 8 | uint8_t(bytes[2]) << 16 | uint32_t(uint8_t(bytes[3])) << 24;
      ASSERT_EQ(bytes.size(), 4 + count * HYPERLINK_RECORD_SIZE);
      for (uint32_t i = 0; i < count; ++i) {
        const auto* at = reinterpret_cast<const uint8_t*>(bytes.data() + 4 + i * HYPERLINK_RECORD_SIZE);
        HyperlinkColorRecord record;
        for (size_t c = 0; c < 1000 && (at[2 * c] | at[2 * c + 1]); ++c) record.displayText += char16_t(at[2 * c] | at[2 * c + 1] << 8);
        record.address = reinterpret_cast<const char*>(at + 2000);
        record.markerColor = int32_t(at[6088] | at[6089] << 8 | at[6090] << 16 | uint32_t(at[6091]) << 24);
        records.push_back(record);
      }
    }
  };
  PrintPdfTaskSetup setup;
  setup.wordExportFails = true;
  Outcome outcome = Convert(kData / "report.docx", output, setup);
  EXPECT_TRUE(outcome.succeeded);
  EXPECT_EQ(PdfPages(output), 2);
  ExpectWords(output, SourceWords(kData / "report.fodt"));
  // Two links, each in one colour: two records, whose marker colours the printer side finds.
  ASSERT_EQ(records.size(), 2u) << records.size() << " records";
  EXPECT_EQ(records[0].address, "https://example.org/harbour");
  EXPECT_EQ(records[0].displayText, u"the survey website");
  std::string lines;
  ASSERT_EQ(testsupport::Run("/usr/bin/python3 " + Quote((kScripts / "pdf_char_colours.py").string()) + " " +
                                 Quote(output.string()),
                             &lines),
            0)
      << lines;
  const int32_t marker = records[0].markerColor;
  std::string rgb = std::to_string(marker & 0xFF) + "," + std::to_string((marker >> 8) & 0xFF) + "," +
                    std::to_string((marker >> 16) & 0xFF);
  // The printer side draws the link text in its own colour again.
  std::string colours = ";" + std::regex_replace(lines, std::regex("[|\n]"), ";");
  EXPECT_EQ(colours.find(";" + rgb + ";"), std::string::npos) << lines;
  std::string website;
  for (int i = 0; i < 16; ++i) website += (i ? ";" : "") + std::string("0,0,255");  // "thesurveywebsite"
  EXPECT_NE(lines.find(website), std::string::npos) << lines;
  // The copy and the hyperlink file are gone with the job.
  EXPECT_EQ(LeftInTemporaryFolder(), std::vector<std::string>());
  EXPECT_EQ(CupsDaemon::UnfinishedJobs(), "");
}

TEST_F(PrintRoutes, WordDocumentExportedByTheSuiteKeepsItsLinks) {
  fs::path output = Out("report.pdf");
  Outcome outcome = Convert(kData / "report.docx", output);
  EXPECT_TRUE(outcome.succeeded);
  ExpectWords(output, SourceWords(kData / "report.fodt"));
  std::string links;
  ASSERT_EQ(testsupport::Run("/usr/bin/python3 " + Quote((kScripts / "pdf_links.py").string()) + " " + Quote(output.string()),
                             &links),
            0)
      << links;
  EXPECT_EQ(links, "https://example.org/harbour\nmailto:office@example.org\n");
  // The printer was never involved.
  EXPECT_TRUE(receiver_.progress.empty());
}

TEST_F(PrintRoutes, WorkbooksPrintThroughTheExcelRoute) {
  ASSERT_TRUE(WriteOurWorkbook(Out("ours.xls"), {"Alpha ledger north", "Bravo ledger south"}));
  std::string cells;
  ASSERT_EQ(testsupport::Run("/usr/bin/python3 -c " +
                                 Quote("import sys, xlrd\nfor sheet in xlrd.open_workbook(sys.argv[1]).sheets():\n"
                                       " for r in range(sheet.nrows):\n"
                                       "  for v in sheet.row_values(r): print(int(v) if isinstance(v, float) and v == int(v) else v)") +
                                 " " + Quote((kData / "sheet.xls").string()),
                             &cells),
            0)
      << cells;
  // The workbook of another program asks for a header and a footer of its own (&A, Page &P): they
  // print too.
  struct Case {
    fs::path input;
    int pages;
    std::vector<std::string> words;
  } cases[] = {{kData / "sheet.xls", 1, testsupport::SplitWords(cells + " Sheet1 Page 1")},
               {Out("ours.xls"), 2, {"Alpha", "ledger", "north", "Bravo", "ledger", "south"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input.string());
    fs::path output = Out(c.input.stem().string() + ".pdf");
    receiver_.progress.clear();
    Outcome outcome = Convert(c.input, output);
    EXPECT_TRUE(outcome.succeeded);
    EXPECT_EQ(PdfPages(output), c.pages);
    ExpectWords(output, c.words);
    EXPECT_EQ(int(receiver_.progress.size()), c.pages);
  }
  EXPECT_EQ(CupsDaemon::UnfinishedJobs(), "");
}

// Stops on every route, each leaving the user's earlier file as it was.
TEST_F(PrintRoutes, StopAtTheFirstPageOfEveryPrintingRoute) {
  ASSERT_EQ(testsupport::Run("cd " + Quote(folder_.string()) +
                             " && convert -size 200x150 gradient:red-blue -duplicate 19 -type TrueColor frames.tif"),
            0);
  fs::path deck = MakeDeck();
  struct Case {
    fs::path input;
    bool exportFails;
  } cases[] = {{Out("frames.tif"), false}, {kData / "report.docx", true}, {kData / "sheet.xlsx", false}, {deck, false}};
  const std::string before = "%PDF-1.4 the user's own earlier file";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input.string());
    fs::path output = Out("user.pdf");
    std::ofstream(output) << before;
    Surroundings was = Look();
    receiver_.progress.clear();
    receiver_.atFirstPage = [this] { StopNow(); };
    PrintPdfTaskSetup setup;
    setup.wordExportFails = c.exportFails;
    Outcome outcome = Convert(c.input, output, setup);
    ClearCancelFlag();
    EXPECT_TRUE(outcome.stopped);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_FALSE(receiver_.progress.empty());
    ExpectUntouched(output, before, was, outcome);
  }
}

TEST_F(PrintRoutes, StopBeforeThePrinterSideConnects) {
  ASSERT_EQ(testsupport::Run("cd " + Quote(folder_.string()) + " && convert -size 200x150 xc:orange picture.png"), 0);
  fs::path deck = MakeDeck();
  const std::string before = "%PDF-1.4 the user's own earlier file";
  fs::path output = Out("user.pdf");
  // The queue holds its jobs: the printer side cannot start before the stop comes.
  ASSERT_EQ(testsupport::Run("cupsdisable DarevaDava_PDF_Printer_demo"), 0);
  struct Enable {
    ~Enable() { testsupport::Run("cupsenable DarevaDava_PDF_Printer_demo"); }
  } enable;
  struct Case {
    fs::path input;
    bool exportFails;
  } cases[] = {{Out("picture.png"), false}, {kData / "report.docx", true}, {kData / "sheet.xlsx", false}, {deck, false}};
  for (const Case& c : cases) {
    const fs::path& input = c.input;
    SCOPED_TRACE(input.string());
    std::ofstream(output) << before;
    Surroundings was = Look();
    // The stop comes once the job has reached the queue, before its printer side is served.
    std::atomic<bool> done{false};
    std::thread watcher([&] {
      while (!done && CupsDaemon::UnfinishedJobs().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (!done) StopNow();
    });
    PrintPdfTaskSetup setup;
    setup.wordExportFails = c.exportFails;
    Outcome outcome = Convert(input, output, setup);
    done = true;
    watcher.join();
    ClearCancelFlag();
    EXPECT_FALSE(outcome.stopped);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_TRUE(receiver_.progress.empty());
    ExpectUntouched(output, before, was, outcome);
  }
}

TEST_F(PrintRoutes, StopDuringTheSuitesExportEndsItWithoutAFile) {
  fs::path page = MakeLongPage();
  const std::string before = "%PDF-1.4 the user's own earlier file";
  fs::path output = Out("user.pdf");
  std::ofstream(output) << before;
  Surroundings was = Look();
  // The stop comes while the suite exports: beside the job's own private file, the export's has
  // appeared.
  std::atomic<bool> done{false};
  std::thread watcher([&] {
    for (; !done; std::this_thread::sleep_for(std::chrono::milliseconds(10))) {
      int hidden = 0;
      for (auto& entry : fs::directory_iterator(folder_)) hidden += entry.path().filename().string().rfind(".user.pdf.", 0) == 0;
      if (hidden >= 2) {
        StopNow();
        return;
      }
    }
  });
  Outcome outcome = Convert(page, output);
  done = true;
  watcher.join();
  EXPECT_TRUE(GetCancelFlag()) << "the export ended before it could be stopped";
  ClearCancelFlag();
  EXPECT_FALSE(outcome.succeeded);
  EXPECT_FALSE(outcome.stopped);
  ExpectUntouched(output, before, was, outcome);
}

// A stop at any moment of an office route: while the suite starts, while it reads the document,
// while it exports or prints it. The documents are long enough that no route is done by the last
// moment.
TEST_F(PrintRoutes, StopAtAnyMomentOfAnOfficeRoute) {
  fs::path page = MakeLongPage();
  std::vector<std::string> sheets;
  for (int i = 0; i < 1600; ++i) sheets.push_back("Ledger sheet " + std::to_string(i) + " of the harbour accounts");
  ASSERT_TRUE(WriteOurWorkbook(Out("ledger.xls"), sheets));
  fs::path deck = MakeDeck(MakeSlides(600));
  struct Case {
    const char* route;
    fs::path input;
    bool exportFails;
  } cases[] = {{"Word export", page, false},
               {"Word print", page, true},
               {"Excel", Out("ledger.xls"), false},
               {"printto", deck, false}};
  const std::string before = "%PDF-1.4 the user's own earlier file";
  fs::path output = Out("user.pdf");
  for (const Case& c : cases) {
    for (int stopAfterMs : {200, 1500, 5000}) {
      SCOPED_TRACE(std::string(c.route) + ", stopped after " + std::to_string(stopAfterMs) + " ms");
      std::ofstream(output) << before;
      Surroundings was = Look();
      PrintPdfTaskSetup setup;
      setup.wordExportFails = c.exportFails;
      Outcome outcome = Convert(c.input, output, setup, stopAfterMs);
      ClearCancelFlag();
      EXPECT_TRUE(outcome.ranUntilTheStop) << "the task ended before the stop";
      EXPECT_FALSE(outcome.succeeded);
      ExpectUntouched(output, before, was, outcome);
    }
  }
}
