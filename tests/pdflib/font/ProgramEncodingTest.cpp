#include "ProgramEncoding.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Encodings.h"
#include "../OracleRun.h"

namespace {

const std::string kType1 = "/usr/share/fonts/type1/urw-base35/";

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Read(const std::string& bytes, GlyphNameArray* names) {
  return ReadProgramEncoding(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), names);
}

// Codes where the program's encoding and a standard one differ.
int Differences(const GlyphNameArray& names, PDEncoding encoding) {
  const char* const* expected = EncodingGlyphNames(encoding);
  int n = 0;
  for (int code = 0; code < 256; ++code)
    if (names[code] != (expected[code] ? expected[code] : "")) ++n;
  return n;
}

TEST(ProgramEncoding, Type1Programs) {
  GlyphNameArray names;
  ASSERT_TRUE(Read(ReadAll(kType1 + "NimbusRoman-Regular.t1"), &names));
  EXPECT_EQ(Differences(names, PDEncoding::kStandard), 0);
  ASSERT_TRUE(Read(ReadAll(kType1 + "D050000L.t1"), &names));
  EXPECT_EQ(Differences(names, PDEncoding::kZapfDingbats), 0);
  ASSERT_TRUE(Read(ReadAll(kType1 + "StandardSymbolsPS.t1"), &names));
  EXPECT_EQ(names[0x80], "apple");  // the clone's one extra code
  EXPECT_EQ(Differences(names, PDEncoding::kSymbol), 1);
}

TEST(ProgramEncoding, BareCffProgram) {
  std::string path = testing::TempDir() + "/program.cff";
  auto out = RunOracle("extract_cff.py", fixtures::Quote("/usr/share/fonts/opentype/urw-base35/NimbusSans-Bold.otf") +
                                             " " + fixtures::Quote(path));
  ASSERT_EQ(out.size(), 1u);
  GlyphNameArray names;
  ASSERT_TRUE(Read(ReadAll(path), &names));
  EXPECT_EQ(Differences(names, PDEncoding::kStandard), 0);
  std::filesystem::remove(path);
}

TEST(ProgramEncoding, DamagedOrForeignBytes) {
  GlyphNameArray names;
  std::string t1 = ReadAll(kType1 + "NimbusRoman-Regular.t1");
  for (const std::string& bytes : {std::string(), std::string("garbage"), t1.substr(0, 100),
                                   ReadAll("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")})
    EXPECT_FALSE(Read(bytes, &names)) << bytes.size();
}

}  // namespace
