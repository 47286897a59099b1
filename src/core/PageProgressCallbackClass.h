#pragma once
// Per-page progress of a conversion, reported to the user interface.
#include <string>

#include "Sender.h"

class PageProgressCallbackClass : public Sender {
 public:
  PageProgressCallbackClass(Receiver* receiver, const char16_t* filePath)
      : Sender(receiver), filePath_(filePath ? filePath : u"") {}
  const std::u16string& GetFilePath() const { return filePath_; }

 private:
  std::u16string filePath_;
};

// A progress callback whose user data is a PageProgressCallbackClass: progress and status text to
// its receiver; false ("stop") once the process-wide cancel flag is up.
bool ReportPageProgress(void* userData, int page, int total, bool ocr);
