// Opening and closing a Word document: the streams, the fixed parts, and the order in which
// Close writes everything.
#include "DocWriter.h"

#include "CompoundStream.h"
#include "FileTime.h"
#include "TextEncoding.h"
#include "WordFixedParts.h"

namespace {

// Open creates the streams and writes the parts that are known at once; the content then gathers
// in memory until Close has WriteDocument lay it out, and the file is committed only if all of
// that succeeded. Failures are remembered in failed_ and error_, and ResetDocument readies the
// object for another document. The name below is split in two literals because a hex escape takes
// in as many hex digits as follow, and the C of CompObj is one.
constexpr char16_t kCompObjName[] = u"\x0001"
                                    u"CompObj";

}  // namespace

DocWriter::DocWriter() { ResetDocument(); }

// A document still open is finished and committed here, with nobody to see the result, so call
// Close to learn whether it worked.
DocWriter::~DocWriter() { Close(); }

std::u16string DocWriter::WidenString(const char* text) {
  if (text == nullptr) return {};
  return ole::DecodeUtf8(text);
}

// The first message is kept, since later failures often follow from the first.
void DocWriter::Fail(const char* what) {
  if (!failed_) error_ = what;
  failed_ = true;
}

bool DocWriter::CreateStreams() {
  ole::CompoundStream* compObj = file_.CreateStream(kCompObjName);
  table_ = file_.CreateStream(u"1Table");
  wordDocument_ = file_.CreateStream(u"WordDocument");
  data_ = file_.CreateStream(u"Data");
  if (compObj == nullptr || table_ == nullptr || wordDocument_ == nullptr || data_ == nullptr)
    return false;
  // This stream's content is fixed and complete at once, so its pointer is not kept; the other
  // three stay in members for later writing.
  std::vector<uint8_t> compObjBytes = WordCompObj();
  return compObj->Write(compObjBytes.data(), compObjBytes.size());
}

bool DocWriter::Open(const char16_t* path, int32_t /*flags*/) {
  // This finishes and commits a document that is still open. It also resets the title, author and
  // other properties, so they must be set after Open.
  Close();
  // ResetDocument leaves error_ alone so that it can be read after Close; a new document has to
  // clear it here.
  error_.clear();
  if (!file_.Create(path)) {
    error_ = file_.ErrorText();
    return false;
  }
  if (!CreateStreams()) {
    file_.Discard();
    ResetDocument();
    error_ = "the document's streams cannot be created";
    return false;
  }
  creationTime_ = ole::CurrentFileTime();
  drawing_.Reset();
  std::vector<uint8_t> styles = WordStyleSheet();
  table_->Write(styles.data(), styles.size());
  // The style sheet is the first thing in the table stream, hence offset 0. Anything written there
  // earlier would make both entries point to the wrong place.
  fib_.SetPair(WordFib::kStshfOrig, 0, uint32_t(styles.size()));
  fib_.SetPair(WordFib::kStshf, 0, uint32_t(styles.size()));
  std::vector<uint8_t> block = fib_.Block();
  // This early block holds the place at the start of the stream. WriteDocument overwrites it once
  // the offsets and sizes are known.
  wordDocument_->Write(block.data(), block.size());
  fonts_.Reset();
  return true;
}

bool DocWriter::Close() {
  if (!file_.IsOpen()) {
    ResetDocument();
    return true;
  }
  // The content is written even after an earlier failure, but failed_ then keeps it from being
  // committed.
  bool ok = WriteDocument() && !failed_;
  if (ok && !file_.Commit()) {
    error_ = file_.ErrorText();
    ok = false;
  }
  file_.Discard();
  ResetDocument();
  return ok;
}

