// The summary information and document summary information property sets.
#include "CompoundStream.h"
#include "DocWriter.h"
#include "PropertySetWriter.h"

namespace {

enum SummaryPid : uint32_t {
  kTitle = 2, kSubject = 3, kAuthor = 4, kKeywords = 5, kComments = 6, kTemplate = 7,
  kLastAuthor = 8, kRevision = 9, kEditTime = 10, kCreated = 12, kLastSaved = 13,
  kPageCount = 14, kWordCount = 15, kCharCount = 16, kAppName = 18, kSecurity = 19,
};
enum DocSummaryPid : uint32_t { kLineCount = 5, kParagraphCount = 6, kCompany = 15 };

bool WriteSet(ole::CompoundFileWriter& file, const char16_t* name, const ole::PropertySetWriter& set) {
  ole::CompoundStream* stream = file.CreateStream(name);
  if (stream == nullptr) return false;
  std::vector<uint8_t> bytes = set.Serialize();
  return stream->Write(bytes.data(), bytes.size());
}

}  // namespace

bool DocWriter::WriteSummaryInformation() {
  ole::PropertySetWriter summary(ole::kFmtidSummaryInformation);
  auto addIfSet = [&](uint32_t pid, const std::optional<std::u16string>& text) {
    if (text) summary.AddText(pid, *text);
  };
  addIfSet(kTitle, title_);
  addIfSet(kSubject, subject_);
  addIfSet(kAuthor, author_);
  addIfSet(kKeywords, keywords_);
  summary.AddText(kComments, u"");
  summary.AddText(kTemplate, u"");
  summary.AddText(kLastAuthor, u"");
  summary.AddText(kRevision, u"1");
  addIfSet(kAppName, appName_);
  summary.AddFileTime(kEditTime, 0);
  summary.AddFileTime(kCreated, creationTime_);
  summary.AddFileTime(kLastSaved, creationTime_);
  summary.AddInt32(kPageCount, pageCount_);
  summary.AddInt32(kWordCount, 0);
  summary.AddInt32(kCharCount, 0);
  summary.AddInt32(kSecurity, 0);

  ole::PropertySetWriter documentSummary(ole::kFmtidDocSummaryInformation);
  documentSummary.AddText(kCompany, u"");
  documentSummary.AddInt32(kLineCount, 0);
  documentSummary.AddInt32(kParagraphCount, 0);
  return WriteSet(file_, ole::kSummaryInformationName, summary) &&
         WriteSet(file_, ole::kDocSummaryInformationName, documentSummary);
}
