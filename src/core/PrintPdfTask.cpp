#include "PrintPdfTask.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "CancelFlag.h"
#include "CDocHyperlinksManager.h"
#include "ChildProcess.h"
#include "ExcelAutomation.h"
#include "FileUrl.h"
#include "OutputStaging.h"
#include "KnownFolders.h"
#include "Log.h"
#include "MessageBox.h"
#include "Messages.h"
#include "OfficeError.h"
#include "OfficeFileCheck.h"
#include "OfficeLinkModel.h"
#include "OfficeSuite.h"
#include "PageProgressCallbackClass.h"
#include "PrinterExchange.h"
#include "PrinterJobSettings.h"
#include "PrinterPipes.h"
#include "PrinterSession.h"
#include "PrintQueueJobs.h"
#include "VirtualPrinterName.h"
#include "WordAutomation.h"

namespace {

const char16_t* const kPrintToTable[] = {u".ppt", u".pub"};
const char16_t* const kPublisherTable[] = {u".pub"};
const char16_t* const kWordTable[] = {u".docx", u".docm", u".dotx", u".dotm", u".doc", u".dot", u".htm", u".html",
                                      u".rtf",  u".txt",  u".mht",  u".mhtml", u".xml", u".wri", u".wpd", u".wps"};
const char16_t* const kExcelTable[] = {u".xlsx", u".xlsm", u".xlsb", u".xlam", u".xltx",
                                       u".xltm", u".xls",  u".xlt",  u".xla"};
const char16_t* const kImageTable[] = {u".tiff", u".tif", u".gif", u".png", u".jpeg",
                                       u".jpg",  u".jpe", u".jfif", u".bmp"};

// From the last dot of the last component; empty when that component has none.
std::u16string Extension(const char16_t* path) {
  std::u16string text = path ? path : u"";
  size_t slash = text.find_last_of(u'/');
  std::u16string name = slash == std::u16string::npos ? text : text.substr(slash + 1);
  size_t dot = name.find_last_of(u'.');
  return dot == std::u16string::npos ? u"" : name.substr(dot);
}

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

template <size_t N>
bool InTable(const char16_t* path, const char16_t* const (&table)[N]) {
  std::u16string extension = Extension(path);
  if (extension.empty()) return false;
  for (const char16_t* entry : table) {
    std::u16string wanted = entry;
    if (wanted.size() == extension.size() &&
        std::equal(wanted.begin(), wanted.end(), extension.begin(), [](char16_t a, char16_t b) { return Lower(a) == Lower(b); }))
      return true;
  }
  return false;
}

std::string Absolute(const std::u16string& path) {
  return std::filesystem::absolute(utf16to8(path)).lexically_normal().string();
}

std::string TempFolder() { return win::GetTempFolder().string(); }

bool StopRequested() { return GetCancelFlag(); }

OfficeOptions StoppableOffice() {
  OfficeOptions options;
  options.stopRequested = StopRequested;
  return options;
}

// The office suite prints the file itself: a process of its own with a private profile and a
// limit. Its exit status says nothing (it ends well when it could not load the file): the job
// counts as printed when it reached the queue.
bool PrintWithOfficeSuite(const std::string& path, const std::string& queue) {
  std::string program = FindOfficeProgram();
  if (program.empty()) return false;
  std::string profile = MakeOfficeProfile("vozivo-printto-");
  if (profile.empty()) return false;
  ProgramRun run = RunProgram(program,
                              {"--headless", "--invisible", "--norestore", "--nolockcheck",
                               "-env:UserInstallation=" + FileUrl(profile), "--pt", queue, path},
                              300000, StopRequested, OfficeProfileEnvironment(profile));
  std::error_code ignored;
  std::filesystem::remove_all(profile, ignored);
  if (run.stopped) return false;
  if (UnfinishedJobsOfThisUser(queue).empty()) {
    LogLine("[printto] no job reached the queue %s: %s", queue.c_str(), run.output.c_str());
    return false;
  }
  return true;
}

// The Office documents looked at before the suite gets them.
std::optional<OfficeFileKind> KindToCheck(PrintPdfTask::Route route, const std::u16string& path) {
  switch (route) {
    case PrintPdfTask::Route::Word: return OfficeFileKind::Word;
    case PrintPdfTask::Route::Excel: return OfficeFileKind::Excel;
    case PrintPdfTask::Route::PrintTo:
      return InTable(path.c_str(), kPublisherTable) ? OfficeFileKind::Publication : OfficeFileKind::Presentation;
    default: return std::nullopt;
  }
}

bool OpenWithDesktop(const std::string& path) {
  ProgramRun run = RunProgram("/usr/bin/xdg-open", {path}, 30000);
  return run.exitCode == 0;
}

// Jobs this task sent that did not finish are taken off the queue when it ends without success.
class QueueCleanup {
 public:
  QueueCleanup(const std::string& queue, const bool& succeeded) : queue_(queue), succeeded_(succeeded) {}
  ~QueueCleanup() {
    if (!succeeded_) CancelUnfinishedJobsOfThisUser(queue_);
  }