bool DocWriter::WriteDocument() {
  // A document closed in the middle of its content (a cancel) ends its open brackets first.
  CloseHyperlink();
  while (inTextBox_) EndTextBox();
  // If no story holds a character, a section of 12240 by 15840 twips (8.5 by 11 inches) with
  // one-inch margins is started unless the main story has one, and EndPage then closes the page.
  int32_t characters = 0;
  for (const DocWriterText& s : stories_) characters += s.GetCount();
  if (characters == 0) {
    // A document needs one paragraph and one section, even without a page.
    if (!stories_[kMainStory].HasSection()) stories_[kMainStory].StartSection(12240, 15840, 1440, 1440, 1440, 1440);
    EndPage(true);
  }
  PrepareStories();
  std::vector<const DocWriterText*> stories;
  for (const DocWriterText& s : stories_) stories.push_back(&s);
  // The chain runs left to right and stops at the first failure. Stories are placed first because
  // the page writers after it are given the position where the text starts.
  if (!PlaceStories() || !WriteChpxPages(*wordDocument_, stories, textStartFc_, &chpxBins_) ||
      !WritePapxPages(*wordDocument_, *data_, stories, textStartFc_, &papxBins_) ||
      !WriteSections() || !drawing_.WriteBlips(*wordDocument_)) {
    Fail("the document text cannot be written");
    return false;
  }
  // The size is taken before the padding, so the padding is not counted in it.
  fib_.SetU32(WordFib::kCbMac, uint32_t(wordDocument_->Size()));
  if (!PadWordDocument()) {
    Fail("the document text cannot be written");
    return false;
  }
  if (!WriteTableStream()) {
    Fail("the document tables cannot be written");
    return false;
  }
  // The block is fetched again only now because the steps above still change it.
  std::vector<uint8_t> block = fib_.Block();
  wordDocument_->Seek(0, ole::CompoundStream::kFromStart);
  wordDocument_->Write(block.data(), block.size());
  // An empty Data stream is removed from the file, so data_ must not be used after this.
  if (data_->Size() == 0) file_.DestroyElement(u"Data");
  if (!WriteSummaryInformation()) {
    Fail("the summary information cannot be written");
    return false;
  }
  return true;
}

void DocWriter::ResetDocument() {
  fib_.Reset(ole::CurrentFileTime());
  wordDocument_ = table_ = data_ = nullptr;
  failed_ = false;
  chpxBins_.Clear();
  papxBins_.Clear();
  sections_.clear();
  shapes_.clear();
  for (auto& f : fields_) f.clear();
  bookmarks_.clear();
  bookmarkEnds_.clear();
  textBoxes_.clear();
  pendingTextBox_ = TextBoxEntry();
  fonts_.Reset();
  format_ = MSWordCharFormat();
  formatLink_.reset();
  formatSet_ = false;
  fontIndex_ = 0;
  for (DocWriterText& s : stories_) s.Clear();
  current_ = kMainStory;
  textStartFc_ = 0;
  totalCp_ = 0;
  pageWidth_ = pageHeight_ = 0;
  pageCount_ = 0;
  longPathsBefore_ = pathsWithoutPointsBefore_ = 0;
  inFlow_ = false;
  flow_ = Rect();
  tops_.Reset();
  paragraphRunsOn_ = false;
  flowStack_.clear();
  inTextBox_ = false;
  nestedTextBoxes_ = nestedTables_ = 0;
  inTable_ = inRow_ = inCell_ = false;
  cells_.clear();
  paragraphInTable_ = false;
  openLink_.clear();
  fieldOpen_ = fieldHasSeparator_ = false;
  title_.reset();
  subject_.reset();
  keywords_.reset();
  author_.reset();
  appName_.reset();
}

// Null removes the property, while an empty text keeps it as present but empty; the four setters
// below do the same.
void DocWriter::SetApplicationName(const char16_t* text) {
  if (text) appName_ = text; else appName_.reset();
}
void DocWriter::SetKeywords(const char16_t* text) {
  if (text) keywords_ = text; else keywords_.reset();
}
void DocWriter::SetAuthor(const char16_t* text) {
  if (text) author_ = text; else author_.reset();
}
void DocWriter::SetSubject(const char16_t* text) {
  if (text) subject_ = text; else subject_.reset();
}
void DocWriter::SetTitle(const char16_t* text) {
  if (text) title_ = text; else title_.reset();
}

// A path too long for Word to draw whole is written as the drawing layer can and logged with its
// page; it does not cost the user the document.
bool DocWriter::Succeeded() { return !failed_; }
