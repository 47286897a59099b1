#pragma once
// A conversion job as the user interface sees it: input, output and whether it succeeded. Its kinds
// say whether their progress is open-ended.
#include <string>

#include "Sender.h"

class ConvertTask : public Sender {
 public:
  // Logs "[convert] input file=%s" and "[convert] output file=%s".
  ConvertTask(const char16_t* inputPath, const char16_t* outputPath, Receiver* receiver);
  // True makes the user interface show open-ended progress.
  virtual bool IsProgressIndeterminate() = 0;

  const char16_t* GetInputPath() const { return inputPath_.c_str(); }
  const char16_t* GetOutputPath() const { return outputPath_.c_str(); }
  bool Succeeded() const { return succeeded_; }

 protected:
  std::u16string inputPath_;
  std::u16string outputPath_;
  bool succeeded_ = false;
};