 private:
  const std::string& queue_;
  const bool& succeeded_;
};

}  // namespace

PrintPdfTask::PrintPdfTask(const std::vector<std::u16string>& inputFiles, const char16_t* outputPath,
                           Receiver* receiver)
    : ConvertTask(u"", outputPath, receiver), inputFiles_(inputFiles) {}

PrintPdfTask::PrintPdfTask(const char16_t* inputPath, const char16_t* outputPath, Receiver* receiver)
    : ConvertTask(inputPath, outputPath, receiver) {}

bool PrintPdfTask::IsWordFile(const char16_t* path) { return InTable(path, kWordTable); }
bool PrintPdfTask::IsExcelFile(const char16_t* path) { return InTable(path, kExcelTable); }
bool PrintPdfTask::IsImageFile(const char16_t* path) { return InTable(path, kImageTable); }
bool PrintPdfTask::IsPowerPointFile(const char16_t* path) { return InTable(path, kPrintToTable); }

PrintPdfTask::Route PrintPdfTask::ChooseRoute(const std::vector<std::u16string>& images,
                                              const std::u16string& inputPath) {
  if (!images.empty()) return Route::ImageList;
  if (IsWordFile(inputPath.c_str())) return Route::Word;
  if (IsExcelFile(inputPath.c_str())) return Route::Excel;
  if (IsImageFile(inputPath.c_str())) return Route::Image;
  if (IsPowerPointFile(inputPath.c_str())) return Route::PrintTo;
  return Route::Editor;
}

void PrintPdfTask::CheckInputs() const {
  std::vector<std::u16string> inputs = inputFiles_.empty() ? std::vector<std::u16string>{inputPath_} : inputFiles_;
  for (const std::u16string& input : inputs) {
    struct stat info {};
    std::string path = utf16to8(input);
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
      throw std::runtime_error("The file does not exist: " + path);
  }
}

bool PrintPdfTask::ExportWord() {
  WordPrintJob job(inputPath_, StoppableOffice());
  if (setup_.wordExportFails) return false;
  return job.SaveAsPdf(outputPath_);
}

bool PrintPdfTask::PrintWord(const win::OutputStaging& output) {
  HyperlinkHooks hooks;
  hooks.stopRequested = StopRequested;
  hooks.log = [](const std::string& text) { LogLine("%s", text.c_str()); };
  // The suite starts before the document opens, so a suite that cannot start is logged as such.
  hooks.startApplication = [] { return std::shared_ptr<void>(std::make_shared<OfficeBatch>(StoppableOffice())); };
  CDocHyperlinksManager manager([](const std::u16string& path) { return OpenOfficeLinkModel(path, StoppableOffice()); },
                                hooks);
  std::string copy = manager.GetHyperlinksFromDoc(inputPath_);
  // The copy is the user's document: it goes as soon as it has been printed, or now.
  struct RemoveCopy {
    const std::string& path;
    ~RemoveCopy() {
      if (!path.empty()) std::remove(path.c_str());
    }
  } removeCopy{copy};
  if (GetCancelFlag()) return false;
  const std::vector<HyperlinkColorRecord>& records = manager.GetHyperlinksInfo();
  std::u16string printed = inputPath_;
  if (!copy.empty() && !records.empty()) {
    std::string linkFile = HyperlinkFilePath(TempFolder(), copy);
    std::string error;
    // Without the file the printer side only loses the links, so printing goes on.
    if (WriteHyperlinkFile(linkFile, records, error)) {
      linkFile_ = linkFile;
      // The printer side forms the hyperlink file's path from the printed document's name in the
      // temporary folder, as it was formed here.
      const std::string document = TempFolder() + "/" + std::filesystem::path(copy).filename().string();
      const std::string settings = PrinterJobSettingsPathFor(output.FilePath());
      if (settings.empty() || !PrinterJobSettings(utf8to16(settings)).SetDocumentName(utf8to16(document).c_str()))
        LogLine("[print word document] could not write the job's settings: its links are not restored");
    } else {
      LogLine("[print word document] %s", error.c_str());
    }
    printed = utf8to16(copy);
  }
  WordPrintJob job(printed, StoppableOffice());
  job.PrintToVirtualPrinter(utf8to16(setup_.queueName));
  return true;
}

