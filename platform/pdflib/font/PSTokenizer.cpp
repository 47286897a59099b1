#include "PSTokenizer.h"

#include <charconv>

namespace {

// Longest string or name the tokenizer keeps; the rest is skipped. CMap strings are short.
constexpr size_t kMaxTokenBytes = 4096;

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0'; }
bool IsDelimiter(char c) {
  return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' ||
         c == '/' || c == '%';
}
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void PSTokenizer::SkipSpaceAndComments() {
  while (pos_ < data_.size()) {
    char c = data_[pos_];
    if (IsWhite(c)) {
      ++pos_;
    } else if (c == '%') {
      while (pos_ < data_.size() && data_[pos_] != '\n' && data_[pos_] != '\r') ++pos_;
    } else {
      break;
    }
  }
}

void PSTokenizer::ReadLiteralString(PSToken& t) {
  t.kind = PSToken::Kind::kString;
  int depth = 1;
  ++pos_;
  while (pos_ < data_.size()) {
    char c = data_[pos_++];
    if (c == '\\' && pos_ < data_.size()) {
      char e = data_[pos_++];
      switch (e) {
        case 'n': c = '\n'; break;
        case 'r': c = '\r'; break;
        case 't': c = '\t'; break;
        case 'b': c = '\b'; break;
        case 'f': c = '\f'; break;
        default:
          if (e >= '0' && e <= '7') {
            int v = e - '0';
            for (int i = 0; i < 2 && pos_ < data_.size() && data_[pos_] >= '0' && data_[pos_] <= '7'; ++i)
              v = v * 8 + (data_[pos_++] - '0');
            c = char(v);
          } else if (e == '\n' || e == '\r') {
            continue;
          } else {
            c = e;
          }
      }
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (--depth == 0) return;
    }
    if (t.text.size() < kMaxTokenBytes) t.text.push_back(c);
  }
}

void PSTokenizer::ReadHexString(PSToken& t) {
  t.kind = PSToken::Kind::kString;
  ++pos_;
  int high = -1;
  while (pos_ < data_.size()) {
    char c = data_[pos_++];
    if (c == '>') break;
    int d = HexDigit(c);
    if (d < 0) continue;
    if (high < 0) {
      high = d;
    } else {
      if (t.text.size() < kMaxTokenBytes) t.text.push_back(char(high * 16 + d));
      high = -1;
    }
  }
  // An odd last digit stands for its high nibble.
  if (high >= 0 && t.text.size() < kMaxTokenBytes) t.text.push_back(char(high * 16));
}

void PSTokenizer::ReadRegular(PSToken& t) {
  size_t start = pos_;
  while (pos_ < data_.size() && !IsWhite(data_[pos_]) && !IsDelimiter(data_[pos_])) ++pos_;
  if (pos_ == start) {  // a lone delimiter such as ')' or '}'
    ++pos_;
    t.kind = PSToken::Kind::kKeyword;
    t.text = std::string(data_.substr(start, 1));
    return;
  }
  std::string_view word = data_.substr(start, std::min(pos_ - start, kMaxTokenBytes));
  const char* first = word.data();
  const char* last = word.data() + word.size();
  if (*first == '+') ++first;
  long long whole = 0;
  auto [intEnd, intErr] = std::from_chars(first, last, whole);
  if (intErr == std::errc() && intEnd == last) {
    t.kind = PSToken::Kind::kNumber;
    t.integer = true;
    t.number = double(whole);
    return;
  }
  double real = 0;
  auto [realEnd, realErr] = std::from_chars(first, last, real, std::chars_format::fixed);
  if (realErr == std::errc() && realEnd == last) {
    t.kind = PSToken::Kind::kNumber;
    t.number = real;
    return;
  }
  t.kind = PSToken::Kind::kKeyword;
  t.text = std::string(word);
}

PSToken PSTokenizer::Next() {
  PSToken t;
  SkipSpaceAndComments();
  if (pos_ >= data_.size()) return t;
  char c = data_[pos_];
  switch (c) {
    case '(':
      ReadLiteralString(t);
      break;
    case '<':
      if (pos_ + 1 < data_.size() && data_[pos_ + 1] == '<') {
        pos_ += 2;
        t.kind = PSToken::Kind::kDictOpen;
      } else {
        ReadHexString(t);
      }
      break;
    case '>':
      pos_ += (pos_ + 1 < data_.size() && data_[pos_ + 1] == '>') ? 2 : 1;
      t.kind = PSToken::Kind::kDictClose;
      break;
    case '[':
      ++pos_;
      t.kind = PSToken::Kind::kArrayOpen;
      break;
    case ']':
      ++pos_;
      t.kind = PSToken::Kind::kArrayClose;
      break;
    case '/': {
      ++pos_;
      size_t start = pos_;
      while (pos_ < data_.size() && !IsWhite(data_[pos_]) && !IsDelimiter(data_[pos_])) ++pos_;
      t.kind = PSToken::Kind::kName;
      t.text = std::string(data_.substr(start, std::min(pos_ - start, kMaxTokenBytes)));
      break;
    }
    default:
      ReadRegular(t);
  }
  return t;
}
