#pragma once
// Fixture fonts of the font tests (made by tests/data/pdfmodel/fonts/make_fixtures.py).
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline std::string FontFixturePath(const std::string& name) {
  return std::string(VOZIVO_TEST_DATA) + "/pdfmodel/fonts/" + name;
}

inline std::vector<uint8_t> ReadFontFixture(const std::string& name) {
  std::ifstream in(FontFixturePath(name), std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}
