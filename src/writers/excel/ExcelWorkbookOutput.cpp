// The workbook as BIFF8 records: the globals substream with the registries and the shared
// strings, one worksheet substream per sheet with its rows, cells, drawings and merged ranges,
// then the summary information.
#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "CompoundStream.h"
#include "ExcelWriter.h"
#include "LittleEndian.h"
#include "PaperSize.h"
#include "PropertySetWriter.h"
#include "SurrogatePairs.h"

using ole::AppendU16;
using ole::AppendU32;
using ole::AppendU8;

namespace {

enum RecordId : uint16_t {
  kEof = 0x000A, kCalcCount = 0x000C, kCalcMode = 0x000D, kPrecision = 0x000E, kRefMode = 0x000F,
  kDelta = 0x0010, kIteration = 0x0011, kProtect = 0x0012, kPassword = 0x0013, kHeader = 0x0014,
  kFooter = 0x0015, kWindowProtect = 0x0019, kSelection = 0x001D, kDateMode = 0x0022,
  kLeftMargin = 0x0026, kRightMargin = 0x0027, kTopMargin = 0x0028, kBottomMargin = 0x0029,
  kPrintHeaders = 0x002A, kPrintGridlines = 0x002B, kFont = 0x0031, kContinue = 0x003C,
  kWindow1 = 0x003D, kBackup = 0x0040, kCodePage = 0x0042, kDefColWidth = 0x0055, kWriteAccess = 0x005C,
  kSaveRecalc = 0x005F, kColInfo = 0x007D, kGuts = 0x0080, kWsBool = 0x0081,
  kGridSet = 0x0082, kHCenter = 0x0083, kVCenter = 0x0084, kBoundSheet = 0x0085, kCountry = 0x008C,
  kHideObj = 0x008D, kFnGroupCount = 0x009C, kSetup = 0x00A1, kMms = 0x00C1, kDbCell = 0x00D7,
  kBookBool = 0x00DA, kXf = 0x00E0, kInterfaceHdr = 0x00E1, kInterfaceEnd = 0x00E2, kMergeCells = 0x00E5,
  kMsoDrawingGroup = 0x00EB, kSst = 0x00FC, kLabelSst = 0x00FD, kExtSst = 0x00FF,
  kTabId = 0x013D, kUsesElfs = 0x0160, kDsf = 0x0161, kProt4Rev = 0x01AF, kRefreshAll = 0x01B7,
  kProt4RevPass = 0x01BC, kBlank = 0x0201, kNumber = 0x0203, kIndex = 0x020B,
  kDefaultRowHeight = 0x0225, kWindow2 = 0x023E, kStyle = 0x0293, kFormat = 0x041E, kBof = 0x0809,
};

constexpr size_t kMaxRecord = ExcelWriter::kMaxRecordData;
// Rows are written in blocks of 32, each closed by one DBCELL record.
constexpr size_t kRowsPerBlock = 32;
// A full record takes 2 + 1026 * 8 = 8210 bytes, below the 8224 that ExcelWorkbookCheck accepts.
constexpr size_t kMergesPerRecord = 1026;

void AppendDouble(std::vector<uint8_t>& out, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  ole::AppendU64(out, bits);
}

std::vector<uint8_t> U16Data(uint16_t value) {
  std::vector<uint8_t> out;
  AppendU16(out, value);
  return out;
}

// The fields add up to the 16 bytes that CheckRecord demands, with the substream type at offset 2,
// where it looks for worksheets.
std::vector<uint8_t> BofData(uint16_t type) {
  std::vector<uint8_t> out;
  AppendU16(out, 0x0600);
  AppendU16(out, type);
  AppendU16(out, 3515);
  AppendU16(out, 1996);
  AppendU32(out, 0xC9);
  AppendU32(out, 6);
  return out;
}

// A 16-bit-length string: 8-bit characters when all fit, else 16-bit ones.
void AppendLongString(std::vector<uint8_t>& out, const std::string& text) {
  // The length field and the copy below share the same cap of 65535, so the count always matches
  // the bytes that follow.
  AppendU16(out, uint16_t(std::min<size_t>(text.size(), 0xFFFF)));
  AppendU8(out, 0);
  out.insert(out.end(), text.begin(), text.begin() + std::ptrdiff_t(std::min<size_t>(text.size(), 0xFFFF)));
}

// The country code of the user's locale (its international dialling prefix), 1 when it has none;
// read once.
uint16_t UserCountryCode() {
  static const uint16_t code = [] {
    locale_t user = newlocale(LC_TELEPHONE_MASK, "", locale_t(0));
    if (user == locale_t(0)) return uint16_t(1);
    const char* prefix = nl_langinfo_l(_NL_TELEPHONE_INT_PREFIX, user);
    long parsed = 1;
    // At most four characters are parsed, so strtol cannot overflow. The whole text must be
    // numeric: "49" gives 49, while an empty or mixed prefix keeps the fallback of 1.
    if (prefix != nullptr && prefix[0] != 0 && std::strlen(prefix) < 5) {
      char* end = nullptr;
      const long value = std::strtol(prefix, &end, 10);
      if (end != nullptr && *end == 0 && value >= 0 && value <= 65535) parsed = value;
    }
    // The prefix text belongs to the locale, so the locale is freed only after parsing.
    freelocale(user);
    return uint16_t(parsed);
  }();
  return code;
}

}  // namespace

