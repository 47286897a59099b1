/*
 * Keeps its own copies of a job's paths, a null path becoming an empty one, and logs both as
 * UTF-8.
 */
#include "ConvertTask.h"

#include "Log.h"
#include "Messages.h"

ConvertTask::ConvertTask(const char16_t* inputPath, const char16_t* outputPath, Receiver* receiver)
    : Sender(receiver), inputPath_(inputPath ? inputPath : u""), outputPath_(outputPath ? outputPath : u"") {
  LogLine("[convert] input file=%s", utf16to8(inputPath_).c_str());
  LogLine("[convert] output file=%s", utf16to8(outputPath_).c_str());
}
