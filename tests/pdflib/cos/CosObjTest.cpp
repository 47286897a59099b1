#include "CosObj.h"
#include "PDDoc.h"
#include "cos/internal/CosInternal.h"

#include "../support/LayerFixtures.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace layer;

namespace {

// A page whose /Probe dictionary holds one object of every kind.
std::string WriteProbe(fixtures::TempFolder& dir, const std::string& extraStream = {}) {
  const std::string path = dir / "probe.pdf";
  PageSpec page;
  page.content = "q Q";
  page.edit = [&](QPDF& q, QPDFObjectHandle& p) {
    QPDFObjectHandle probe = QPDFObjectHandle::parse(
        "<< /Int 42 /Big 99999999999 /Real -2.5 /Huge 1000000000.0 /Bool true /Name /Hello#20World /Str (a\\)b\\000c)"
        " /Arr [1 (two) /three] /Dict << /K /V >> >>");
    probe.replaceKey("/Ind", q.makeIndirectObject(QPDFObjectHandle::newInteger(7)));
    QPDFObjectHandle stream = QPDFObjectHandle::newStream(&q, "stream bytes");
    stream.getDict().replaceKey("/Matrix", QPDFObjectHandle::parse("[1 0 0 1 5 6]"));
    probe.replaceKey("/Stm", stream);
    if (!extraStream.empty()) {
      QPDFObjectHandle deflated = QPDFObjectHandle::newStream(&q);
      deflated.replaceStreamData(extraStream, QPDFObjectHandle::parse("/FlateDecode"), QPDFObjectHandle::newNull());
      probe.replaceKey("/Deflated", deflated);
      QPDFObjectHandle jpeg = QPDFObjectHandle::newStream(&q);
      jpeg.replaceStreamData("\xff\xd8 not really", QPDFObjectHandle::parse("/DCTDecode"), QPDFObjectHandle::newNull());
      probe.replaceKey("/Jpeg", jpeg);
    }
    p.replaceKey("/Probe", probe);
  };
  WritePages(path, {page});
  return path;
}

CosObj Probe(PDDoc doc) {
  PDPage page = PDDocAcquirePage(doc, 0);
  CosObj probe = CosDictGetKeyString(PDPageGetCosObj(page), "Probe");
  PDPageRelease(page);
  return probe;
}


std::string ReadAll(ASStm stm) {
  std::string all;
  char block[7];  // small blocks: a short one means the end
  size_t n;
  while ((n = ASStmRead(block, 1, sizeof block, stm)) > 0) all.append(block, n);
  ASStmClose(stm);
  return all;
}

}  // namespace

TEST(CosObj, TypesAndTypeCheckedValues) {
  fixtures::TempFolder dir;
  DocHolder doc(OpenDoc(WriteProbe(dir)));
  const CosObj probe = Probe(doc.get());
  auto key = [&](const char* k) { return CosDictGetKeyString(probe, k); };

  struct TypeCase {
    const char* key;
    CosType type;
  } types[] = {{"Int", CosInteger}, {"Real", CosFixed},  {"Bool", CosBoolean}, {"Name", CosName},
               {"Str", CosString},  {"Arr", CosArray},   {"Dict", CosDict},    {"Stm", CosStream},
               {"Ind", CosInteger}, {"Absent", CosNull}};
  for (const TypeCase& c : types) EXPECT_EQ(CosObjGetType(key(c.key)), c.type) << c.key;

  EXPECT_EQ(CosIntegerValue(key("Int")), 42);
  EXPECT_EQ(CosIntegerValue(key("Big")), INT32_MAX);  // saturated
  EXPECT_EQ(CosIntegerValue(key("Ind")), 7);          // the reference is followed
  EXPECT_TRUE(CosObjIsIndirect(key("Ind")));
  EXPECT_GT(CosObjGetID(key("Ind")), 0);
  EXPECT_FALSE(CosObjIsIndirect(key("Int")));
  EXPECT_EQ(CosObjGetID(key("Int")), 0);
  EXPECT_EQ(CosFixedValue(key("Real")), -0x28000);
  EXPECT_EQ(CosFixedValue(key("Int")), Int16ToFixed(42));  // integers read as reals
  EXPECT_EQ(CosFixedValue(key("Huge")), fixedPositiveInfinity);
  EXPECT_TRUE(CosNumberIsWithinASFixedRange(key("Real")));
  EXPECT_FALSE(CosNumberIsWithinASFixedRange(key("Huge")));
  EXPECT_FALSE(CosNumberIsWithinASFixedRange(key("Name")));
  EXPECT_TRUE(CosBooleanValue(key("Bool")));
  EXPECT_STREQ(ASAtomGetString(CosNameValue(key("Name"))), "Hello World");
  EXPECT_EQ(CosStringValue(key("Str")), std::string("a)b\0c", 5));
  char buffer[3];
  size_t length = 0;
  CosStringValueSafe(key("Str"), buffer, sizeof buffer, &length);
  EXPECT_EQ(length, 5u);
  EXPECT_EQ(std::string(buffer, 3), "a)b");

  // A wrong type raises the layer's error: callers tell "not a number" from 0.
  struct WrongCase {
    const char* key;
    std::function<void(CosObj)> read;
  } wrong[] = {{"Real", [](CosObj o) { CosIntegerValue(o); }},  {"Name", [](CosObj o) { CosFixedValue(o); }},
               {"Absent", [](CosObj o) { CosFloatValue(o); }}, {"Int", [](CosObj o) { CosBooleanValue(o); }},
               {"Str", [](CosObj o) { CosNameValue(o); }},     {"Name", [](CosObj o) { CosStringValue(o); }},
               {"Int", [](CosObj o) { CosArrayLength(o); }},   {"Arr", [](CosObj o) { CosDictGetKeyString(o, "K"); }},
               {"Dict", [](CosObj o) { CosStreamDict(o); }}};
  for (const WrongCase& c : wrong) EXPECT_EQ(PDFLTry([&] { c.read(key(c.key)); }), kCosErrBadType) << c.key;
}

