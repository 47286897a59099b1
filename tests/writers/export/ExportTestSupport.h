#pragma once
// Helpers of the export tests: the writer calls in a short text form, lines with descriptors, and
// a writer that records its calls and makes its output file like a real one.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "FlowingLineDesc.h"
#include "LayoutKit.h"
#include "RecordingWriter.h"
#include "TextEncoding.h"
#include "ExportDriver.h"
#include "DocumentContext.h"
#include <gtest/gtest.h>

// The calls without the style calls, one a line: "BeginParagraph", "WriteText x", ...
inline std::vector<std::string> Structure(const WriterScript& calls) {
  std::vector<std::string> out;
  for (const WriterCall& c : calls) {
    if (c.op == WriterOp::SetLineStyle || c.op == WriterOp::SetFillStyle || c.op == WriterOp::SetCharFormat) continue;
    std::string line = WriterOpName(c.op);
    if (c.op == WriterOp::WriteText || c.op == WriterOp::WriteTextShape) line += " " + Utf8(c.text.value_or(u""));
    out.push_back(line);
  }
  return out;
}

// Gives the chain starting at head a line descriptor over its runs.
inline FLOWING_LINE_DESC* Describe(PDFTextRun* head, bool starts = true, bool ends = true) {
  FLOWING_LINE_DESC* d = head->CreateLineDesc(false);
  d->startsParagraph = starts;
  d->endsParagraph = ends;
  return d;
}

// A recording writer whose Open creates the file (the driver moves it into place) and whose Close
// writes one line into it.
class FileRecordingWriter : public RecordingWriter {
 public:
  bool Open(const char16_t* path, int32_t flags) override {
    RecordingWriter::Open(path, flags);
    if (!openResult) return false;
    file_ = std::fopen(win::Utf16ToUtf8(path).c_str(), "wb");
    return file_ != nullptr;
  }
  bool Close() override {
    RecordingWriter::Close();
    if (file_ != nullptr) {
      std::fputs("recorded\n", file_);
      std::fclose(file_);
      file_ = nullptr;
    }
    return closeResult;
  }

 private:
  std::FILE* file_ = nullptr;
};

// A folder of its own per test, with the output path of a conversion in it and a request for it.
class ExportFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("export_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    output_ = win::Utf8ToUtf16((dir_ / OutputName()).string());
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  virtual const char* OutputName() const = 0;

  ExportRequest Request(DocumentContext& doc, ExportPageSource& pages, std::vector<int32_t> indices,
                        PDFDocumentOutputType type) {
    ExportRequest r;
    r.document = &doc;
    r.pages = &pages;
    r.outputPath = output_.c_str();
    r.pageIndices = std::move(indices);
    r.producer = u"Producer 1.0";
    doc.Options().outputType = type;
    doc.Options().scanInstalledFonts = false;
    return r;
  }

  std::filesystem::path dir_;
  std::u16string output_;
};
