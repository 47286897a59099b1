// The records the drawing layer writes for Word and for Excel, read back record by record.
#include <gtest/gtest.h>

#include "CompoundStream.h"
#include "DrawingTestUtil.h"
#include "OfficeArtRecords.h"

using officearttest::ParseRecords;
using officearttest::Record;

namespace {

const uint8_t kFakePng[] = {0x89, 'P', 'N', 'G', 1, 2, 3, 4, 5};

void AddPath(OfficeDrawing& d, const uint8_t* clientAnchor = nullptr, int anchorLength = 0) {
  d.BeginPath();
  d.MoveTo(0, 0);
  d.LineTo(100, 100);
  FSPA anchor;
  ASSERT_TRUE(d.PaintPath(&anchor, false, 0, false, nullptr, clientAnchor, anchorLength));
}

void AddPicture(OfficeDrawing& d) {
  MSWordImage image;
  image.right = image.bottom = 100;
  image.format = kPicturePng;
  image.data = kFakePng;
  image.dataSize = sizeof kFakePng;
  FSPA anchor;
  ASSERT_TRUE(d.AddPicture(&anchor, image, nullptr, nullptr, 0));
}

// The drawing group and the drawing, as WriteWordDrawings writes them.
struct WordDrawings {
  std::vector<Record> records;
  const Record* group = nullptr;
  const Record* drawing = nullptr;
};

WordDrawings ReadWordDrawings(OfficeDrawing& d) {
  ole::CompoundStream table(u"1Table");
  table.Write("xyz", 3);  // the drawings go where the stream stands
  EXPECT_TRUE(d.WriteWordDrawings(table));
  const std::vector<uint8_t>& b = table.Bytes();
  WordDrawings w;
  std::string error;
  // The group container, one byte 0, then the drawing container.
  size_t afterGroup = 3 + 8 + ole::GetU32(&b.at(7));
  EXPECT_TRUE(ParseRecords(b, 3, afterGroup, &w.records, &error)) << error;
  EXPECT_EQ(b.at(afterGroup), 0);
  EXPECT_TRUE(ParseRecords(b, afterGroup + 1, b.size(), &w.records, &error)) << error;
  EXPECT_EQ(w.records.size(), 2u);
  if (w.records.size() == 2) {
    w.group = &w.records[0];
    w.drawing = &w.records[1];
  }
  return w;
}

std::vector<uint32_t> DggValues(const Record& group) {
  const Record* dgg = group.Find(officeart::kDgg);
  std::vector<uint32_t> v;
  for (size_t i = 0; i < dgg->data.size(); i += 4) v.push_back(dgg->U32(i));
  return v;
}

}  // namespace

TEST(OfficeDrawingOutput, AnEmptyDrawingStillHasItsGroupAndBackground) {
  OfficeDrawing d;
  WordDrawings w = ReadWordDrawings(d);
  ASSERT_NE(w.group, nullptr);
  EXPECT_EQ(w.group->type, officeart::kDggContainer);
  // spidMax, cidcl, cspSaved, cdgSaved, then one cluster {drawing 1, 2 ids}.
  EXPECT_EQ(DggValues(*w.group), (std::vector<uint32_t>{2050, 2, 1, 1, 1, 2}));
  EXPECT_EQ(w.group->Find(officeart::kBStoreContainer), nullptr);
  EXPECT_EQ(w.group->Find(officeart::kSplitMenuColors)->instance, 4);
  const Record& dg = *w.drawing->Find(officeart::kDg);
  EXPECT_EQ(dg.instance, 1);
  EXPECT_EQ(dg.U32(0), 1u);
  EXPECT_EQ(dg.U32(4), 1025u);
  const Record* tree = w.drawing->Find(officeart::kSpgrContainer);
  ASSERT_EQ(tree->children.size(), 1u);  // only the group shape
  const Record& background = w.drawing->children.back();
  EXPECT_EQ(background.type, officeart::kSpContainer);
  const Record* sp = background.Find(officeart::kSp);
  EXPECT_EQ(sp->instance, 1);
  EXPECT_EQ(sp->U32(0), 1025u);
  EXPECT_EQ(sp->U32(4), 0x0C00u);
}

