#pragma once
// Helpers of the Excel writer tests: workbooks written from call scripts, their BIFF records read
// back, and what python3-xlrd reads in them.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../../ole/OleTestUtil.h"
#include "../../support/ShellCommand.h"
#include "CompoundFileReader.h"
#include "ExcelWriter.h"
#include "LittleEndian.h"
#include "WriterScript.h"

namespace exceltest {

inline std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Replays the script (without Open and Close) onto a new workbook at path; the result of Close.
inline bool WriteWorkbook(const std::string& script, const std::filesystem::path& path, int32_t flags = 0,
                          ExcelWriter* writer = nullptr) {
  WriterScript calls = ParseWriterScript(script, VOZIVO_TEST_DATA "/writers/word");
  WriterCall open;
  open.op = WriterOp::Open;
  open.numbers = {flags};
  open.text = U16(path.string());
  calls.insert(calls.begin(), open);
  calls.push_back(WriterCall{});  // Close
  ExcelWriter own;
  WriterReplayResult result = ReplayWriterScript(calls, writer != nullptr ? *writer : own);
  return result.opened && result.closed;
}

struct BiffRecord {
  uint16_t id = 0;
  int64_t position = 0;
  std::vector<uint8_t> data;
};

// The records of the workbook stream, CONTINUE records kept as records of their own.
inline std::vector<BiffRecord> ReadRecords(const std::filesystem::path& path) {
  std::vector<BiffRecord> records;
  ole::CompoundFileReader reader;
  std::vector<uint8_t> stream;
  if (!reader.Open(path) || !reader.ReadStream(u"Workbook", &stream)) {
    ADD_FAILURE() << "no workbook stream in " << path;
    return records;
  }
  for (size_t at = 0; at + 4 <= stream.size();) {
    BiffRecord r;
    r.id = ole::GetU16(&stream[at]);
    const size_t length = ole::GetU16(&stream[at + 2]);
    r.position = int64_t(at);
    r.data.assign(stream.begin() + std::ptrdiff_t(at + 4),
                  stream.begin() + std::ptrdiff_t(std::min(stream.size(), at + 4 + length)));
    records.push_back(std::move(r));
    at += 4 + length;
  }
  return records;
}

inline std::vector<const BiffRecord*> Find(const std::vector<BiffRecord>& records, uint16_t id) {
  std::vector<const BiffRecord*> found;
  for (const BiffRecord& r : records)
    if (r.id == id) found.push_back(&r);
  return found;
}

// What xlrd reads (xls_dump.py); the lines, or a failure with its output.
inline std::string XlrdDump(const std::filesystem::path& path) {
  std::string out;
  const std::string script = std::string(VOZIVO_TEST_DATA) + "/../writers/excel/xls_dump.py";
  int status = testsupport::Run("/usr/bin/python3 " + testsupport::Quote(script) + " " +
                                    testsupport::Quote(path.string()),
                                &out);
  EXPECT_EQ(status, 0) << out;
  return out;
}

inline bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

inline MSWordCharFormat Format(int32_t halfPoints = 20, const char* face = "Arial") {
  MSWordCharFormat f;
  f.size = halfPoints;
  std::strncpy(f.faceName, face, sizeof f.faceName - 1);
  return f;
}

// A script of one table: rows of cells with the given texts, each cell `width` twips wide and
// each row 400 high, at (x, y); extra is added to every EndCell record.
inline std::string TableScript(int32_t x, int32_t y, const std::vector<std::vector<std::string>>& rows,
                               int32_t width = 1500, const std::string& extra = "") {
  std::string s = "BeginTable " + std::to_string(x) + " " + std::to_string(y) + "\n";
  for (size_t r = 0; r < rows.size(); ++r) {
    s += "BeginRow\n";
    for (size_t c = 0; c < rows[r].size(); ++c) {
      const int32_t left = int32_t(c) * width, right = left + width;
      s += "BeginCell\n";
      if (!rows[r][c].empty())
        s += "BeginParagraph {alignment=2}\nSetCharFormat {size=20 face=\"Arial\"}\nWriteText \"" + rows[r][c] +
             "\"\nEndParagraph 0\n";
      s += "EndCell {left=" + std::to_string(left) + " right=" + std::to_string(right) + " " + extra + "}\n";
    }
    s += "EndRow 400 " + std::string(r + 1 == rows.size() ? "1" : "0") + "\n";
  }
  return s + "EndTable\n";
}

}  // namespace exceltest
