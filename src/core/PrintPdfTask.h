#pragma once
// A conversion of a list of documents into one PDF through the virtual printer. Here it is only
// the kind of task the main window recognises: its progress is open-ended, and its start names
// the output when it has a list of inputs.
#include <string>
#include <vector>

#include "ConvertTask.h"

class PrintPdfTask : public ConvertTask {
 public:
  // The input path stays empty; the list is copied.
  PrintPdfTask(const std::vector<std::u16string>& inputFiles, const char16_t* outputPath, Receiver* receiver);

  bool IsProgressIndeterminate() override { return true; }
  const std::vector<std::u16string>& GetInputFiles() const { return inputFiles_; }

 private:
  std::vector<std::u16string> inputFiles_;
};