TEST(OfficeDrawingOutput, ShapesAndPicturesOfAWordDocument) {
  OfficeDrawing d;
  uint8_t clientAnchor[4] = {0, 0, 0, 0};
  AddPath(d, clientAnchor, 4);
  AddPicture(d);
  AddPicture(d);
  MSWordTextBox box;
  FSPA anchor;
  ASSERT_TRUE(d.AddTextBox(&anchor, &box, false, 0, nullptr, 0, 1 << 16));

  ole::CompoundStream main(u"WordDocument");
  main.Write(std::string(1000, 'x').data(), 1000);
  main.Seek(10, ole::CompoundStream::kFromStart);  // BLIPs go to the end, wherever it stands
  ASSERT_TRUE(d.WriteBlips(main));
  EXPECT_EQ(d.Blips()[0].foDelay, 1000u);
  EXPECT_EQ(d.Blips()[1].foDelay, 1000u + 25 + sizeof kFakePng);
  EXPECT_EQ(main.Size(), 1000u + 2 * (25 + sizeof kFakePng));
  std::vector<Record> blips;
  std::string error;
  ASSERT_TRUE(ParseRecords(main.Bytes(), 1000, main.Size(), &blips, &error)) << error;
  ASSERT_EQ(blips.size(), 2u);
  EXPECT_EQ(blips[0].type, officeart::kBlipFirst + 6);
  EXPECT_EQ(blips[0].instance, 0x6E0);
  EXPECT_EQ(blips[0].data[16], 0xFF);
  EXPECT_TRUE(std::equal(kFakePng, kFakePng + sizeof kFakePng, blips[0].data.begin() + 17));
  EXPECT_TRUE(d.WriteBlips(main));  // written pictures are not written again
  EXPECT_EQ(main.Size(), 1000u + 2 * (25 + sizeof kFakePng));

  WordDrawings w = ReadWordDrawings(d);
  ASSERT_NE(w.group, nullptr);
  EXPECT_EQ(DggValues(*w.group), (std::vector<uint32_t>{4098, 2, 5, 1, 1, 6}));
  const Record* store = w.group->Find(officeart::kBStoreContainer);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->instance, 2);
  ASSERT_EQ(store->children.size(), 2u);
  const Record& fbse = store->children[1];
  EXPECT_EQ(fbse.version, 2);
  EXPECT_EQ(fbse.instance, 6);
  EXPECT_EQ(fbse.U32(20), sizeof kFakePng + 25);  // size of the whole BLIP record
  EXPECT_EQ(fbse.data[18], 0xFF);                 // tag: written
  EXPECT_EQ(fbse.U32(28), 1000u + 25 + sizeof kFakePng);  // foDelay

  const Record* tree = w.drawing->Find(officeart::kSpgrContainer);
  ASSERT_EQ(tree->children.size(), 5u);
  EXPECT_EQ(w.drawing->Find(officeart::kDg)->U32(0), 5u);
  EXPECT_EQ(w.drawing->Find(officeart::kDg)->U32(4), 1029u);
  // The path has its client anchor; the pictures have none and say so in their flags.
  const Record& path = tree->children[1];
  EXPECT_NE(path.Find(officeart::kClientAnchor), nullptr);
  EXPECT_EQ(path.Find(officeart::kSp)->U32(4), 0x0A00u);
  const Record& picture = tree->children[2];
  EXPECT_EQ(picture.Find(officeart::kClientAnchor), nullptr);
  EXPECT_EQ(picture.Find(officeart::kSp)->U32(4), 0x0800u);
  EXPECT_EQ(picture.Find(officeart::kTertiaryOPT)->instance, 2);
  EXPECT_EQ(picture.Find(officeart::kClientData)->U32(0), 1u);
  const Record& textBox = tree->children[4];
  EXPECT_EQ(textBox.Find(officeart::kSp)->instance, 202);
  EXPECT_EQ(textBox.Find(officeart::kClientTextbox)->U32(0), 1u << 16);
  EXPECT_TRUE(d.Shapes().empty());  // written shapes are freed
}

