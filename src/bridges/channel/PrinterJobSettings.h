#pragma once
// The print-job settings file both sides of the virtual printer may read and write: the job's
// document name, whether and what the program preprocesses, its outcome, and the PDF file.
// Every accessor reads or writes the file at once; setters answer whether the file was written.
#include <string>
#include <string_view>

class PrinterJobSettings {
 public:
  explicit PrinterJobSettings(std::u16string path);

  std::u16string GetDocumentName() const;
  bool SetDocumentName(const char16_t* name);
  bool IsPreprocessByMainApp() const;
  bool SetPreprocessByMainApp(bool byMainApp);
  // Only the exact word "Cancel" is a failure; a missing key is a success.
  bool IsPreprocessingOk() const;
  bool SetPreprocessingOk(bool ok);
  // Stored in quotation marks when it holds a blank, and read back as stored.
  std::u16string GetPreprocessFile() const;
  bool SetPreprocessFile(const char16_t* path);
  std::u16string GetPdfFile() const;
  bool SetPdfFile(const char16_t* path);

 private:
  std::string file_;
};

// The document name that a settings file's contents hold (the file read by the caller).
std::u16string JobDocumentNameIn(std::string_view settingsContents);

// A job's settings file lies beside the PDF file its printer side is told to write, in the
// program's private folder of that job; empty when the PDF file itself has that name.
std::string PrinterJobSettingsPathFor(const std::string& pdfPath);
