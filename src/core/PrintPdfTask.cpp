#include "PrintPdfTask.h"

PrintPdfTask::PrintPdfTask(const std::vector<std::u16string>& inputFiles, const char16_t* outputPath,
                           Receiver* receiver)
    : ConvertTask(u"", outputPath, receiver), inputFiles_(inputFiles) {}
