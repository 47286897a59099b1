// Writing the collected shapes and pictures as OfficeArt records.
#include "CompoundStream.h"
#include "LittleEndian.h"
#include "OfficeArtRecords.h"
#include "OfficeDrawing.h"
#include "OfficeDrawingProperties.h"

using namespace officeart;

namespace {

constexpr int32_t kGroupShapeId = 1024;
constexpr int32_t kBackgroundShapeId = 1025;
constexpr uint32_t kShapesPerCluster = 1024;

void WriteTable(OfficeDrawingMemFile& out, uint16_t type, const OfficeArtPropertyTable& table) {
  BeginRecord(out, 3, table.Count(), type,
              uint32_t(table.Entries().size() + table.Complex().size()));
  out.Write(table.Entries().data(), table.Entries().size());
  out.Write(table.Complex().data(), table.Complex().size());
}

struct DrawingStart {
  int64_t drawing;  // the drawing's container
  int64_t tree;     // its shape tree's container
};

// A drawing (id 1) of shapes + 1 shapes whose shape tree starts with the group shape.
DrawingStart BeginDrawing(OfficeDrawingMemFile& out, uint32_t shapes, int32_t lastShapeId) {
  DrawingStart start;
  start.drawing = BeginRecord(out, kContainerVersion, 0, kDgContainer);
  BeginRecord(out, 0, 1, kDg, 8);
  WriteU32(out, shapes + 1);
  WriteU32(out, uint32_t(lastShapeId));
  start.tree = BeginRecord(out, kContainerVersion, 0, kSpgrContainer);
  BeginRecord(out, kContainerVersion, 0, kSpContainer, 40);
  BeginRecord(out, 1, 0, kSpgr, 16);
  for (int i = 0; i < 4; ++i) WriteU32(out, 0);
  BeginRecord(out, 2, 0, kSp, 8);
  WriteU32(out, kGroupShapeId);
  WriteU32(out, OfficeDrawingShape::kGroup | OfficeDrawingShape::kPatriarch);
  return start;
}

OfficeDrawingShape BackgroundShape() {
  OfficeDrawingShape shape;
  shape.shapeType = OfficeDrawingShape::kRectangle;
  shape.spid = kBackgroundShapeId;
  shape.flags = OfficeDrawingShape::kHaveSpt | OfficeDrawingShape::kBackground;
  shape.primary.Add(kFillBooleans, false, false, kNotFilled);
  shape.primary.Add(kLineWidth, false, false, 0);
  shape.primary.Add(kLineBooleans, false, false, kNotStroked);
  shape.primary.Add(kBWMode, false, false, 9);
  shape.primary.Add(kShapeBooleans, false, false, 0x00010001);
  return shape;
}

void WriteBlipRecord(OfficeDrawingMemFile& out, const BlipStoreEntry& entry) {
  BeginRecord(out, 0, entry.BlipInstance(), uint16_t(kBlipFirst + entry.btWin32),
              uint32_t(entry.bytes.size() + 17));
  out.Write(entry.rgbUid, 16);
  WriteU8(out, 0xFF);
  out.Write(entry.bytes.data(), entry.bytes.size());
}

bool AppendToStream(ole::CompoundStream& stream, OfficeDrawingMemFile& bytes) {
  if (bytes.Failed()) return false;
  size_t size = bytes.Size();
  std::unique_ptr<uint8_t[]> all = bytes.Detach();
  return all != nullptr && stream.Write(all.get(), size);
}

}  // namespace

void OfficeDrawing::WriteShape(OfficeDrawingMemFile& out, const OfficeDrawingShape& shape,
                               bool excel) {
  int64_t container = BeginRecord(out, kContainerVersion, 0, kSpContainer);
  bool anchored = shape.clientAnchorLength > 0;
  int32_t flags = (shape.flags & ~OfficeDrawingShape::kHaveAnchor) |
                  (anchored ? OfficeDrawingShape::kHaveAnchor : 0);
  BeginRecord(out, 2, shape.shapeType, kSp, 8);
  WriteU32(out, uint32_t(shape.spid));
  WriteU32(out, uint32_t(flags));
  WriteTable(out, kOPT, shape.primary);
  if (!shape.tertiary.Empty()) WriteTable(out, kTertiaryOPT, shape.tertiary);
  if (anchored) {
    BeginRecord(out, 0, 0, kClientAnchor, uint32_t(shape.clientAnchorLength));
    out.Write(shape.clientAnchor, size_t(shape.clientAnchorLength));
  }
  if (excel && shape.clientData == -1) {
    BeginRecord(out, 0, 0, kClientData, 0);
  } else {
    BeginRecord(out, 0, 0, kClientData, 4);
    WriteU32(out, uint32_t(shape.clientData));
  }
  if (shape.clientTextbox != 0) {
    BeginRecord(out, 0, 0, kClientTextbox, excel ? 0 : 4);
    if (!excel) WriteU32(out, uint32_t(shape.clientTextbox));
  }
  EndRecord(out, container);
}

