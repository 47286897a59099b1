// Paths, pictures, text effects and text boxes: shapes of the drawing layer, each anchored by a
// character 8 in the text.
#include "ClampedMath.h"
#include "DocWriter.h"
#include "EngineLog.h"
#include "LittleEndian.h"
#include "WordSprm.h"

namespace {

constexpr char16_t kShapeAnchor = 8;

}  // namespace

void DocWriter::BeginPath() { drawing_.BeginPath(); }
void DocWriter::MoveTo(int32_t x, int32_t y) { drawing_.MoveTo(x, y); }
void DocWriter::LineTo(int32_t x, int32_t y) { drawing_.LineTo(x, y); }
void DocWriter::CurveTo(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) {
  drawing_.CurveTo(x1, y1, x2, y2, x3, y3);
}
void DocWriter::ClosePath() { drawing_.ClosePath(); }

void DocWriter::SetLineStyle(int32_t width, int32_t dash, int32_t join, int32_t cap,
                             int32_t miterLimit, bool stroked, int32_t color, int32_t opacity) {
  drawing_.SetLineStyle(width, dash, join, cap, miterLimit, stroked, color, opacity);
}

void DocWriter::SetFillStyle(bool filled, int32_t color, int32_t opacity, int32_t pictureWidth,
                             int32_t pictureHeight, int32_t pictureFormat,
                             const uint8_t* pictureData, int32_t pictureSize) {
  drawing_.SetFillStyle(filled, color, opacity, pictureWidth, pictureHeight, pictureFormat,
                        pictureData, pictureSize);
}

// The index the next anchor takes in the shape-anchor table, as the shape's client anchor.
std::array<uint8_t, 4> DocWriter::NextAnchorIndex() const {
  std::array<uint8_t, 4> bytes;
  ole::PutU32(bytes.data(), uint32_t(shapes_.size()));
  return bytes;
}

// Text-box text holds no shapes in Word, so a shape met there is anchored in the main text; it
// lies on the page, where its anchor puts it.
void DocWriter::AnchorShape(const FSPA& fspa) {
  int saved = current_;
  if (current_ == kTextBoxStory) current_ = kMainStory;
  shapes_.push_back({Current().GetCount(), fspa});
  std::vector<uint8_t> sprms;
  sprm::Add32(sprms, sprm::kCPicLocation, 0);
  sprm::Add8(sprms, sprm::kCFSpec, 1);
  sprm::Add16(sprms, sprm::kCRgLid0_80, 0x0400);
  sprm::Add16(sprms, sprm::kCRgLid1_80, 0x0400);
  sprm::Add8(sprms, sprm::kCFNoProof, 1);
  AddRun(std::u16string(1, kShapeAnchor), std::move(sprms), false);
  current_ = saved;
}

void DocWriter::LogLongPaths() {
  const int32_t longPaths = drawing_.LongPaths() - longPathsBefore_;
  if (longPaths <= 0) return;
  const int32_t split = drawing_.SplitPaths() - splitPathsBefore_;
  const int32_t withoutPoints = drawing_.PathsWithoutPoints() - pathsWithoutPointsBefore_;
  EngineLogLine("Word document page %d: drawing simplified, %d path(s) of more than %u points, which Word may "
                "draw in part; %d of them (more than %u points) written as several shapes, with %d filled "
                "path(s) of more than %u points written as their box alone",
                pageCount_, longPaths, OfficeDrawing::kMaxCompleteVertices, split,
                OfficeDrawing::kMaxWrittenVertices, withoutPoints, OfficeDrawing::kMaxWrittenVertices);
}

// A path too long for one shape comes as several, each anchored as the whole would be.
int32_t DocWriter::PaintPath(bool behindText, const char* link) {
  if (!file_.IsOpen()) return -1;
  bool anchored = AnchoredToParagraph();
  int32_t first = -1;
  do {
    FSPA fspa;
    std::array<uint8_t, 4> index = NextAnchorIndex();
    if (!drawing_.PaintPath(&fspa, anchored, anchored ? tops_.AnchorTop() : 0, behindText, link,
                            index.data(), int(index.size())))
      break;
    AnchorShape(fspa);
    if (first == -1) first = fspa.spid;
  } while (drawing_.PathPiecesLeft());
  return first;
}

