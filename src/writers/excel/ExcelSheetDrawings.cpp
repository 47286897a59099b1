// The drawing objects of a sheet: each shape's OfficeArt bytes in an MSODRAWING record with the
// OBJ record that makes it a sheet object, text boxes with their TXO text and runs.
#include <algorithm>
#include <unordered_map>

#include "CompoundStream.h"
#include "ExcelWriter.h"
#include "LittleEndian.h"

using ole::AppendU16;
using ole::AppendU32;
using ole::AppendU8;

namespace {

// Writes a sheet's drawing objects in two passes. The first gives each shape its cell anchor and
// has drawing_ write all the shapes into one memory block, noting where each begins. The second
// cuts the block at those offsets and follows each piece with its OBJ record, so the pieces in
// sequence make up one continuous drawing. Text boxes with text then go on to WriteTextBoxObject.
constexpr uint16_t kContinue = 0x003C, kObj = 0x005D, kMsoDrawing = 0x00EC, kTxo = 0x01B6;

}  // namespace

void ExcelWriter::WriteSheetDrawings(ExcelWorksheet& sheet) {
  auto& objects = sheet.DrawingObjects();
  if (stream_ == nullptr || objects.empty()) return;
  std::vector<OfficeDrawing::SheetShape> listed;
  // Worked out once here, so that the anchors do not each add up all the row heights again.
  const std::vector<int64_t> rowTops = RowTops(sheet);
  for (const ExcelOfficeDrawingObject& object : objects) {
    std::optional<ExcelCellAnchor> anchor =
        ComputeAnchor(sheet, object.left, object.top, object.right, object.bottom, &rowTops);
    // An object that starts or ends below the last possible row has no anchor and is left out.
    if (!anchor) continue;
    uint8_t bytes[ExcelCellAnchor::kSize];
    anchor->WriteTo(bytes);
    drawing_.SetShapeClientData(object.shapeId, bytes, ExcelCellAnchor::kSize);
    listed.push_back({object.shapeId, -1});
  }
  if (listed.empty()) return;
  OfficeDrawingMemFile out;
  drawing_.WriteSheetDrawing(out, listed.data(), int(listed.size()));
  // Shapes whose offset is still negative have no bytes in the block and get no records.
  listed.erase(std::remove_if(listed.begin(), listed.end(), [](const auto& s) { return s.offset < 0; }), listed.end());
  const size_t size = out.Size();
  std::unique_ptr<uint8_t[]> bytes = out.Detach();
  if (!bytes || listed.empty()) return;
  std::unordered_map<int32_t, size_t> position;
  for (size_t i = 0; i < listed.size(); ++i) position.emplace(listed[i].spid, i);
  for (const ExcelOfficeDrawingObject& object : objects) {
    auto found = position.find(object.shapeId);
    if (found == position.end()) continue;
    auto it = listed.begin() + std::ptrdiff_t(found->second);
    // The first piece starts at 0 and so also carries the bytes that precede its shape. With
    // offsets 80 and 200 in a block of 300 the pieces are 0 to 200 and 200 to 300.
    const size_t begin = it == listed.begin() ? 0 : size_t(it->offset);
    const size_t end = it + 1 == listed.end() ? size : size_t((it + 1)->offset);
    if (end < begin || end > size) continue;
    const uint8_t* b = bytes.get() + begin;
    const size_t n = end - begin;
    const uint16_t objectId = uint16_t(object.shapeId & 0xFFFF);
    auto obj = [&](uint16_t type, bool picture) {
      std::vector<uint8_t> data;
      // The second value is the length of what follows it: three 16-bit values and 12 zero bytes
      // make 18, or 0x12.
      for (uint16_t v : {uint16_t(0x15), uint16_t(0x12), type, objectId, uint16_t(0x0011)}) AppendU16(data, v);
      data.resize(data.size() + 12, 0);
      if (picture) {
        // Two entries, each made of a type, a length of 2 and one 16-bit value.
        for (uint16_t v : {7, 2, 0xFFFF, 8, 2, 0}) AppendU16(data, v);
      }
      AppendU32(data, 0);
      WriteRecord(kObj, data);
    };
    if (object.kind == ExcelOfficeDrawingObject::kShape) {
      WriteRecord(kMsoDrawing, b, n);
      obj(30, false);
    } else if (object.kind == ExcelOfficeDrawingObject::kPicture) {
      WriteRecord(kMsoDrawing, b, n);
      obj(8, true);
    } else if (object.kind == ExcelOfficeDrawingObject::kTextBox && object.textBox) {
      const ExcelWorksheetRichTextString* text = object.textBox->text.get();
      std::vector<uint8_t> runs;
      if (text != nullptr) {
        const auto& units = text->Units();
        // One 8-byte entry per change of font, then a closing one at the text's length. Ten
        // characters with a change at 4 give entries at 0, 4 and 10.
        for (size_t i = 0; i < units.size(); ++i)
          if (i == 0 || units[i].font != units[i - 1].font) {
            AppendU16(runs, uint16_t(i));
            AppendU16(runs, units[i].font);
            AppendU32(runs, 0);
          }
        if (!units.empty()) {
          AppendU16(runs, uint16_t(units.size()));
          AppendU16(runs, 0);
          AppendU32(runs, 0);
        }
      }
      // Fewer than 16 bytes means no run and closing entry, so the box is written whole, without a
      // text record.
      if (text == nullptr || text->Empty() || runs.size() < 16 || n < 8) {
        WriteRecord(kMsoDrawing, b, n);
        obj(6, false);
        continue;
      }
      // The shape's last 8 bytes go into a drawing record of their own after the OBJ record,
      // directly before the text.
      WriteRecord(kMsoDrawing, b, n - 8);
      obj(6, false);
      WriteRecord(kMsoDrawing, b + n - 8, 8);
      WriteTextBoxObject(*object.textBox, runs);
    }
  }
}

// The TXO record holds only the lengths, the text in characters and the runs in bytes; the
// contents follow in CONTINUE records, text first. The box must have text.
void ExcelWriter::WriteTextBoxObject(const ExcelWorksheetTextBox& box, const std::vector<uint8_t>& runs) {
  const auto& units = box.text->Units();
  bool wide = false;
  // One character above 0xFF makes the whole text two bytes per character.
  for (const auto& u : units) wide = wide || u.ch > 0xFF;
  std::vector<uint8_t> txo;
  AppendU16(txo, 0x0212);
  AppendU16(txo, 0);
  txo.resize(txo.size() + 6, 0);
  AppendU16(txo, uint16_t(units.size()));
  AppendU16(txo, uint16_t(runs.size()));
  AppendU32(txo, 0);
  WriteRecord(kTxo, txo);
  // With its leading width byte a record holds at most 8224 bytes: 8223 narrow characters, or 4111
  // wide ones.
  const size_t perRecord = wide ? 8222 / 2 : 8223;
  for (size_t i = 0; i < units.size(); i += perRecord) {
    std::vector<uint8_t> piece;
    // Each piece repeats the width byte, as every CONTINUE record of a text starts with one.
    AppendU8(piece, wide ? 1 : 0);
    for (size_t k = i; k < std::min(units.size(), i + perRecord); ++k) {
      AppendU8(piece, uint8_t(units[k].ch));
      if (wide) AppendU8(piece, uint8_t(units[k].ch >> 8));
    }
    WriteRecord(kContinue, piece);
  }
  WriteRecord(kContinue, runs);
}
