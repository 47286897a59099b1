#pragma once
// The PDFs that LibreOffice made from documents of known text, converted one after another, and the
// scores that the checking scripts print for the outputs ("name kind score" a line).
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "PDFDocument.h"
#include "ShellCommand.h"
#include "TextEncoding.h"

namespace known_text {

const std::string kData = VOZIVO_TEST_DATA "/export";
const char* const kDocuments[] = {"one_column", "columns2", "columns3", "table", "boxes"};

inline std::u16string U(const std::string& s) { return win::Utf8ToUtf16(s); }

// Opens every document and hands it, all its pages and its name to convert; *names gets the names,
// each after a space.
inline void ConvertEach(const std::function<void(PDFDocument&, const PageRange&, const std::string&)>& convert,
                        std::string* names) {
  for (const char* name : kDocuments) {
    SCOPED_TRACE(name);
    PDFDocument doc;
    ASSERT_TRUE(doc.Open(U(kData + "/" + name + ".pdf").c_str(), nullptr));
    const PageRange all{1, doc.GetPageCount()};
    convert(doc, all, name);
    *names += std::string(" ") + name;
  }
}

struct Score {
  std::string name;
  std::string kind;
  double score = 0;
};

// Runs the scoring command; its output in *text, its lines in *scores.
inline void RunScores(const std::string& command, std::string* text, std::vector<Score>* scores) {
  ASSERT_EQ(testsupport::Run(command, text), 0) << *text;
  std::istringstream in(*text);
  for (Score s; in >> s.name >> s.kind >> s.score;) scores->push_back(s);
}

}  // namespace known_text
