#include "PrintPdfTask.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "CDocHyperlinksManager.h"
#include "CancelFlag.h"
#include "ChildProcess.h"
#include "ExcelAutomation.h"
#include "KnownFolders.h"
#include "Log.h"
#include "MessageBox.h"
#include "Messages.h"
#include "OfficeError.h"
#include "OfficeLinkModel.h"
#include "OfficeSuite.h"
#include "PageProgressCallbackClass.h"
#include "PrinterExchange.h"
#include "PrinterPipes.h"
#include "PrinterSession.h"
#include "PrivateFolder.h"
#include "VirtualPrinterName.h"
#include "WordAutomation.h"

namespace {

const char16_t* const kPrintToTable[] = {u".ppt", u".pub"};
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

// The office suite prints the file itself: a process of its own with a private profile and a limit.
bool PrintWithOfficeSuite(const std::string& path, const std::string& queue) {
  std::string program = FindOfficeProgram();
  if (program.empty()) return false;
  std::string pattern = win::MakePrivateTempFolder("vozivo-printto-");
  if (pattern.empty()) return false;
  std::string profile = "file://" + pattern;
  ProgramRun run = RunProgram(program,
                              {"--headless", "--invisible", "--norestore", "--nolockcheck",
                               "-env:UserInstallation=" + profile, "--pt", queue, path},
                              300000);
  std::error_code ignored;
  std::filesystem::remove_all(pattern, ignored);
  return run.exitCode == 0;
}

bool OpenWithDesktop(const std::string& path) {
  ProgramRun run = RunProgram("/usr/bin/xdg-open", {path}, 30000);
  return run.exitCode == 0;
}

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

bool PrintPdfTask::ExportOrPrintWord() {
  {
    LogLine("[print word document] trying to save as pdf...");
    WordPrintJob job(inputPath_);
    if (job.SaveAsPdf(outputPath_)) return true;
    LogLine("[print word document] ... falling back to print because save as pdf failed with error:\n%s",
            job.LastError().c_str());
  }
  HyperlinkHooks hooks;
  hooks.stopRequested = [] { return GetCancelFlag(); };
  hooks.log = [](const std::string& text) { LogLine("%s", text.c_str()); };
  CDocHyperlinksManager manager([](const std::u16string& path) { return OpenOfficeLinkModel(path); }, hooks);
  std::string copy = manager.GetHyperlinksFromDoc(inputPath_);
  if (GetCancelFlag()) return false;
  const std::vector<HyperlinkColorRecord>& records = manager.GetHyperlinksInfo();
  std::u16string printed = inputPath_;
  if (!copy.empty() && !records.empty()) {
    std::string linkFile = HyperlinkFilePath(TempFolder(), copy);
    std::string error;
    // Without the file the printer side only loses the links, so printing goes on.
    if (WriteHyperlinkFile(linkFile, records, error)) {
      linkFile_ = linkFile;
    } else {
      LogLine("[print word document] %s", error.c_str());
    }
    printed = utf8to16(copy);
  }
  WordPrintJob job(printed);
  job.PrintToVirtualPrinter(utf8to16(setup_.queueName));
  if (!copy.empty()) std::remove(copy.c_str());
  return false;
}

bool PrintPdfTask::ExportOrPrintExcel() {
  ExcelApplication excel;
  ExcelWorkbook workbook(&excel, inputPath_);
  std::string error;
  if (workbook.SaveAsPdf(outputPath_, error)) return true;
  LogLine("[print excel workbook] printing because save as pdf failed: %s", error.c_str());
  workbook.PrintToVirtualPrinter(utf8to16(setup_.queueName));
  return false;
}

void PrintPdfTask::PrintTo() {
  if (!setup_.printTo(Absolute(inputPath_), setup_.queueName))
    throw std::runtime_error("Unexpected error: could not print file");
}

void PrintPdfTask::OpenInEditor() {
  ShowMessageBoxOnUiThread(LoadMessage(356, u"Vozivo ZAR Odizu", setup_.printerName), kMbOk);
  if (!setup_.openInEditor(Absolute(inputPath_))) throw std::runtime_error("Not a supported file type");
}

void PrintPdfTask::Run() {
  if (setup_.printerName.empty()) setup_.printerName = VIRTUAL_PRINTER_NAME;
  if (setup_.stopSignalName.empty()) setup_.stopSignalName = PRINTER_STOP_SIGNAL_NAME;
  if (setup_.queueName.empty()) setup_.queueName = VIRTUAL_PRINTER_QUEUE;
  if (!setup_.openInEditor) setup_.openInEditor = OpenWithDesktop;
  if (!setup_.printTo) setup_.printTo = PrintWithOfficeSuite;

  Notify(0);
  // Listening before anything is printed; a second job meanwhile gets a clear error here.
  PrinterPipes pipes(setup_.printerName);
  // The printer side has read the hyperlink file once the job is over, whichever way it ends.
  struct RemoveLinkFile {
    std::string& path;
    ~RemoveLinkFile() {
      if (!path.empty()) std::remove(path.c_str());
      path.clear();
    }
  } removeLinkFile{linkFile_};
  switch (ChooseRoute(inputFiles_, inputPath_)) {
    case Route::ImageList: {
      PrinterSession session;
      session.PrintImageFiles(inputFiles_, outputPath_.c_str());
      break;
    }
    case Route::Word:
      if (ExportOrPrintWord()) {
        succeeded_ = true;
        return;
      }
      if (GetCancelFlag()) return;
      break;
    case Route::Excel:
      if (ExportOrPrintExcel()) {
        succeeded_ = true;
        return;
      }
      break;
    case Route::Image: {
      PrinterSession session;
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
  hooks.stopRequested = [] { return GetCancelFlag(); };
  hooks.pageProgress = [&progress](int page, int pageCount) { ReportPageProgress(&progress, page, pageCount, false); };
  hooks.stopSignalName = setup_.stopSignalName;
  if (setup_.waitLimitMs > 0) hooks.waitLimitMs = setup_.waitLimitMs;
  succeeded_ = RunPrinterExchange(pipes, outputPath_, hooks);
}