void OfficeDrawing::WriteDgg(OfficeDrawingMemFile& out) {
  uint32_t n = 0;
  for (const auto& shape : shapes_)
    if (shape) ++n;
  uint32_t spidMax = 1;
  while (spidMax < n + 2048) spidMax <<= 1;
  std::vector<uint32_t> clusters;
  for (uint32_t remaining = n + 2; remaining > 0;) {
    uint32_t taken = std::min(remaining, kShapesPerCluster);
    clusters.push_back(taken);
    remaining -= taken;
  }
  BeginRecord(out, 0, 0, kDgg, uint32_t(16 + 8 * clusters.size()));
  WriteU32(out, spidMax + 2);
  WriteU32(out, (n + 1025) / 1024 + 1);
  WriteU32(out, n + 1);
  WriteU32(out, 1);
  for (uint32_t taken : clusters) {
    WriteU32(out, 1);
    WriteU32(out, taken);
  }
}

bool OfficeDrawing::WriteBlips(ole::CompoundStream& stream) {
  for (BlipStoreEntry& entry : blips_) {
    if (entry.tag == BlipStoreEntry::kWrittenTag) continue;
    OfficeDrawingMemFile record;
    WriteBlipRecord(record, entry);
    if (stream.Seek(0, ole::CompoundStream::kFromEnd) < 0) return false;
    uint32_t offset = uint32_t(stream.Size());
    if (!AppendToStream(stream, record)) return false;
    entry.foDelay = offset;
    entry.size += 25;
    entry.tag = BlipStoreEntry::kWrittenTag;
    std::vector<uint8_t>().swap(entry.bytes);
  }
  return true;
}

bool OfficeDrawing::WriteWordDrawings(ole::CompoundStream& stream) {
  OfficeDrawingMemFile out;
  int64_t group = BeginRecord(out, kContainerVersion, 0, kDggContainer);
  WriteDgg(out);
  if (!blips_.empty()) {
    BeginRecord(out, kContainerVersion, uint16_t(blips_.size()), kBStoreContainer,
                uint32_t(44 * blips_.size()));
    for (const BlipStoreEntry& entry : blips_) {
      uint8_t body[BlipStoreEntry::kSize];
      entry.WriteTo(body);
      BeginRecord(out, 2, entry.btWin32, kFBSE, BlipStoreEntry::kSize);
      out.Write(body, sizeof body);
    }
  }
  BeginRecord(out, 0, 4, kSplitMenuColors, 16);
  for (uint32_t colour : {0x0000FFFFu, 0x00FF0000u, 0x00808080u, 0x100000F7u}) WriteU32(out, colour);
  EndRecord(out, group);

  WriteU8(out, 0);  // the drawing of the main document
  uint32_t shapes = 0;
  for (const auto& shape : shapes_)
    if (shape) ++shapes;
  DrawingStart start = BeginDrawing(out, shapes, lastShapeId_);
  for (auto& shape : shapes_) {
    if (shape) WriteShape(out, *shape, false);
    shape.reset();
  }
  shapes_.clear();
  EndRecord(out, start.tree);
  WriteShape(out, BackgroundShape(), false);
  EndRecord(out, start.drawing);
  return AppendToStream(stream, out);
}

void OfficeDrawing::WriteDrawingGroup(OfficeDrawingMemFile& out) {
  int64_t group = BeginRecord(out, kContainerVersion, 0, kDggContainer);
  WriteDgg(out);
  if (!blips_.empty()) {
    int64_t store = BeginRecord(out, kContainerVersion, uint16_t(blips_.size()), kBStoreContainer);
    for (const BlipStoreEntry& entry : blips_) {
      BlipStoreEntry inStore = entry;
      inStore.bytes.clear();
      inStore.size = uint32_t(entry.bytes.size() + 25);
      inStore.tag = BlipStoreEntry::kWrittenTag;
      inStore.foDelay = 0;
      uint8_t body[BlipStoreEntry::kSize];
      inStore.WriteTo(body);
      int64_t fbse = BeginRecord(out, 2, entry.btWin32, kFBSE);
      out.Write(body, sizeof body);
      WriteBlipRecord(out, entry);
      EndRecord(out, fbse);
    }
    EndRecord(out, store);
  }
  BeginRecord(out, 3, 3, kOPT, 18);
  OfficeArtPropertyTable defaults;
  defaults.Add(kTextBooleans, false, false, 0x00080008);
  defaults.Add(kFillColor, false, false, 0x08000041);
  defaults.Add(kLineColor, false, false, 0x08000040);
  out.Write(defaults.Entries().data(), defaults.Entries().size());
  BeginRecord(out, 0, 4, kSplitMenuColors, 16);
  for (uint32_t colour : {0x0800000Du, 0x0800000Cu, 0x08000017u, 0x100000F7u}) WriteU32(out, colour);
  EndRecord(out, group);
}

void OfficeDrawing::WriteSheetDrawing(OfficeDrawingMemFile& out, SheetShape* shapes, int count) {
  if (shapes == nullptr || count <= 0) return;
  uint32_t listed = 0;
  for (int i = 0; i < count; ++i)
    if (FindShape(shapes[i].spid) < shapes_.size()) ++listed;
  DrawingStart start = BeginDrawing(out, listed, lastShapeId_);
  for (int i = 0; i < count; ++i) {
    const size_t found = FindShape(shapes[i].spid);
    if (found == shapes_.size()) continue;
    shapes[i].offset = out.Tell();
    WriteShape(out, *shapes_[found], true);
    shapes_[found].reset();
  }
  EndRecord(out, start.tree);
  EndRecord(out, start.drawing);
}
