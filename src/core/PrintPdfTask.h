#pragma once
// Turns one Office document, one image or a list of images into a PDF. A Word or Excel document is
// exported by the office suite itself when it can be; everything else is printed to the virtual
// PDF printer, whose side of the job is served over three sockets (it asks for the output path and
// reports its pages), and the task succeeds when it says the PDF is complete.
#include <functional>
#include <string>
#include <vector>

#include "ConvertTask.h"

namespace win {
class OutputStaging;
}

// What the task reaches outside itself; tests put their own in. Empty members take the real ones.
struct PrintPdfTaskSetup {
  std::u16string printerName;  // the sockets' and stop signal's name (the virtual printer's)
  std::u16string stopSignalName;
  std::string queueName;       // the spooler queue the office suite prints to
  int waitLimitMs = 0;         // for each step of the printer side; 0 for the exchange's own limit
  bool wordExportFails = false;  // as if the suite's own PDF export had failed: Word documents print
  // Opens the document in its default editor; false when no editor could be started.
  std::function<bool(const std::string& path)> openInEditor;
  // Prints the file on the queue with the program that handles it; false when no job reached the
  // queue (or the user stopped).
  std::function<bool(const std::string& path, const std::string& queue)> printTo;
};

class PrintPdfTask : public ConvertTask {
 public:
  enum class Route { ImageList, Word, Excel, Image, PrintTo, Editor };

  // The images go into one PDF; the input path stays empty.
  PrintPdfTask(const std::vector<std::u16string>& inputFiles, const char16_t* outputPath, Receiver* receiver);
  // One document (or image) into one PDF.
  PrintPdfTask(const char16_t* inputPath, const char16_t* outputPath, Receiver* receiver);

  bool IsProgressIndeterminate() override { return true; }
  const std::vector<std::u16string>& GetInputFiles() const { return inputFiles_; }
  void SetSetup(PrintPdfTaskSetup setup) { setup_ = std::move(setup); }

  // The whole job on the calling thread. The outcome is Succeeded(); failures are exceptions
  // (user_cancel_error "Stop" for a stop while the printer side prints). The output path is
  // replaced only when the job succeeds; until then a file there stays as it was.
  void Run();

  // The route for these inputs, first match: a non-empty image list, Word, Excel, an image, the
  // printto table, the default editor.
  static Route ChooseRoute(const std::vector<std::u16string>& images, const std::u16string& inputPath);
  // Each compares the last extension of the path's last component, whole and case-insensitively.
  static bool IsWordFile(const char16_t* path);
  static bool IsExcelFile(const char16_t* path);
  static bool IsImageFile(const char16_t* path);
  static bool IsPowerPointFile(const char16_t* path);

 private:
  // Before anything starts: every input must be there.
  void CheckInputs() const;
  // True when the office suite's own export made the PDF.
  bool ExportWord();
  // Prints a recoloured copy with its hyperlink file when the document has links (named in the
  // job's settings for the printer side), else the document itself. False when the user stopped.
  bool PrintWord(const win::OutputStaging& output);
  void PrintTo();
  void OpenInEditor();
  // Prints the input by its route and serves the printer side.
  void PrintAndServe(Route route, win::OutputStaging& output);

  std::vector<std::u16string> inputFiles_;
  PrintPdfTaskSetup setup_;
  std::string linkFile_;
};
