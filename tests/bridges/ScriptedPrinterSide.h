#pragma once
// The printer side of the virtual printer as a test script: a thread that connects to the
// program's sockets and plays a list of steps, recording what it received.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "NamedPipe.h"
#include "PrinterProgressRecord.h"
#include "StopSignal.h"
#include "TextEncoding.h"
#include "VirtualPrinterName.h"

namespace printertest {

using win::Utf16ToUtf8;
using win::Utf8ToUtf16;

enum class Act {
  ReadGoOn,              // one message from Preprocess
  ReadPath,              // one message from Preprocess
  ReadEnd,               // Preprocess must be at its end
  ConnectProgress,
  Send,                  // the step's bytes as one message on Progress
  WritePdf,              // a complete PDF at the path received
  ConnectPrinterClient,
  CloseProgress,
  SendUntilRefusedThenSignal,  // records until the program stops taking them, then the stop signal
};

struct Step {
  Act act;
  std::vector<uint8_t> bytes = {};
};

inline std::vector<uint8_t> Record(uint8_t finished, int page, int count, uint8_t padding = 0) {
  auto bytes = PrinterProgressRecord{finished, page, count}.Encode();
  bytes[1] = bytes[2] = bytes[3] = padding;
  return {bytes.begin(), bytes.end()};
}

// A name of its own per test program and case, so that tests may run side by side.
inline std::u16string TestPrinterName(const std::string& name) {
  return Utf8ToUtf16("Vozivo test printer " + std::to_string(getpid()) + " " + name);
}

inline std::vector<uint8_t> ReadMessage(NamedPipe& pipe) {
  std::vector<uint8_t> bytes(NamedPipe::kMaxMessage);
  int got = pipe.Read(bytes.data(), bytes.size());
  bytes.resize(got < 0 ? 0 : size_t(got));
  return bytes;
}

class ScriptedPrinterSide {
 public:
  std::vector<uint8_t> goOn, pathMessage;
  bool preprocessEnded = false, progressRefused = false;

  // Connects to Preprocess at once, before the program asks for a client. The program may be on
  // another thread that has yet to open its pipes: on a loaded machine that can take seconds.
  ScriptedPrinterSide(std::u16string printerName, std::u16string stopSignal, std::vector<Step> steps)
      : name_(std::move(printerName)), stopSignal_(std::move(stopSignal)),
        preprocess_(PrinterPipeName(name_, PIPE_ROLE_PREPROCESS), PipeWait{60000, {}}) {
    preprocess_.SetWait({5000, {}});
    thread_ = std::thread([this, steps] { Run(steps); });
  }
  ~ScriptedPrinterSide() {
    Join();
    StopSignal::Remove(stopSignal_);
  }
  void Join() {
    if (thread_.joinable()) thread_.join();
  }

  std::u16string ReceivedPath() const {
    std::u16string path;
    for (size_t i = 0; i + 1 < pathMessage.size(); i += 2) path += char16_t(pathMessage[i] | pathMessage[i + 1] << 8);
    if (!path.empty() && path.back() == 0) path.pop_back();
    return path;
  }

 private:
  void Run(const std::vector<Step>& steps) {
    PipeWait wait{5000, {}};
    for (const Step& step : steps) {
      switch (step.act) {
        case Act::ReadGoOn: goOn = ReadMessage(preprocess_); break;
        case Act::ReadPath: pathMessage = ReadMessage(preprocess_); break;
        case Act::ReadEnd: {
          uint8_t byte;
          preprocessEnded = preprocess_.Read(&byte, 1) == 0;
          break;
        }
        case Act::ConnectProgress:
          progress_ = std::make_unique<NamedPipeClient>(PrinterPipeName(name_, PIPE_ROLE_PROGRESS), wait);
          break;
        case Act::Send: progress_->Write(step.bytes.data(), step.bytes.size()); break;
        case Act::WritePdf: {
          FILE* file = std::fopen(Utf16ToUtf8(ReceivedPath()).c_str(), "wb");
          if (file) {
            std::fputs("%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n", file);
            std::fclose(file);
          }
          break;
        }
        case Act::ConnectPrinterClient:
          NamedPipeClient(PrinterPipeName(name_, PIPE_ROLE_PRINTER_CLIENT), wait);
          break;
        case Act::CloseProgress: progress_.reset(); break;
        case Act::SendUntilRefusedThenSignal: {
          auto record = Record(0, 2, 3);
          for (int i = 0; i < 200; ++i) {
            if (progress_->Write(record.data(), record.size()) < 0) {
              progressRefused = true;
              break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
          }
          StopSignal(stopSignal_).Signal();
          break;
        }
      }
    }
  }

  std::u16string name_, stopSignal_;
  NamedPipeClient preprocess_;
  std::unique_ptr<NamedPipeClient> progress_;
  std::thread thread_;
};

}  // namespace printertest