// This is the stream's size, not its cursor. It equals the place of the next record only while
// writing happens at the end, so code that seeks back must return to the end afterwards.
int64_t ExcelWriter::Position() const { return stream_ == nullptr ? 0 : int64_t(stream_->Size()); }

void ExcelWriter::WriteRecord(uint16_t id, const std::vector<uint8_t>& data) {
  WriteRecord(id, data.data(), data.size());
}

// Writes at the stream's cursor and splits long data into CONTINUE records at fixed byte counts.
// With a limit of 8224, 20000 bytes become pieces of 8224, 8224 and 3552. Data that may not be cut
// at an arbitrary byte, such as the shared strings, has to be divided by the caller.
void ExcelWriter::WriteRecord(uint16_t id, const uint8_t* data, size_t length) {
  if (stream_ == nullptr || (length > 0 && data == nullptr)) return;
  size_t done = 0;
  // The loop body runs at least once, so a record without data still gets its four-byte header.
  do {
    const size_t piece = std::min(length - done, kMaxRecord);
    uint8_t head[4];
    ole::PutU16(head, done == 0 ? id : uint16_t(kContinue));
    ole::PutU16(head + 2, uint16_t(piece));
    stream_->Write(head, 4);
    if (piece > 0) stream_->Write(data + done, piece);
    done += piece;
  } while (done < length);
}

// Overwrites four bytes already written, then goes back to the end so that the next record is
// appended.
void ExcelWriter::PatchU32(int64_t position, uint32_t value) {
  uint8_t bytes[4];
  ole::PutU32(bytes, value);
  stream_->Seek(position, ole::CompoundStream::kFromStart);
  stream_->Write(bytes, 4);
  stream_->Seek(0, ole::CompoundStream::kFromEnd);
}

// stream_ must be set before the call. The tables of all sheets are placed before the first record
// goes out, because the globals come first in the stream and already depend on what the sheets
// hold, such as their drawings. Returns false with error_ set when the summary or the stream
// fails.
bool ExcelWriter::WriteWorkbook() {
  // A cancelled conversion may close in the middle of a bracket: what is open is dropped.
  pending_.reset();
  textBox_.reset();
  table_.reset();
  inTable_ = false;
  if (sheet_ && sheets_.empty()) sheets_.push_back(std::move(sheet_));
  // A workbook needs one sheet to be readable at all.
  if (sheets_.empty()) sheets_.push_back(std::make_unique<ExcelWorksheet>());
  for (auto& sheet : sheets_) {
    BuildTableGrid(*sheet);
    PlaceTables(*sheet);
    if (sheet->RefusedItems() > 0) Note("content beyond a sheet's 65,536 rows or 256 columns was left out");
  }
  WriteGlobals();
  for (size_t i = 0; i < sheets_.size(); ++i) WriteSheet(*sheets_[i], i == 0);
  // The globals name each sheet's BOF position before that sheet is written, so the fields were
  // left at zero and are filled in now. A negative value marks a position that was never recorded.
  for (auto& sheet : sheets_)
    if (sheet->boundSheetOffsetField >= 0 && sheet->bofPosition >= 0)
      PatchU32(sheet->boundSheetOffsetField, uint32_t(sheet->bofPosition));
  if (!WriteSummaryInformation()) {
    error_ = "the summary information cannot be written";
    return false;
  }
  // WriteRecord ignores the result of its writes, so failures are collected here, once everything
  // has been written.
  if (stream_->Failed()) {
    error_ = "the workbook could not be written";
    return false;
  }
  return true;
}