void PrintPdfTask::PrintTo() {
  if (!setup_.printTo(Absolute(inputPath_), setup_.queueName) && !GetCancelFlag())
    throw std::runtime_error("Unexpected error: could not print file");
}

void PrintPdfTask::OpenInEditor() {
  ShowMessageBoxOnUiThread(LoadMessage(356, u"Vozivo ZAR Odizu", setup_.printerName), kMbOk);
  if (!setup_.openInEditor(Absolute(inputPath_))) throw std::runtime_error("Not a supported file type");
}

void PrintPdfTask::PrintAndServe(Route route, win::OutputStaging& output) {
  // Listening before anything is printed; a second job meanwhile gets a clear error here.
  PrinterPipes pipes(setup_.printerName);
  // Jobs of this user left on the queue belong to no running job and would take this one's place.
  CancelUnfinishedJobsOfThisUser(setup_.queueName);
  QueueCleanup cleanup(setup_.queueName, succeeded_);
  // The printer side has read the hyperlink file once the job is over, whichever way it ends.
  struct RemoveLinkFile {
    std::string& path;
    ~RemoveLinkFile() {
      if (!path.empty()) std::remove(path.c_str());
      path.clear();
    }
  } removeLinkFile{linkFile_};
  switch (route) {
    case Route::ImageList: {
      PrinterSession session(setup_.queueName);
      session.PrintImageFiles(inputFiles_, outputPath_.c_str());
      break;
    }
    case Route::Word:
      if (!PrintWord(output)) return;
      break;
    case Route::Excel:
      ExcelPrinter(inputPath_, utf8to16(setup_.queueName), StoppableOffice());
      break;
    case Route::Image: {
      PrinterSession session(setup_.queueName);
      session.PrintImageFile(inputPath_.c_str());
      break;
    }
    case Route::PrintTo:
      PrintTo();
      break;
    case Route::Editor:
      OpenInEditor();
      break;
  }
  PageProgressCallbackClass progress(receiver_, (inputPath_.empty() ? outputPath_ : inputPath_).c_str());
  PrinterExchangeHooks hooks;
  hooks.stopRequested = StopRequested;
  hooks.pageProgress = [&progress](int page, int pageCount) { ReportPageProgress(&progress, page, pageCount, false); };
  hooks.stopSignalName = setup_.stopSignalName;
  if (setup_.waitLimitMs > 0) hooks.waitLimitMs = setup_.waitLimitMs;
  succeeded_ = RunPrinterExchange(pipes, output, hooks);
}

void PrintPdfTask::Run() {
  if (setup_.printerName.empty()) setup_.printerName = VIRTUAL_PRINTER_NAME;
  if (setup_.stopSignalName.empty()) setup_.stopSignalName = PRINTER_STOP_SIGNAL_NAME;
  if (setup_.queueName.empty()) setup_.queueName = VIRTUAL_PRINTER_QUEUE;
  if (!setup_.openInEditor) setup_.openInEditor = OpenWithDesktop;
  if (!setup_.printTo) setup_.printTo = PrintWithOfficeSuite;

  Notify(0);
  // What cannot work is said before anything starts: a missing input, an unusable output folder,
  // an Office document that is empty, damaged or protected.
  CheckInputs();
  win::OutputStaging output(utf16to8(outputPath_));
  const Route route = ChooseRoute(inputFiles_, inputPath_);
  if (std::optional<OfficeFileKind> kind = KindToCheck(route, inputPath_)) CheckOfficeFile(utf16to8(inputPath_), *kind);
  try {
    if (route == Route::Word) {
      if (ExportWord()) {
        succeeded_ = true;
        return;
      }
      if (GetCancelFlag()) return;
    }
    PrintAndServe(route, output);
  } catch (const OfficeStopped&) {
    // The user stopped while the suite worked: it was ended, and nothing was made.
  }
}
