#include "PageProgressCallbackClass.h"

#include "CancelFlag.h"
#include "Messages.h"

namespace {
constexpr unsigned kConvertingPage = 52;  // "Converting page %1!d!/%2!d! of file %3..."
constexpr unsigned kPerformingOcr = 53;   // "Performing OCR. Recognized %1!d!%% of %2..."

std::u16string FileName(const std::u16string& path) {
  const size_t slash = path.find_last_of(u"/\\");
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}
}  // namespace

bool ReportPageProgress(void* userData, int page, int total, bool ocr) {
  auto* progress = static_cast<PageProgressCallbackClass*>(userData);
  Receiver* receiver = progress ? progress->GetReceiver() : nullptr;
  if (receiver) {
    receiver->OnProgress(page, total, ocr);
    const std::u16string name = FileName(progress->GetFilePath());
    const std::u16string text = ocr ? LoadMessage(kPerformingOcr, total ? page * 100 / total : 0, name)
                                     : LoadMessage(kConvertingPage, page, total, name);
    receiver->OnStatusText(text.c_str());
  }
  return !GetCancelFlag();
}