// The order of the records matters: fonts, number formats and cell formats go out in registry
// order because other records refer to them by index. The shared strings must come before
// WriteExtSst, which uses the positions they leave in sstHeads_.
void ExcelWriter::WriteGlobals() {
  WriteRecord(kBof, BofData(0x0005));
  WriteRecord(kInterfaceHdr, U16Data(1200));
  WriteRecord(kMms, U16Data(0));
  WriteRecord(kInterfaceEnd, nullptr, 0);
  std::vector<uint8_t> access;
  AppendLongString(access, "Name01");
  // The name takes 3 + 6 = 9 bytes, and 103 spaces fill the record up to its fixed 112.
  access.resize(112, 0x20);
  WriteRecord(kWriteAccess, access);
  WriteRecord(kCodePage, U16Data(1200));
  WriteRecord(kDsf, U16Data(0));
  if (!sheets_.empty()) {
    std::vector<uint8_t> tabs;
    for (size_t i = 0; i < sheets_.size(); ++i) AppendU16(tabs, uint16_t(i + 1));
    WriteRecord(kTabId, tabs);
  }
  WriteRecord(kFnGroupCount, U16Data(14));
  for (uint16_t id : {kWindowProtect, kProtect, kPassword, kProt4Rev, kProt4RevPass}) WriteRecord(id, U16Data(0));
  std::vector<uint8_t> window;
  for (uint16_t v : {120, 60, 19020, 13170, 0x0038, 0, 0}) AppendU16(window, v);
  AppendU16(window, uint16_t(sheets_.size()));
  AppendU16(window, 600);
  WriteRecord(kWindow1, window);
  WriteRecord(kBackup, U16Data(0));
  WriteRecord(kHideObj, U16Data(0));
  WriteRecord(kDateMode, U16Data(0));
  WriteRecord(kPrecision, U16Data(1));
  WriteRecord(kRefreshAll, U16Data(0));
  WriteRecord(kBookBool, U16Data(0));
  for (const auto& font : fonts_) WriteRecord(kFont, font);
  for (size_t i = 0; i < formats_.size(); ++i) {
    std::vector<uint8_t> format;
    // Custom number formats are numbered from 164, so the third entry of formats_ becomes 166.
    // Reordering formats_ would change which format a cell shows.
    AppendU16(format, uint16_t(164 + i));
    AppendLongString(format, formats_[i]);
    WriteRecord(kFormat, format);
  }
  for (const auto& xf : xfs_) WriteRecord(kXf, xf.data(), xf.size());
  WriteRecord(kStyle, std::vector<uint8_t>{0x00, 0x80, 0x00, 0xFF});
  WriteRecord(kUsesElfs, U16Data(1));
  for (size_t i = 0; i < sheets_.size(); ++i) {
    const std::string name = "Sheet" + std::to_string(i + 1);
    std::vector<uint8_t> sheet;
    // Placeholder for the sheet's BOF position, patched at the end of WriteWorkbook.
    AppendU32(sheet, 0);
    AppendU16(sheet, 0);
    AppendU8(sheet, uint8_t(name.size()));
    AppendU8(sheet, 0);
    sheet.insert(sheet.end(), name.begin(), name.end());
    // The offset is the first field after the four-byte record header. It has to be noted before
    // the record is written, while Position() still gives the record's start.
    sheets_[i]->boundSheetOffsetField = Position() + 4;
    WriteRecord(kBoundSheet, sheet);
  }
  std::vector<uint8_t> country;
  AppendU16(country, 1);
  AppendU16(country, UserCountryCode());
  WriteRecord(kCountry, country);
  bool anyDrawing = false;
  for (const auto& sheet : sheets_) anyDrawing = anyDrawing || !sheet->DrawingObjects().empty();
  if (anyDrawing) {
    OfficeDrawingMemFile group;
    drawing_.WriteDrawingGroup(group);
    // The size is read before Detach hands the buffer over. WriteRecord splits a large group into
    // CONTINUE records.
    const size_t size = group.Size();
    std::unique_ptr<uint8_t[]> bytes = group.Detach();
    if (bytes && size > 0) WriteRecord(kMsoDrawingGroup, bytes.get(), size);
  }
  WriteSharedStrings();
  WriteExtSst();
  WriteRecord(kEof, nullptr, 0);
}