int32_t DocWriter::InsertImage(MSWordImage* image, const char* link) {
  if (image == nullptr || !file_.IsOpen()) return -1;
  image->behindDocument = image->inFront ? 0 : 1;
  image->paragraphAnchor = AnchoredToParagraph() ? 1 : 0;
  image->paragraphTop = image->paragraphAnchor ? tops_.AnchorTop() : 0;
  FSPA fspa;
  if (!drawing_.AddPicture(&fspa, *image, link, nullptr, 0)) return -1;
  AnchorShape(fspa);
  return fspa.spid;
}

void DocWriter::WriteTextShape(int32_t left, int32_t top, int32_t right, int32_t bottom,
                               const MSWordCharFormat* format, int32_t rotation, int32_t zOrder,
                               const char16_t* text, const char* link) {
  if (format == nullptr || text == nullptr || !file_.IsOpen()) return;
  if (!IsOnPage(left, top, right, bottom, rotation >> 16)) return;
  FSPA fspa;
  std::array<uint8_t, 4> index = NextAnchorIndex();
  if (drawing_.AddTextShape(&fspa, left, top, right, bottom, *format, rotation, zOrder, text, link,
                            index.data(), int(index.size())))
    AnchorShape(fspa);
}

// A text box shape. Its text is the next of the text-box story when it is filled at once; a
// frame reserved for content to come gets its text number when that content arrives.
int32_t DocWriter::AddTextBoxShape(const MSWordTextBox& box, bool reserved) {
  FSPA fspa;
  std::array<uint8_t, 4> index = NextAnchorIndex();
  int32_t number = reserved ? 0 : int32_t(textBoxes_.size()) + 1;
  if (!drawing_.AddTextBox(&fspa, &box, reserved, reserved ? tops_.AnchorTop() : 0, index.data(),
                           int(index.size()), number << 16))
    return -1;
  drawing_.SetTextBoxText(fspa.spid, number);
  AnchorShape(fspa);
  return fspa.spid;
}

int32_t DocWriter::BeginTextBox(const MSWordTextBox* box) {
  if (box == nullptr || !file_.IsOpen()) return -1;
  if (inTextBox_) {
    ++nestedTextBoxes_;  // its content flows on in the box around it
    return -1;
  }
  if (inFlow_) return AddTextBoxShape(*box, true);  // a frame reserved for content to come
  int32_t id = box->anchorId;
  if (id < 0) {
    id = AddTextBoxShape(*box, false);
    if (id < 0) return -1;
  } else {
    drawing_.SetTextBoxText(id, int32_t(textBoxes_.size()) + 1);
  }
  CloseHyperlink();
  BeginFlowRegion(Clamped32(int64_t(box->innerLeft) + box->marginLeft),
                  Clamped32(int64_t(box->innerTop) + box->marginTop),
                  Clamped32(int64_t(box->innerRight) - box->marginRight),
                  Clamped32(int64_t(box->innerBottom) - box->marginBottom));
  current_ = kTextBoxStory;
  Current().StartParagraph();
  if (box->alignment >= 0 && box->alignment <= 2)
    sprm::Add8(Current().GetParagraph().bytes, sprm::kPJc, uint8_t(box->alignment));
  inTextBox_ = true;
  pendingTextBox_ = TextBoxEntry();
  pendingTextBox_.startCp = Current().GetCount();
  pendingTextBox_.lid = id;
  return id;
}

void DocWriter::EndTextBox() {
  if (!inTextBox_) return;
  if (nestedTextBoxes_ > 0) {
    --nestedTextBoxes_;
    return;
  }
  if (Current().GetCount() == pendingTextBox_.startCp) EndParagraph(false);
  CloseHyperlink();
  EndFlowRegion();
  WriteDefaultParagraph();
  pendingTextBox_.endCp = Current().GetCount();
  textBoxes_.push_back(pendingTextBox_);
  current_ = kMainStory;
  inTextBox_ = false;
}
