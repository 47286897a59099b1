// Collecting the page content into the workbook model: pages, text, text boxes, pictures, paths
// and tables.
#include "ExcelWriter.h"

#include <algorithm>
#include <climits>
#include <filesystem>

#include "FileTime.h"
#include "LittleEndian.h"

namespace {

// The text box pointer stays empty here; EndTextBox fills it in for objects of kind kTextBox.
ExcelOfficeDrawingObject DrawingObject(int kind, int32_t shapeId, int32_t left, int32_t top, int32_t right,
                                       int32_t bottom) {
  ExcelOfficeDrawingObject object;
  object.left = left;
  object.top = top;
  object.right = right;
  object.bottom = bottom;
  object.shapeId = shapeId;
  object.kind = kind;
  return object;
}

// An object over the box its drawing shape is anchored to.
ExcelOfficeDrawingObject AnchoredObject(int kind, const FSPA& fspa) {
  // Paths and text boxes went through Below before the drawing layer saw them, so no page offset
  // is added here.
  return DrawingObject(kind, fspa.spid, fspa.xaLeft, fspa.yaTop, fspa.xaRight, fspa.yaBottom);
}

}  // namespace

ExcelWriter::ExcelWriter() = default;

// Close writes and commits a workbook that is still open, but its result is lost here, so a caller
// that must know about a failure calls Close itself.
ExcelWriter::~ExcelWriter() { Close(); }

void ExcelWriter::Note(const std::string& text) {
  // The same limit can be hit once per row or cell, so a text that is already listed is not added
  // again.
  if (std::find(notes_.begin(), notes_.end(), text) == notes_.end()) notes_.push_back(text);
}