// The same writer object serves document after document; nothing of one reaches the next.
TEST(OfficeDrawingOutput, ResetStartsANewDrawing) {
  OfficeDrawing d;
  AddPicture(d);
  AddPath(d);
  d.BeginPath();
  d.MoveTo(0, 0);
  for (int i = 1; i < 10000; ++i) d.LineTo(i, i % 2);
  FSPA anchor;
  d.PaintPath(&anchor, false, 0, false, nullptr, nullptr, 0);
  ASSERT_FALSE(d.IsComplete());
  d.Reset();
  EXPECT_TRUE(d.IsComplete());
  EXPECT_TRUE(d.Blips().empty());
  EXPECT_TRUE(d.Shapes().empty());
  AddPath(d);
  EXPECT_EQ(d.Shapes()[0]->spid, OfficeDrawing::kFirstShapeId);
  EXPECT_EQ(d.Shapes()[0]->primary.Find(0x01CB, -1), -1);  // default line width again
}

TEST(OfficeDrawingOutput, ExcelDrawingGroupAndSheetDrawing) {
  OfficeDrawing d;
  AddPicture(d);
  AddPath(d);
  AddPath(d);
  uint8_t excelAnchor[18] = {2};
  d.SetShapeClientData(1027, excelAnchor, sizeof excelAnchor);

  OfficeDrawingMemFile groupFile;
  d.WriteDrawingGroup(groupFile);
  size_t size = groupFile.Size();
  std::unique_ptr<uint8_t[]> raw = groupFile.Detach();
  std::vector<uint8_t> bytes(raw.get(), raw.get() + size);
  std::vector<Record> records;
  std::string error;
  ASSERT_TRUE(ParseRecords(bytes, 0, bytes.size(), &records, &error)) << error;
  ASSERT_EQ(records.size(), 1u);
  const Record* store = records[0].Find(officeart::kBStoreContainer);
  ASSERT_NE(store, nullptr);
  const Record& fbse = store->children.at(0);
  EXPECT_EQ(fbse.data.size(), 36 + 25 + sizeof kFakePng);  // the BLIP inside the entry
  EXPECT_EQ(fbse.U32(20), sizeof kFakePng + 25);
  EXPECT_EQ(fbse.U32(28), 0u);
  EXPECT_EQ(records[0].Find(officeart::kOPT)->instance, 3);

  OfficeDrawingMemFile sheet;
  sheet.Write("ab", 2);
  OfficeDrawing::SheetShape wanted[2] = {{1028, 0}, {1027, 0}};
  d.WriteSheetDrawing(sheet, wanted, 2);
  size = sheet.Size();
  raw = sheet.Detach();
  bytes.assign(raw.get(), raw.get() + size);
  records.clear();
  ASSERT_TRUE(ParseRecords(bytes, 2, bytes.size(), &records, &error)) << error;
  EXPECT_EQ(records[0].Find(officeart::kDg)->U32(0), 3u);
  for (const auto& w : wanted) {
    EXPECT_EQ(ole::GetU16(&bytes[w.offset + 2]), officeart::kSpContainer) << w.spid;
    EXPECT_EQ(ole::GetU32(&bytes[w.offset + 16]), uint32_t(w.spid));  // the Sp record inside
  }
  const Record* tree = records[0].Find(officeart::kSpgrContainer);
  ASSERT_EQ(tree->children.size(), 3u);
  // The shape given an Excel anchor: its anchor, an empty client-data record.
  const Record& anchored = tree->children[2];
  EXPECT_EQ(anchored.Find(officeart::kClientAnchor)->data.size(), sizeof excelAnchor);
  EXPECT_EQ(anchored.Find(officeart::kClientData)->length, 0u);
  ASSERT_EQ(d.Shapes().size(), 3u);
  EXPECT_NE(d.Shapes()[0], nullptr);  // the picture was not listed and stays
  EXPECT_EQ(d.Shapes()[1], nullptr);
}