TEST(CosObj, ContainersStreamsAndEnumeration) {
  fixtures::TempFolder dir;
  const std::string text(100000, 'x');
  DocHolder doc(OpenDoc(WriteProbe(dir, Deflate(text))));
  const CosObj probe = Probe(doc.get());

  const CosObj arr = CosDictGetKeyString(probe, "Arr");
  EXPECT_EQ(CosArrayLength(arr), 3);
  EXPECT_EQ(CosStringValue(CosArrayGet(arr, 1)), "two");
  EXPECT_EQ(CosObjGetType(CosArrayGet(arr, 3)), CosNull);
  EXPECT_EQ(CosObjGetType(CosArrayGet(arr, -1)), CosNull);

  // A stream's entries are read through its dictionary.
  const CosObj stm = CosDictGetKeyString(probe, "Stm");
  EXPECT_EQ(CosArrayLength(CosDictGetKeyString(stm, "Matrix")), 6);
  EXPECT_EQ(CosArrayLength(CosDictGet(CosStreamDict(stm), ASAtomFromString("Matrix"))), 6);
  EXPECT_EQ(CosStreamLength(stm), 12);
  EXPECT_EQ(ReadAll(CosStreamOpenStm(stm, cosOpenFiltered)), "stream bytes");

  const CosObj deflated = CosDictGetKeyString(probe, "Deflated");
  EXPECT_LT(CosStreamLength(deflated), 1000);
  EXPECT_EQ(ReadAll(CosStreamOpenStm(deflated, cosOpenFiltered)), text);
  EXPECT_EQ(ReadAll(CosStreamOpenStm(deflated, cosOpenRaw)).size(), static_cast<size_t>(CosStreamLength(deflated)));
  // Image filters are decoded elsewhere.
  EXPECT_EQ(PDFLTry([&] { CosStreamOpenStm(CosDictGetKeyString(probe, "Jpeg"), cosOpenFiltered); }), kPDErrUnsupported);

  struct Seen {
    std::vector<std::string> keys;
    int stopAfter;
  } seen{{}, 3};
  auto collect = [](CosObj key, CosObj, void* data) {
    auto* s = static_cast<Seen*>(data);
    s->keys.push_back(ASAtomGetString(CosNameValue(key)));
    return static_cast<int>(s->keys.size()) < s->stopAfter;
  };
  EXPECT_FALSE(CosObjEnum(probe, collect, &seen));
  EXPECT_EQ(seen.keys.size(), 3u);
  seen = {{}, 100};
  EXPECT_TRUE(CosObjEnum(probe, collect, &seen));
  EXPECT_EQ(seen.keys.size(), 13u);
  int elements = 0;
  EXPECT_TRUE(CosObjEnum(arr, [](CosObj key, CosObj, void* n) { return ++*static_cast<int*>(n), CosObjGetType(key) == CosNull; }, &elements));
  EXPECT_EQ(elements, 3);

  EXPECT_TRUE(CosObjEqual(CosDictGetKeyString(probe, "Ind"), CosDictGetKeyString(probe, "Ind")));
  EXPECT_FALSE(CosObjEqual(CosDictGetKeyString(probe, "Ind"), CosDictGetKeyString(probe, "Int")));
  EXPECT_EQ(CosObjGetType(CosDictGetKeyString(CosDocGetRoot(PDDocGetCosDoc(doc.get())), "Type")), CosName);
}

TEST(CosObj, DecodedDataBeyondTheLimitIsRefused) {
  // A few kilobytes that inflate past the limit: refused, not allocated.
  fixtures::TempFolder dir;
  DocHolder doc(OpenDoc(WriteProbe(dir, Deflate(std::string(1 << 20, '\0')))));
  const CosObj deflated = CosDictGetKeyString(Probe(doc.get()), "Deflated");
  SetMaxStreamBytesForTest(1 << 16);
  EXPECT_EQ(PDFLTry([&] { CosStreamOpenStm(deflated, cosOpenFiltered); }), kASErrLimit);
  SetMaxStreamBytesForTest(0);
  EXPECT_EQ(ReadAll(CosStreamOpenStm(deflated, cosOpenFiltered)).size(), size_t{1} << 20);
}
