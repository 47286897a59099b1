#pragma once
// Tokens of the PostScript subset that CMap files are written in: numbers, names, strings (literal
// and hexadecimal), brackets and keywords. Damaged input never stops the tokenizer; bad bytes come
// out as keyword tokens the parser ignores.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct PSToken {
  enum class Kind { kEnd, kNumber, kName, kString, kKeyword, kArrayOpen, kArrayClose, kDictOpen, kDictClose };
  Kind kind = Kind::kEnd;
  std::string text;       // name without '/', string bytes (hexadecimal decoded), keyword
  double number = 0;
  bool integer = false;
};

class PSTokenizer {
 public:
  explicit PSTokenizer(std::string_view data) : data_(data) {}
  // The next token; kind kEnd at the end of the data.
  PSToken Next();

 private:
  void SkipSpaceAndComments();
  void ReadLiteralString(PSToken& t);
  void ReadHexString(PSToken& t);
  void ReadRegular(PSToken& t);

  std::string_view data_;
  size_t pos_ = 0;
};
