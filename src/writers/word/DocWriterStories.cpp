// Laying the stories into the "WordDocument" stream at Close.
#include "CompoundFileFormat.h"
#include "CompoundStream.h"
#include "DocWriter.h"

namespace {

// Where each story's length goes in the FIB (ccpText ... ccpHdrTxbx; ccpMcr is skipped).
constexpr int kStoryLengthOffsets[7] = {76, 80, 84, 92, 96, 100, 104};

bool PadTo512(ole::CompoundStream& stream) {
  static const uint8_t zeros[512] = {};
  stream.Seek(0, ole::CompoundStream::kFromEnd);
  size_t rest = (512 - stream.Size() % 512) % 512;
  return rest == 0 || stream.Write(zeros, rest);
}

}  // namespace

// Word never lets its text stream fall under the compound file's mini-stream cutoff, and some
// readers (antiword) refuse a "WordDocument" stream kept in the mini stream.
bool DocWriter::PadWordDocument() {
  static const uint8_t zeros[512] = {};
  if (!PadTo512(*wordDocument_)) return false;
  while (wordDocument_->Size() < ole::kMiniStreamCutoff)
    if (!wordDocument_->Write(zeros, sizeof zeros)) return false;
  return true;
}

namespace {

}  // namespace

void DocWriter::PrepareStories() {
  // A story ends with a paragraph mark, also when calls came out of order.
  for (int i : {kMainStory, kTextBoxStory}) {
    current_ = i;
    if (Current().ParagraphHoldsText()) WriteDefaultParagraph();
  }
  current_ = kMainStory;
  CloseTextBoxStory();
  AddClosingMark();
}

void DocWriter::CloseTextBoxStory() {
  if (stories_[kTextBoxStory].GetCount() == 0) return;
  current_ = kTextBoxStory;
  Current().StartParagraph();
  formatSet_ = false;
  TextBoxEntry last;
  last.startCp = Current().GetCount();
  WriteDefaultParagraph();
  last.endCp = Current().GetCount();
  last.cTxbx = -1;
  last.reserved = -1;
  textBoxes_.push_back(last);
  current_ = kMainStory;
}

// Word expects one more paragraph mark after the last story when there is more than the main
// text.
void DocWriter::AddClosingMark() {
  int32_t total = 0;
  for (const DocWriterText& s : stories_) total += s.GetCount();
  if (stories_[kMainStory].GetCount() >= total) return;
  current_ = kClosingStory;
  Current().StartParagraph();
  EndPage(true);
  current_ = kMainStory;
}

bool DocWriter::PlaceStories() {
  bool ok = PadTo512(*wordDocument_);
  textStartFc_ = uint32_t(wordDocument_->Size());
  int32_t cp = 0;
  for (int i = 0; i < kStoryCount; ++i) {
    DocWriterText& story = stories_[size_t(i)];
    if (i < 7) fib_.SetU32(kStoryLengthOffsets[i], uint32_t(story.GetCount()));
    story.SetBaseCp(cp);
    ok = story.WriteText(*wordDocument_) && ok;
    cp += story.GetCount();
  }
  totalCp_ = cp;
  fib_.SetU32(WordFib::kFcMac, uint32_t(wordDocument_->Size()));
  return PadTo512(*wordDocument_) && ok;
}

bool DocWriter::WriteSections() {
  bool ok = PadTo512(*wordDocument_);
  for (DocWriterText& story : stories_)
    ok = story.WriteSepxs(*wordDocument_, [this](int32_t start, int32_t end, uint32_t fc) {
      sections_.push_back({start, end, fc});
    }) && ok;
  return ok;
}