// Divides the table into records itself, because a cut inside a string needs rules that
// WriteRecord does not know: heads, characters and formatting runs stay whole, and continued
// characters start with a repeated width flag. rec never grows beyond kMaxRecord, so WriteRecord
// does not split it again. Also fills sstHeads_ for WriteExtSst.
void ExcelWriter::WriteSharedStrings() {
  std::vector<uint8_t> rec;
  uint16_t id = kSst;
  // The first flush writes the SST record itself; each later one writes a CONTINUE.
  auto flush = [&] {
    WriteRecord(id, rec);
    id = kContinue;
    rec.clear();
  };
  // References come first, then distinct strings; ExcelWorkbookCheck rejects a table whose first
  // number is smaller than the second.
  AppendU32(rec, sstReferences_);
  AppendU32(rec, uint32_t(sst_.size()));
  sstHeads_.clear();
  for (const auto& string : sst_) {
    const auto& units = string->Units();
    bool wide = false;
    std::vector<std::pair<uint16_t, uint16_t>> runs;
    // One character above 0xFF makes the whole string 16-bit. A run starts at the first character
    // and wherever the font changes: fonts 5, 5, 7 give the runs (0, 5) and (2, 7).
    for (size_t i = 0; i < units.size(); ++i) {
      wide = wide || units[i].ch > 0xFF;
      if (i == 0 || units[i].font != units[i - 1].font) runs.emplace_back(uint16_t(i), units[i].font);
    }
    const size_t headSize = units.empty() ? 3 : 5;
    if (rec.size() + headSize > kMaxRecord) flush();
    // rec is not written yet, so Position() is where its record will start; the second number is
    // the string's offset in that record, header included. The first string follows the 8 bytes of
    // counts and gets 12.
    sstHeads_.emplace_back(Position(), uint16_t(rec.size() + 4));
    AppendU16(rec, uint16_t(units.size()));
    // A string with characters always has at least the run at index 0, so 0x08 is set for it.
    AppendU8(rec, uint8_t((wide ? 0x01 : 0) | (units.empty() ? 0 : 0x08)));
    if (units.empty()) continue;
    AppendU16(rec, uint16_t(runs.size()));
    const size_t unitBytes = wide ? 2 : 1;
    for (size_t i = 0; i < units.size();) {
      size_t fit = (kMaxRecord - rec.size()) / unitBytes;
      // The record is full, or has a single byte left for 16-bit characters. That byte stays
      // unwritten, since a character may not be split.
      if (fit == 0) {
        flush();
        // Continued characters begin with the width flag again; CheckString reads it there.
        AppendU8(rec, wide ? 1 : 0);
        continue;
      }
      size_t end = std::min(units.size(), i + fit);
      // A surrogate pair stays in one record: readers decode each piece on its own.
      if (end < units.size() && end > i + 1 && IsHighSurrogate(units[end - 1].ch)) --end;
      for (; i < end; ++i) {
        AppendU8(rec, uint8_t(units[i].ch));
        if (wide) AppendU8(rec, uint8_t(units[i].ch >> 8));
      }
      if (i < units.size()) {
        flush();
        AppendU8(rec, wide ? 1 : 0);
      }
    }
    // Runs follow the characters. A record that starts in the middle of the runs carries no width
    // flag, and no run is split between records.
    for (const auto& [index, font] : runs) {
      if (rec.size() + 4 > kMaxRecord) flush();
      AppendU16(rec, index);
      AppendU16(rec, font);
    }
  }
  if (!rec.empty()) flush();
}