bool ExcelWriter::Open(const char16_t* path, int32_t flags) {
  // A workbook still open is finished and committed first. Reset leaves error_ and notes_ alone,
  // which keeps them readable after Close until the next Open clears them.
  Close();
  error_.clear();
  notes_.clear();
  if (!file_.Create(path)) {
    error_ = file_.ErrorText();
    return false;
  }
  stream_ = file_.CreateStream(u"Workbook");
  if (stream_ == nullptr) {
    file_.Discard();
    Reset();
    error_ = "the workbook stream cannot be created";
    return false;
  }
  creationTime_ = ole::CurrentFileTime();
  drawing_.Reset();

  // Four default fonts (regular, bold, italic, bold italic), then the sixteen default XFs.
  for (int style = 0; style < 4; ++style) {
    // Bit 0 of the style selects weight 700 and bit 1 the italic flag, so style 3 has both. The
    // height of 200 is in twips, which is 10 points. After the 14 fixed bytes come the name's
    // length, 5, a flag for two-byte characters and the name itself, low byte first.
    std::vector<uint8_t> body(14, 0);
    ole::PutU16(body.data(), 200);
    ole::PutU16(body.data() + 2, (style & 2) ? 0x02 : 0);
    ole::PutU16(body.data() + 4, 0x7FFF);
    ole::PutU16(body.data() + 6, (style & 1) ? 700 : 400);
    body.push_back(5);
    body.push_back(1);
    for (char c : std::string("Arial")) {
      body.push_back(uint8_t(c));
      body.push_back(0);
    }
    AddFont(body);
  }
  currentFont_ = 0;
  // Fifteen style XFs go in first and the cell XF follows. BIFF8 takes index 15 as the default
  // cell format, so nothing may be added before or between these calls.
  for (uint16_t font : {0, 1, 1, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) AddXf(font, 0, 0, true, nullptr);
  AddXf(0, 0, 0, false, nullptr);

  continuous_ = (flags & kContinuous) != 0;
  tablesOnly_ = (flags & kTablesOnly) != 0;
  // Tables-only mode switches pictures, grid and shapes off by itself: flags of 0x400 alone set
  // all three of these members.
  noPictures_ = (flags & kNoPictures) != 0 || tablesOnly_;
  gridOff_ = (flags & kGridOff) != 0 || tablesOnly_;
  noShapes_ = (flags & kNoShapes) != 0 || tablesOnly_;
  return true;
}

bool ExcelWriter::Close() {
  if (!file_.IsOpen()) {
    Reset();
    return true;
  }
  // The records go into the stream, then the stream is asked whether it held them, and only then
  // is the file committed. Each step needs the one before to succeed. Discard and Reset run on
  // success and failure alike, so the writer can be opened again.
  bool ok = WriteWorkbook();
  if (ok && stream_->Failed()) {
    error_ = "the workbook stream cannot hold the workbook";
    ok = false;
  }
  if (ok && !file_.Commit()) {
    error_ = file_.ErrorText();
    ok = false;
  }
  file_.Discard();
  Reset();
  return ok;
}

// Restores the values the header gives these members, so a changed default has to be changed in
// both places.
void ExcelWriter::Reset() {
  stream_ = nullptr;
  title_.reset();
  subject_.reset();
  author_.reset();
  keywords_.reset();
  appName_.reset();
  creationTime_ = 0;
  pageWidth_ = 11520;
  pageHeight_ = 15840;
  marginLeft_ = marginTop_ = marginRight_ = marginBottom_ = 1440;
  continuous_ = noPictures_ = gridOff_ = noShapes_ = tablesOnly_ = false;
  sheet_.reset();
  sheets_.clear();
  pageOffset_ = 0;
  fonts_.clear();
  xfs_.clear();
  formats_.clear();
  sst_.clear();
  sstIndex_.clear();
  sstReferences_ = 0;
  sstHeads_.clear();
  currentFont_ = 0;
  pending_.reset();
  textBox_.reset();
  spaceWidth_ = indent_ = trailingSpacing_ = 0;
  table_.reset();
  inTable_ = false;
  cellText_.reset();
  cellAlignment_ = -1;
  drawing_.Reset();
}

// In these five setters a null keeps the earlier value, so a property that was never given stays
// unset rather than empty.
void ExcelWriter::SetApplicationName(const char16_t* text) { if (text) appName_ = text; }
void ExcelWriter::SetKeywords(const char16_t* text) { if (text) keywords_ = text; }
void ExcelWriter::SetAuthor(const char16_t* text) { if (text) author_ = text; }
void ExcelWriter::SetSubject(const char16_t* text) { if (text) subject_ = text; }
void ExcelWriter::SetTitle(const char16_t* text) { if (text) title_ = text; }

// Also true when no workbook is open, since Reset clears stream_.
bool ExcelWriter::Succeeded() { return stream_ == nullptr || !stream_->Failed(); }

void ExcelWriter::StartSheetIfNone() {
  if (!sheet_) sheet_ = std::make_unique<ExcelWorksheet>();
}

void ExcelWriter::BeginPage(int32_t width, int32_t height, int32_t marginLeft, int32_t marginTop,
                            int32_t marginRight, int32_t marginBottom) {
  if (!file_.IsOpen()) return;
  pageWidth_ = width;
  pageHeight_ = height;
  marginLeft_ = marginLeft;
  marginTop_ = marginTop;
  marginRight_ = marginRight;
  marginBottom_ = marginBottom;
  StartSheetIfNone();
}

void ExcelWriter::EndPage(bool /*isLastPage*/) {
  if (!sheet_) return;
  if (continuous_) {
    // Below adds the offset so far, so the page heights without margins pile up. With a height of
    // 15,840 and margins of 1,440 the offset is 12,960 after the first page and 25,920 after the
    // second.
    pageOffset_ = Below(pageHeight_ - marginTop_ - marginBottom_);
  } else if (!tablesOnly_) {
    // The move leaves sheet_ null, so content calls do nothing until BeginPage makes a new sheet.
    // In tables-only mode the sheet stays, and EndTable decides when it is finished.
    sheets_.push_back(std::move(sheet_));
  }
}

int32_t ExcelWriter::Below(int32_t y) const {
  // The sum is taken in 64 bits and clamped, so a position far down a long stack of pages cannot
  // overflow.
  return int32_t(std::clamp<int64_t>(int64_t(y) + pageOffset_, INT32_MIN, INT32_MAX));
}

void ExcelWriter::BeginPath() { drawing_.BeginPath(); }
void ExcelWriter::MoveTo(int32_t x, int32_t y) { drawing_.MoveTo(x, Below(y)); }
void ExcelWriter::LineTo(int32_t x, int32_t y) { drawing_.LineTo(x, Below(y)); }
void ExcelWriter::CurveTo(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) {
  drawing_.CurveTo(x1, Below(y1), x2, Below(y2), x3, Below(y3));
}
void ExcelWriter::ClosePath() { drawing_.ClosePath(); }

void ExcelWriter::AddDrawingObject(ExcelOfficeDrawingObject object) {
  if (!sheet_) return;
  if (object.shapeId > ExcelOfficeDrawingObject::kMaxShapeId) {
    Note("drawing objects beyond shape id 65500 were left out");
    return;
  }
  sheet_->DrawingObjects().push_back(std::move(object));
}

int32_t ExcelWriter::PaintPath(bool behindText, const char* link) {
  if (!sheet_) return -1;
  int32_t first = -1;
  do {  // a path too long for one shape comes as several
    FSPA fspa;
    if (!drawing_.PaintPath(&fspa, false, 0, behindText, link, nullptr, 0)) break;
    // With shapes off the path still passes through the drawing layer piece by piece and an id is
    // still returned; only the sheet's object is left out.
    if (!noShapes_) {
      AddDrawingObject(AnchoredObject(ExcelOfficeDrawingObject::kShape, fspa));
    }
    if (first == -1) first = fspa.spid;
  } while (drawing_.PathPiecesLeft());
  return first;
}

void ExcelWriter::SetLineStyle(int32_t width, int32_t dash, int32_t join, int32_t cap, int32_t miterLimit,
                               bool stroked, int32_t color, int32_t opacity) {
  drawing_.SetLineStyle(width, dash, join, cap, miterLimit, stroked, color, opacity);
}

void ExcelWriter::SetFillStyle(bool filled, int32_t color, int32_t opacity, int32_t pictureWidth,
                               int32_t pictureHeight, int32_t pictureFormat, const uint8_t* pictureData,
                               int32_t pictureSize) {
  drawing_.SetFillStyle(filled, color, opacity, pictureWidth, pictureHeight, pictureFormat, pictureData,
                        pictureSize);
}

void ExcelWriter::SetCharFormat(const MSWordCharFormat* format) {
  if (!sheet_ || format == nullptr) return;
  currentFont_ = AddFont(FontBody(*format));
  // The first format after BeginParagraph or WriteText sets the space width used for the indent;
  // later ones before the text do not change it. It must therefore come after BeginParagraph,
  // which zeroes the width.
  if (spaceWidth_ == 0) spaceWidth_ = format->spaceWidth;
  trailingSpacing_ = std::max(format->trailingSpacing, 0);
}

bool ExcelWriter::BeginParagraph(const MSWordParaFormat* given) {
  if (!sheet_ || given == nullptr) return false;
  pending_.reset();
  spaceWidth_ = indent_ = 0;
  MSWordParaFormat format = *given;
  format.top = Below(format.top);
  format.bottom = Below(format.bottom);
  if (inTable_) {
    if (format.alignment >= 0 && format.alignment <= 3) {
      // Alignment 0 followed by 2 gives -2, and no later paragraph of the cell can undo that.
      // Values outside 0 to 3 are not counted.
      if (cellAlignment_ == -1) cellAlignment_ = format.alignment;
      else if (cellAlignment_ != format.alignment) cellAlignment_ = -2;
    }
    if (cellText_ && !cellText_->Empty()) cellText_->Append(u"\n", currentFont_);
    if (cellAlignment_ == 0)
      indent_ = int32_t(std::clamp<int64_t>(int64_t(format.leftIndent) + format.firstLineIndent, INT32_MIN, INT32_MAX));
    return true;
  }
  if (textBox_) {
    // The indent is measured from the box's inner left edge, and text starting left of it gets
    // none.
    indent_ = int32_t(std::clamp<int64_t>(int64_t(format.left) - textBox_->box.innerLeft, 0, INT32_MAX));
    if (textBox_->text && !textBox_->text->Empty()) textBox_->text->Append(u"\r", currentFont_);
    return true;
  }
  // Rows take 1 to 8,190 twips; a paragraph that claims no height keeps the default one.
  const int64_t claimed = int64_t(format.spaceAfter) + format.lineSpacing;
  // A spaceAfter of 120 and a lineSpacing of 240 give 360 twips, while a sum of 9,000 is cut to
  // 8,190.
  const int32_t height = claimed <= 0 ? ExcelWorksheet::kDefaultRowHeight : int32_t(std::min<int64_t>(claimed, 8190));
  ExcelWorksheetRow* row = sheet_->AppendRow(height);
  if (row == nullptr) {
    Note("rows beyond 65,536 on a sheet were left out");
    return false;
  }
  // Only the column of the anchor matters here; its rows would cost a walk over the whole sheet.
  uint16_t column = 0, offset = 0;
  ColumnAnchor(*sheet_, format.left, format.right, &column, &offset);
  // The offset counts 1/1024 of a column and is turned into twips at the default width of 969, so
  // 512 becomes 484. WriteText later renders it as spaces.
  indent_ = offset * 969 / 1024;
  // Blank cells fill the columns to the left, so the cell that EndParagraph appends lands in the
  // anchor's column.
  row->cells.resize(column);
  return true;
}

ExcelWorksheetRichTextString* ExcelWriter::TextTarget() {
  // A table takes precedence over a text box. Between cells this is null, and WriteText then drops
  // the text.
  if (inTable_) return cellText_.get();
  if (textBox_) {
    if (!textBox_->text) textBox_->text = std::make_unique<ExcelWorksheetRichTextString>();
    return textBox_->text.get();
  }
  if (!pending_) pending_ = std::make_unique<ExcelWorksheetRichTextString>();
  return pending_.get();
}

void ExcelWriter::WriteText(const char16_t* text) {
  if (!sheet_ || text == nullptr) return;
  ExcelWorksheetRichTextString* target = TextTarget();
  if (target != nullptr) {
    // An indent of 484 with a space width of 55 gives 8 leading spaces. Without a known space
    // width there are none, which also avoids dividing by zero.
    int32_t lead = spaceWidth_ >= 1 ? indent_ / spaceWidth_ : 0;
    int32_t trail = spaceWidth_ >= 1 ? trailingSpacing_ / spaceWidth_ : 0;
    // Each part is added whole or not at all, and the first refusal stops the rest. Leading spaces
    // that did fit remain even if the text is refused.
    bool fits = target->AppendRepeated(u' ', size_t(std::max(lead, 0)), currentFont_) &&
                target->Append(text, currentFont_) &&
                target->AppendRepeated(u' ', size_t(std::max(trail, 0)), currentFont_);
    if (!fits) Note("text beyond 65,535 characters in one cell was left out");
  }
  // Only the first text of a paragraph gets the indent; the next SetCharFormat supplies a new
  // space width for trailing spaces.
  indent_ = spaceWidth_ = 0;
}

void ExcelWriter::EndParagraph(bool /*noBreak*/) {
  if (sheet_ && !inTable_ && !textBox_ && pending_ && !pending_->Empty()) {
    // Only plain paragraphs get here, because table and text box content stays with its own owner.
    // The text moves to the shared strings and the cell keeps just the index.
    int32_t index = AddSharedString(std::move(pending_));
    ExcelWorksheetRow* row = sheet_->LastRow();
    ExcelWorksheetCell cell;
    cell.stringIndex = index;
    if (row != nullptr && !row->AppendCell(cell)) Note("cells beyond column 256 were left out");
  }
  pending_.reset();
}

int32_t ExcelWriter::BeginTextBox(const MSWordTextBox* box) {
  if (!sheet_ || box == nullptr) return -1;
  // No shape exists yet, hence the result of -1. Text collects in this object until EndTextBox
  // creates the shape.
  textBox_ = std::make_unique<ExcelWorksheetTextBox>();
  textBox_->box = *box;
  textBox_->box.top = Below(box->top);
  textBox_->box.bottom = Below(box->bottom);
  textBox_->box.innerTop = Below(box->innerTop);
  textBox_->box.innerBottom = Below(box->innerBottom);
  textBox_->box.fitToText = 1;
  return -1;
}

void ExcelWriter::EndTextBox() {
  // Taking the box out first ends text box mode on every path, including the early returns for an
  // empty box or shapes being off.
  std::unique_ptr<ExcelWorksheetTextBox> box = std::move(textBox_);
  if (!box || !box->text || box->text->Empty() || noShapes_ || !sheet_) return;
  FSPA fspa;
  if (!drawing_.AddTextBox(&fspa, &box->box, false, 0, nullptr, 0, -1)) return;
  ExcelOfficeDrawingObject object = AnchoredObject(ExcelOfficeDrawingObject::kTextBox, fspa);
  object.textBox = std::move(box);
  AddDrawingObject(std::move(object));
}

int32_t ExcelWriter::InsertImage(MSWordImage* image, const char* link) {
  if (!sheet_ || image == nullptr) return -1;
  // These fields are set in the caller's own image, and before the picture switch is tested, so
  // the caller sees them even when the picture is left out.
  image->paragraphAnchor = 0;
  image->paragraphTop = 0;
  image->behindDocument = image->inFront ? 0 : 1;
  if (noPictures_) return -1;
  // The shift is made on a copy, so the caller's image keeps its page coordinates.
  MSWordImage placed = *image;
  placed.top = Below(placed.top);
  placed.bottom = Below(placed.bottom);
  FSPA fspa;
  if (!drawing_.AddPicture(&fspa, placed, link, nullptr, 0)) return -1;
  AddDrawingObject(
      DrawingObject(ExcelOfficeDrawingObject::kPicture, fspa.spid, placed.left, placed.top, placed.right, placed.bottom));
  return fspa.spid;
}

void ExcelWriter::WriteTextShape(int32_t, int32_t, int32_t, int32_t, const MSWordCharFormat*, int32_t, int32_t,
                                 const char16_t*, const char*) {}

void ExcelWriter::BeginTable(int32_t x, int32_t y) {
  if (!sheet_) return;
  table_ = std::make_unique<ExcelWorksheetTable>();
  table_->x = x;
  table_->y = Below(y);
  inTable_ = true;
  // Text that arrives before the first BeginCell has no target and is dropped.
  cellText_.reset();
  cellAlignment_ = -1;
}

void ExcelWriter::BeginRow() {
  if (!table_) return;
  table_->openRow = std::make_unique<ExcelWorksheetTableRow>();
  // Counted here and not in EndRow, so a row that is begun but never ended makes IsComplete fail.
  ++table_->beginRowCount;
}

void ExcelWriter::EndRow(int32_t rowHeight, bool /*isLastRow*/) {
  if (!table_ || !table_->openRow) return;
  table_->openRow->height = rowHeight;
  table_->rows.push_back(std::move(table_->openRow));
}

void ExcelWriter::BeginCell() {
  if (!table_) return;
  cellText_ = std::make_unique<ExcelWorksheetRichTextString>();
  cellAlignment_ = -1;
}

void ExcelWriter::EndCell(const MSWordTableCell* cell) {
  if (table_ && table_->openRow && cell != nullptr) {
    ExcelWorksheetTableCell entry;
    entry.cell = *cell;
    entry.text = std::move(cellText_);
    entry.alignment = cellAlignment_;
    table_->openRow->cells.push_back(std::move(entry));
    // No row is stored until the first EndRow, so this counts the first row's cells only.
    // IsComplete holds the other rows to that number.
    if (table_->rows.empty()) ++table_->firstRowCells;
  }
  cellText_.reset();
  cellAlignment_ = -1;
}

void ExcelWriter::EndTable() {
  std::unique_ptr<ExcelWorksheetTable> table = std::move(table_);
  inTable_ = false;
  cellText_.reset();
  if (!sheet_ || !table) return;
  // A table with a missing row or uneven cell counts is dropped whole here, before it reaches the
  // sheet.
  if (table->IsComplete()) sheet_->Tables().push_back(std::move(table));
  if (tablesOnly_) {
    // In tables-only mode each table closes its sheet, and a fresh one is made at once so that
    // another table on the same page has somewhere to go.
    sheets_.push_back(std::move(sheet_));
    sheet_ = std::make_unique<ExcelWorksheet>();
  }
}

// Padding and flow regions are accepted and leave the workbook unchanged.
void ExcelWriter::SetCellPadding(int32_t, int32_t, int32_t, int32_t) {}
void ExcelWriter::BeginFlowRegion(int32_t, int32_t, int32_t, int32_t) {}
void ExcelWriter::EndFlowRegion() {}
