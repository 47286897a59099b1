#include "CMap.h"

#include <gtest/gtest.h>

#include "ASError.h"
#include "PredefinedCMaps.h"

namespace {

const char* const kShiftJisLike = R"(
/CIDInit /ProcSet findresource begin 12 dict begin begincmap
/CMapName /Test-H def
4 begincodespacerange
  <00> <80> <8140> <9FFC> <A0> <DF> <E040> <FCFC>
endcodespacerange
2 begincidrange
<0000> <00FF> 100
<20> <7E> 1
endcidrange
1 begincidchar
<0010> 5
endcidchar
1 beginnotdefrange
<8140> <81FF> 3
endnotdefrange
endcmap CMapName currentdict /CMap defineresource pop end end
)";

struct Split {
  uint32_t code;
  int bytes;
  bool inCodespace;
};

std::vector<Split> SplitAll(const CMap& map, const std::string& bytes) {
  std::vector<Split> out;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.data());
  size_t n = bytes.size();
  while (n > 0) {
    CMap::SplitCode s = map.NextCode(p, n);
    out.push_back({s.code, s.bytes, s.inCodespace});
    p += s.bytes;
    n -= s.bytes;
  }
  return out;
}

TEST(CMap, SplitsCodesByCodespace) {
  CMapPtr map = CMap::Parse(kShiftJisLike);
  EXPECT_EQ(map->Name(), "Test-H");
  struct Case {
    std::string bytes;
    std::vector<Split> codes;
  } cases[] = {
      {"\x41\x81\x40\xA5\xE0\x40", {{0x41, 1, true}, {0x8140, 2, true}, {0xA5, 1, true}, {0xE040, 2, true}}},
      // Second byte outside every range: the length of the range the first byte starts.
      {"\x81\x20\x41", {{0x8120, 2, false}, {0x41, 1, true}}},
      // A first byte no range starts: the shortest range's length.
      {"\xFF\x41", {{0xFF, 1, false}, {0x41, 1, true}}},
      // A code cut off at the end of the string.
      {"\x41\x81", {{0x41, 1, true}, {0x81, 1, false}}},
  };
  for (const Case& c : cases) {
    std::vector<Split> got = SplitAll(*map, c.bytes);
    ASSERT_EQ(got.size(), c.codes.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].code, c.codes[i].code);
      EXPECT_EQ(got[i].bytes, c.codes[i].bytes);
      EXPECT_EQ(got[i].inCodespace, c.codes[i].inCodespace);
    }
  }
}

TEST(CMap, LaterDefinitionsWinAndNotdefFillsTheRest) {
  CMapPtr map = CMap::Parse(kShiftJisLike);
  EXPECT_EQ(map->LookupCID(0x0F, 2), 115u);
  EXPECT_EQ(map->LookupCID(0x10, 2), 5u);    // cidchar after the range
  EXPECT_EQ(map->LookupCID(0x11, 2), 117u);
  EXPECT_EQ(map->LookupCID(0x41, 1), 34u);   // one-byte codes are a map of their own
  EXPECT_EQ(map->LookupCID(0x41, 2), 165u);
  EXPECT_EQ(map->LookupCID(0x8150, 2), 3u);  // one CID for the whole notdef range
  EXPECT_EQ(map->LookupCID(0x9000, 2), 0u);
  EXPECT_FALSE(map->IsVertical());
}

TEST(CMap, UseCMapTakesTheParentFirst) {
  CMapResolver resolver = [](std::string_view name) -> CMapPtr {
    if (name != "Parent-H") return nullptr;
    return CMap::Parse("1 begincodespacerange <0000> <FFFF> endcodespacerange "
                       "1 begincidrange <0000> <0FFF> 0 endcidrange");
  };
  CMapPtr map = CMap::Parse("/Parent-H usecmap /WMode 1 def 1 begincidchar <0005> 999 endcidchar", resolver);
  EXPECT_TRUE(map->IsVertical());
  EXPECT_EQ(map->LookupCID(0x0004, 2), 4u);
  EXPECT_EQ(map->LookupCID(0x0005, 2), 999u);
  EXPECT_EQ(map->LookupCID(0x0006, 2), 6u);
  EXPECT_EQ(SplitAll(*map, std::string("\x00\x05", 2)).size(), 1u);
}

TEST(CMap, UseCMapLoopsEnd) {
  CMapResolver resolver;
  int calls = 0;
  resolver = [&](std::string_view) {
    ++calls;
    return CMap::Parse("/Self usecmap 1 begincidchar <01> 1 endcidchar", resolver);
  };
  CMapPtr map = CMap::Parse("/Self usecmap", resolver);
  EXPECT_EQ(map->LookupCID(1, 1), 1u);
  EXPECT_LE(calls, 10);
}

TEST(CMap, DamagedTextRaisesOrSkipsEntries) {
  for (const char* text : {"", "hello world", "<<>> [ ] )))", "begincidrange <00 endcidrange"}) {
    ASErrorCode err = PDFLTry([&] { CMap::Parse(text); });
    EXPECT_NE(err, kASErrNone) << text;
  }
  // Bad entries inside a block are skipped; the good ones around them stay.
  CMapPtr map = CMap::Parse("3 begincidrange <00> <10> 7 <0000> <0010> <00> x <0020> <0030> 50 endcidrange");
  EXPECT_EQ(map->LookupCID(0x05, 1), 12u);
  EXPECT_EQ(map->LookupCID(0x25, 2), 55u);
}

TEST(CMap, IdentityMaps) {
  CMapPtr h = FindPredefinedCMap("Identity-H");
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(h->IsIdentity());
  EXPECT_FALSE(h->IsVertical());
  EXPECT_EQ(h->LookupCID(0x1234, 2), 0x1234u);
  EXPECT_TRUE(FindPredefinedCMap("Identity-V")->IsVertical());
  std::vector<Split> odd = SplitAll(*h, std::string("\x12\x34\x56", 3));
  ASSERT_EQ(odd.size(), 2u);
  EXPECT_FALSE(odd[1].inCodespace);
}

TEST(CMap, PredefinedFromPopplerData) {
  CMapPtr v = FindPredefinedCMap("90ms-RKSJ-V");
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(v->IsVertical());
  // From the horizontal CMap it uses: 'A' and the ideographic space; and its own vertical form.
  EXPECT_EQ(v->LookupCID(0x41, 1), 264u);
  EXPECT_EQ(v->LookupCID(0x8140, 2), 633u);
  EXPECT_EQ(v->LookupCID(0x8141, 2), 7887u);
  EXPECT_EQ(FindPredefinedCMap("90ms-RKSJ-V"), v);  // kept once loaded
  for (const char* bad : {"NoSuchCMap", "../../etc/passwd", "Adobe-Japan1/../90ms-RKSJ-H", ""})
    EXPECT_EQ(FindPredefinedCMap(bad), nullptr) << bad;
}

TEST(CMap, CollectionToUnicode) {
  auto japan = FindCollectionToUnicode("Adobe-Japan1");
  ASSERT_NE(japan, nullptr);
  EXPECT_EQ(japan->Lookup(264), u"A");
  EXPECT_EQ(japan->Lookup(1), u"\u00A0");  // poppler-data's choice for the proportional space
  EXPECT_EQ(japan->Lookup(0), u"");
  EXPECT_EQ(japan->Lookup(10000000), u"");
  EXPECT_EQ(FindCollectionToUnicode("Adobe-Identity"), nullptr);
  EXPECT_EQ(FindCollectionToUnicode("../Adobe-Japan1"), nullptr);
}

}  // namespace