// Writes where every perBucket-th string starts. WriteSharedStrings must have run just before, as
// sstHeads_ comes from there.
void ExcelWriter::WriteExtSst() {
  const size_t n = sst_.size();
  // Keeps the table at 128 entries or fewer, with at least 8 strings per bucket: 1000 strings give
  // buckets of 8, and 2000 give 2000 / 128 + 1 = 16, so 125 entries.
  size_t perBucket = std::max<size_t>(n / 128 + 1, 8);
  // The bucket size is stored in 16 bits, so it is capped there for huge tables.
  if (n / 128 > 0xFFFD) perBucket = 0xFFFF;
  std::vector<uint8_t> data;
  AppendU16(data, uint16_t(perBucket));
  for (size_t i = 0; i < n && i < sstHeads_.size(); i += perBucket) {
    // Absolute stream position of the string, followed by its offset inside its own record.
    AppendU32(data, uint32_t(sstHeads_[i].first + sstHeads_[i].second));
    AppendU16(data, sstHeads_[i].second);
    AppendU16(data, 0);
  }
  WriteRecord(kExtSst, data);
}

// Writes one worksheet substream and notes the positions that others need: bofPosition for the
// globals, indexPosition and defColWidthPosition for the INDEX record. That record stands near the
// start but points forward to the DBCELL records, so it is written twice.
void ExcelWriter::WriteSheet(ExcelWorksheet& sheet, bool first) {
  sheet.bofPosition = Position();
  WriteRecord(kBof, BofData(0x0010));
  // Rounded up, so 33 rows make 2 blocks. The row count must not change until the INDEX is
  // rewritten, or the second version would differ in length and damage what follows it.
  const size_t blocks = (sheet.RowCount() + kRowsPerBlock - 1) / kRowsPerBlock;
  // Captures by reference: the first call puts zeros for DBCELL positions not known yet, the
  // second one sees the real ones. At 65,536 rows the data is 16 + 2048 * 4 = 8208 bytes.
  auto indexData = [&] {
    std::vector<uint8_t> index;
    AppendU32(index, 0);
    AppendU32(index, 0);
    AppendU32(index, uint32_t(sheet.RowCount()));
    AppendU32(index, uint32_t(sheet.defColWidthPosition));
    for (size_t b = 0; b < blocks; ++b)
      AppendU32(index, b < sheet.dbCellPositions.size() ? uint32_t(sheet.dbCellPositions[b]) : 0);
    return index;
  };
  sheet.indexPosition = Position();
  WriteRecord(kIndex, indexData());

  WriteRecord(kCalcMode, U16Data(1));
  WriteRecord(kCalcCount, U16Data(100));
  WriteRecord(kRefMode, U16Data(1));
  WriteRecord(kIteration, U16Data(0));
  std::vector<uint8_t> delta;
  AppendDouble(delta, 0.001);
  WriteRecord(kDelta, delta);
  WriteRecord(kSaveRecalc, U16Data(1));
  WriteRecord(kPrintHeaders, U16Data(0));
  WriteRecord(kPrintGridlines, U16Data(0));
  WriteRecord(kGridSet, U16Data(1));
  WriteRecord(kGuts, std::vector<uint8_t>(8, 0));
  WriteRecord(kDefaultRowHeight, std::vector<uint8_t>{1, 0, 0x2C, 0x01});
  WriteRecord(kWsBool, U16Data(0x04C1));
  WriteRecord(kHeader, nullptr, 0);
  WriteRecord(kFooter, nullptr, 0);
  WriteRecord(kHCenter, U16Data(0));
  WriteRecord(kVCenter, U16Data(0));
  const int32_t margins[4] = {marginLeft_, marginRight_, marginTop_, marginBottom_};
  const uint16_t marginIds[4] = {kLeftMargin, kRightMargin, kTopMargin, kBottomMargin};
  for (int i = 0; i < 4; ++i) {
    std::vector<uint8_t> inches;
    // Margins are kept in twips and stored in inches: 720 becomes 0.5.
    AppendDouble(inches, margins[i] / 1440.0);
    WriteRecord(marginIds[i], inches);
  }
  int32_t landscape = 0;
  // A negative result means that no known paper matches the page. Paper code and scale are then 0
  // and the flags below become 0x0006; otherwise the flags tell only portrait (0x0002) from
  // landscape (0).
  const int32_t paper = find_paper_size(pageWidth_, pageHeight_, &landscape);
  std::vector<uint8_t> setup;
  AppendU16(setup, paper >= 0 ? uint16_t(paper) : 0);
  AppendU16(setup, paper >= 0 ? 100 : 0);
  AppendU16(setup, 0);
  AppendU16(setup, 1);
  AppendU16(setup, 1);
  AppendU16(setup, paper >= 0 ? (landscape ? 0x0000 : 0x0002) : 0x0006);
  AppendU16(setup, 600);
  AppendU16(setup, 600);
  AppendDouble(setup, 0.0);
  AppendDouble(setup, 0.0);
  AppendU16(setup, 1);
  WriteRecord(kSetup, setup);
  // Taken right before the record, for the rewritten INDEX.
  sheet.defColWidthPosition = Position();
  WriteRecord(kDefColWidth, U16Data(8));

  // Neighbouring columns of equal width share one COLINFO record, so equal widths in columns 0 to
  // 2 give a single record for 0 to 2. A width of 0 writes nothing and leaves the column to the
  // default width.
  for (int c = 0; c < ExcelWorksheet::kColumns;) {
    const uint16_t width = TwipsToColumnUnits(sheet.ColumnWidth(c));
    int last = c;
    while (width != 0 && last + 1 < ExcelWorksheet::kColumns && TwipsToColumnUnits(sheet.ColumnWidth(last + 1)) == width)
      ++last;
    if (width != 0) {
      std::vector<uint8_t> info;
      for (uint16_t v : {uint16_t(c), uint16_t(last), width, uint16_t(15), uint16_t(0x0002), uint16_t(0)})
        AppendU16(info, v);
      WriteRecord(kColInfo, info);
    }
    c = last + 1;
  }

  WriteRows(sheet);
  WriteSheetDrawings(sheet);
  // Same length as the first version, so only its own bytes are replaced. This has to come after
  // WriteRows, which fills dbCellPositions, and the cursor must return to the end for the records
  // below.
  stream_->Seek(sheet.indexPosition, ole::CompoundStream::kFromStart);
  WriteRecord(kIndex, indexData());
  stream_->Seek(0, ole::CompoundStream::kFromEnd);

  const auto& merges = sheet.MergeRanges();
  // Each record carries its own count, so the list is divided here and not by WriteRecord: 2000
  // ranges give one record of 1026 and one of 974.
  for (size_t start = 0; start < merges.size(); start += kMergesPerRecord) {
    const size_t count = std::min(kMergesPerRecord, merges.size() - start);
    std::vector<uint8_t> data;
    AppendU16(data, uint16_t(count));
    for (size_t i = start; i < start + count; ++i)
      for (uint16_t v : {merges[i].firstRow, merges[i].lastRow, merges[i].firstColumn, merges[i].lastColumn})
        AppendU16(data, v);
    WriteRecord(kMergeCells, data);
  }

  std::vector<uint8_t> window;
  // Only the first sheet gets the extra 0x0600 bits, which make it the selected and displayed one.
  AppendU16(window, first ? 0x06B6 : 0x00B6);
  AppendU16(window, 0);
  AppendU16(window, 0);
  AppendU32(window, 64);
  // The fields above take 10 bytes; zeros fill the record to 18.
  window.resize(18, 0);
  WriteRecord(kWindow2, window);
  WriteRecord(kSelection, std::vector<uint8_t>{3, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0});
  WriteRecord(kEof, nullptr, 0);
}

