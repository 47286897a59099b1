/*
 * Passes page progress and a matching status text to the receiver, and tells the conversion
 * whether to go on.
 */
#include "PageProgressCallbackClass.h"

#include "CancelFlag.h"
#include "Messages.h"
#include "PathBuffer.h"

namespace {
constexpr unsigned kConvertingPage = 52;  // "Converting page %1!d!/%2!d! of file %3..."
constexpr unsigned kPerformingOcr = 53;   // "Performing OCR. Recognized %1!d!%% of %2..."

}  // namespace

bool ReportPageProgress(void* userData, int page, int total, bool ocr) {
  auto* progress = static_cast<PageProgressCallbackClass*>(userData);
  Receiver* receiver = progress ? progress->GetReceiver() : nullptr;
  if (receiver) {
    receiver->OnProgress(page, total, ocr);
    const std::u16string name = std::u16string(PathBuffer(progress->GetFilePath()).FileName());
    // Whole percent, rounded down: page 3 of 8 gives 37. A total of 0 shows 0 instead of dividing
    // by it.
    const std::u16string text = ocr ? LoadMessage(kPerformingOcr, total ? page * 100 / total : 0, name)
                                     : LoadMessage(kConvertingPage, page, total, name);
    receiver->OnStatusText(text.c_str());
  }
  // Checked even without a receiver, so cancelling works with no interface attached.
  return !GetCancelFlag();
}