// Writes each block as all its ROW records, then all its cells, then a DBCELL that tells how far
// back they lie. The positions are stored in the rows and the sheet as they go, since the DBCELL
// and the INDEX are computed from them.
void ExcelWriter::WriteRows(ExcelWorksheet& sheet) {
  sheet.dbCellPositions.clear();
  for (size_t blockStart = 0; blockStart < sheet.RowCount(); blockStart += kRowsPerBlock) {
    const size_t blockEnd = std::min(sheet.RowCount(), blockStart + kRowsPerBlock);
    for (size_t r = blockStart; r < blockEnd; ++r) {
      ExcelWorksheetRow& row = sheet.Row(r);
      row.rowRecordPosition = Position();
      std::vector<uint8_t> data;
      AppendU16(data, uint16_t(r));
      AppendU16(data, 0);
      AppendU16(data, uint16_t(row.cells.size()));
      // Limits the height to the range 0 to 8190 before it is narrowed to 16 bits.
      AppendU16(data, uint16_t(std::clamp(row.height, 0, 8190)));
      AppendU16(data, 0);
      AppendU16(data, 0);
      AppendU16(data, 0x0140);
      AppendU16(data, 0x000F);
      WriteRecord(0x0208, data);
    }
    for (size_t r = blockStart; r < blockEnd; ++r) {
      ExcelWorksheetRow& row = sheet.Row(r);
      // Set even when the row writes no cell; it then equals the start of the next row's cells,
      // and that row's offset comes out as 0.
      row.firstCellPosition = Position();
      for (size_t c = 0; c < row.cells.size(); ++c) {
        const ExcelWorksheetCell& cell = row.cells[c];
        std::vector<uint8_t> data;
        AppendU16(data, uint16_t(r));
        AppendU16(data, uint16_t(c));
        AppendU16(data, cell.xfIndex);
        // kNumber is a marker, not an index, so it is tested before the string indexes. A cell
        // with neither number nor string is written only if it has a format of its own; a plain
        // empty cell leaves no record.
        if (cell.stringIndex == ExcelWorksheetCell::kNumber) {
          AppendDouble(data, cell.number);
          WriteRecord(kNumber, data);
        } else if (cell.stringIndex >= 0) {
          AppendU32(data, uint32_t(cell.stringIndex));
          WriteRecord(kLabelSst, data);
        } else if (cell.xfIndex != 0) {
          WriteRecord(kBlank, data);
        }
      }
    }
    const int64_t dbCell = Position();
    sheet.dbCellPositions.push_back(dbCell);
    std::vector<uint8_t> data;
    // Distance back from the DBCELL to the block's first ROW record.
    AppendU32(data, uint32_t(dbCell - sheet.Row(blockStart).rowRecordPosition));
    for (size_t r = blockStart; r < blockEnd; ++r) {
      const ExcelWorksheetRow& row = sheet.Row(r);
      // The first offset counts from the end of the block's first ROW record (4 + 16 = 20 bytes),
      // later ones from the previous row's first cell. With three rows starting at 0, cells begin
      // at 60 and the first offset is 40; if row 0 holds two NUMBER records of 18 bytes, the
      // second is 36.
      const int64_t offset = r == blockStart ? row.firstCellPosition - (row.rowRecordPosition + 20)
                                             : row.firstCellPosition - sheet.Row(r - 1).firstCellPosition;
      AppendU16(data, uint16_t(offset & 0xFFFF));
    }
    WriteRecord(kDbCell, data);
  }
}

// Fields that were never set are left out. The author also serves as the last author (8), and the
// creation time as the time of the last save (13). Returns false when the stream cannot be created
// or written.
bool ExcelWriter::WriteSummaryInformation() {
  ole::PropertySetWriter summary(ole::kFmtidSummaryInformation);
  auto addIfSet = [&](uint32_t pid, const std::optional<std::u16string>& text) {
    if (text) summary.AddText(pid, *text);
  };
  addIfSet(2, title_);
  addIfSet(3, subject_);
  addIfSet(4, author_);
  addIfSet(5, keywords_);
  addIfSet(8, author_);
  addIfSet(18, appName_);
  summary.AddFileTime(12, creationTime_);
  summary.AddFileTime(13, creationTime_);
  summary.AddInt32(19, 0);
  ole::CompoundStream* stream = file_.CreateStream(ole::kSummaryInformationName);
  std::vector<uint8_t> bytes = summary.Serialize();
  return stream != nullptr && stream->Write(bytes.data(), bytes.size());
}
