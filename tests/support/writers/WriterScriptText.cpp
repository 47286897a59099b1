#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "WriterScript.h"
#include "WriterScriptFields.h"
#include "WriterScriptSignatures.h"
#include "WriterScriptStrings.h"

namespace writer_script {
namespace {

// ---- values ----

int64_t ParseInteger(std::string_view word, int64_t low, int64_t high) {
  bool negative = !word.empty() && word[0] == '-';
  std::string_view digits = negative ? word.substr(1) : word;
  int base = 10;
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    base = 16;
    digits.remove_prefix(2);
  }
  uint64_t magnitude = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || magnitude > (1ull << 40))
    throw WriterScriptError("not a number: " + std::string(word));
  int64_t value = negative ? -int64_t(magnitude) : int64_t(magnitude);
  if (value < low || value > high) throw WriterScriptError("number out of range: " + std::string(word));
  return value;
}

// Hexadecimal above 0x7FFFFFFF wraps as the 32-bit pattern it spells (0xFFFFFFFF is -1).
int32_t ParseInt32(std::string_view word) { return int32_t(uint32_t(ParseInteger(word, INT32_MIN, UINT32_MAX))); }

bool ParseBool(std::string_view word) {
  if (word == "1" || word == "true") return true;
  if (word == "0" || word == "false") return false;
  throw WriterScriptError("not a boolean: " + std::string(word));
}

std::vector<uint8_t> ParseHexBytes(std::string_view digits) {
  if (digits.size() % 2 != 0) throw WriterScriptError("odd number of hexadecimal digits");
  std::vector<uint8_t> bytes(digits.size() / 2);
  for (size_t i = 0; i < bytes.size(); ++i) {
    unsigned value = 0;
    auto [end, error] = std::from_chars(digits.data() + 2 * i, digits.data() + 2 * i + 2, value, 16);
    if (error != std::errc() || end != digits.data() + 2 * i + 2) throw WriterScriptError("bad hexadecimal bytes");
    bytes[i] = uint8_t(value);
  }
  return bytes;
}

std::string HexBytes(const uint8_t* bytes, size_t count) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(count * 2);
  for (size_t i = 0; i < count; ++i) {
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 15];
  }
  return out;
}

std::vector<uint8_t> ReadPicture(std::string_view word, const std::string& baseDir) {
  if (word.substr(0, 4) == "hex:") return ParseHexBytes(word.substr(4));
  if (word.substr(0, 5) == "file:") {
    std::string path(word.substr(5));
    if (!path.empty() && path[0] != '/' && !baseDir.empty()) path = baseDir + "/" + path;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw WriterScriptError("cannot read picture file " + path);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  throw WriterScriptError("a picture is hex:<digits>, file:<path> or -: " + std::string(word));
}

// ---- record fields ----

bool IsColourField(std::string_view name) {
  return name.find("olor") != std::string_view::npos || name == "shading";
}

std::string FieldText(std::string_view name, int32_t value) {
  if (IsColourField(name) && value >= 0) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%06X", unsigned(value));
    return buffer;
  }
  return std::to_string(value);
}
std::string FieldText(std::string_view, uint8_t value) { return std::to_string(value); }
std::string FieldText(std::string_view, const char (&face)[128]) { return QuoteBytes({face, strnlen(face, 128)}); }
std::string FieldText(std::string_view, const uint8_t (&panose)[10]) { return HexBytes(panose, 10); }
std::string FieldText(std::string_view, const MSWordFontSignature& s) {
  std::string out;
  const uint32_t words[6] = {s.unicodeRanges[0], s.unicodeRanges[1], s.unicodeRanges[2], s.unicodeRanges[3],
                             s.codePages[0], s.codePages[1]};
  for (uint32_t w : words) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%s0x%X", out.empty() ? "" : ",", w);
    out += buffer;
  }
  return out;
}

std::string_view Unquoted(std::string_view value) {
  if (value.size() < 2 || value.front() != '"' || value.back() != '"')
    throw WriterScriptError("expected a quoted string: " + std::string(value));
  return value.substr(1, value.size() - 2);
}

void SetField(int32_t& field, std::string_view value) { field = ParseInt32(value); }
void SetField(uint8_t& field, std::string_view value) { field = uint8_t(ParseInteger(value, 0, 255)); }
void SetField(char (&face)[128], std::string_view value) {
  std::string bytes = UnquoteBytes(Unquoted(value));
  if (bytes.size() > 128) throw WriterScriptError("face name longer than 128 bytes");
  std::memset(face, 0, 128);
  std::memcpy(face, bytes.data(), bytes.size());
}
void SetField(uint8_t (&panose)[10], std::string_view value) {
  std::vector<uint8_t> bytes = ParseHexBytes(value);
  if (bytes.size() != 10) throw WriterScriptError("panose takes 10 bytes");
  std::memcpy(panose, bytes.data(), 10);
}
void SetField(MSWordFontSignature& s, std::string_view value) {
  uint32_t* words[6] = {&s.unicodeRanges[0], &s.unicodeRanges[1], &s.unicodeRanges[2], &s.unicodeRanges[3],
                        &s.codePages[0], &s.codePages[1]};
  for (int i = 0; i < 6; ++i) {
    size_t comma = value.find(',');
    if ((comma == std::string_view::npos) != (i == 5)) throw WriterScriptError("signature takes 6 numbers");
    *words[i] = uint32_t(ParseInt32(value.substr(0, comma)));
    if (i < 5) value.remove_prefix(comma + 1);
  }
}

template <class Record>
std::string RecordText(const Record& record) {
  Record copy = record;
  Record defaults{};
  std::vector<std::string> current, initial;
  VisitFields(copy, [&](const char* name, auto& field) { current.push_back(name + ("=" + FieldText(name, field))); });
  VisitFields(defaults, [&](const char* name, auto& field) { initial.push_back(name + ("=" + FieldText(name, field))); });
  std::string out;
  for (size_t i = 0; i < current.size(); ++i)
    if (current[i] != initial[i]) out += (out.empty() ? "" : " ") + current[i];
  return out;
}

// ---- lexing ----

struct Token {
  enum Kind { Word, String, Record } kind;
  std::string_view text;  // a string keeps its quotes; a record is what stood inside the braces
};

class Lexer {
 public:
  explicit Lexer(std::string_view text) : text_(text) {}

  int Line() const { return line_; }
  bool AtEnd() const { return pos_ >= text_.size(); }

  // Skips blanks and comments; newlines only when asked (inside a record, between calls).
  void SkipBlanks(bool newlines) {
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      if (c == '#') {
        while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
      } else if (c == ' ' || c == '\t' || c == '\r') {
        ++pos_;
      } else if (c == '\n' && newlines) {
        ++line_;
        ++pos_;
      } else {
        return;
      }
    }
  }

  bool AtEndOfCall() {
    SkipBlanks(false);
    return AtEnd() || text_[pos_] == '\n';
  }

  Token Next() {
    SkipBlanks(false);
    if (AtEndOfCall()) throw WriterScriptError("missing argument");
    size_t start = pos_;
    if (text_[pos_] == '"') {
      SkipString();
      return {Token::String, text_.substr(start, pos_ - start)};
    }
    if (text_[pos_] == '{') {
      ++pos_;
      while (pos_ < text_.size() && text_[pos_] != '}') {
        if (text_[pos_] == '"')
          SkipString();
        else if (text_[pos_++] == '\n')
          ++line_;
      }
      if (AtEnd()) throw WriterScriptError("unclosed record");
      ++pos_;
      return {Token::Record, text_.substr(start + 1, pos_ - start - 2)};
    }
    while (pos_ < text_.size() && !std::strchr(" \t\r\n{}\"#", text_[pos_])) ++pos_;
    if (pos_ == start) throw WriterScriptError(std::string("unexpected '") + text_[pos_] + "'");
    return {Token::Word, text_.substr(start, pos_ - start)};
  }

 private:
  void SkipString() {
    ++pos_;
    while (pos_ < text_.size() && text_[pos_] != '"') {
      if (text_[pos_] == '\n') throw WriterScriptError("unclosed string");
      pos_ += text_[pos_] == '\\' ? 2 : 1;
    }
    if (AtEnd()) throw WriterScriptError("unclosed string");
    ++pos_;
  }

  std::string_view text_;
  size_t pos_ = 0;
  int line_ = 1;
};

// Splits a record's inside into key=value items; values may be quoted.
std::vector<std::pair<std::string_view, std::string_view>> RecordItems(std::string_view body) {
  std::vector<std::pair<std::string_view, std::string_view>> items;
  size_t i = 0;
  while (true) {
    while (i < body.size() && std::strchr(" \t\r\n", body[i])) ++i;
    if (i >= body.size()) return items;
    size_t equals = body.find('=', i);
    if (equals == std::string_view::npos) throw WriterScriptError("record item without '='");
    std::string_view key = body.substr(i, equals - i);
    size_t start = equals + 1, end = start;
    if (end < body.size() && body[end] == '"') {
      for (++end; end < body.size() && body[end] != '"'; end += body[end] == '\\' ? 2 : 1) {}
      if (end >= body.size()) throw WriterScriptError("unclosed string in record");
      ++end;
    } else {
      while (end < body.size() && !std::strchr(" \t\r\n", body[end])) ++end;
    }
    items.emplace_back(key, body.substr(start, end - start));
    i = end;
  }
}

template <class Record>
bool SetRecordField(Record& record, std::string_view key, std::string_view value) {
  bool found = false;
  VisitFields(record, [&](const char* name, auto& field) {
    if (!found && key == name) {
      SetField(field, value);
      found = true;
    }
  });
  return found;
}

// Reads a record token into the call; '-' stands for a null record.
template <class Record>
void ReadRecord(const Token& token, Record& record, WriterCall& call, const std::string& baseDir) {
  if (token.kind == Token::Word && token.text == "-") {
    call.nullRecord = true;
    return;
  }
  if (token.kind != Token::Record) throw WriterScriptError("expected a record in braces");
  bool dataSizeGiven = false;
  for (auto [key, value] : RecordItems(token.text)) {
    if constexpr (std::is_same_v<Record, MSWordCharFormat>) {
      if (key == "link") {
        call.charFormatLink = value == "-" ? std::nullopt : std::optional(UnquoteBytes(Unquoted(value)));
        continue;
      }
    }
    if constexpr (std::is_same_v<Record, MSWordImage>) {
      if (key == "data") {
        call.imageData = ReadPicture(value, baseDir);
        continue;
      }
      dataSizeGiven = dataSizeGiven || key == "dataSize";
    }
    if (!SetRecordField(record, key, value)) throw WriterScriptError("unknown field " + std::string(key));
  }
  if constexpr (std::is_same_v<Record, MSWordImage>) {
    if (!dataSizeGiven) record.dataSize = int32_t(call.imageData.size());
  }
}

void ReadArgument(Arg kind, Lexer& lexer, WriterCall& call, const std::string& baseDir) {
  Token token = lexer.Next();
  const bool null = token.kind == Token::Word && token.text == "-";
  auto word = [&] {
    if (token.kind != Token::Word) throw WriterScriptError("expected a number or word");
    return token.text;
  };
  switch (kind) {
    case Arg::Int: call.numbers.push_back(ParseInt32(word())); break;
    case Arg::Bool: call.numbers.push_back(ParseBool(word())); break;
    case Arg::Text:
      if (!null) call.text = UnquoteText(Unquoted(token.text));
      break;
    case Arg::Link:
      if (!null) call.link = UnquoteBytes(Unquoted(token.text));
      break;
    case Arg::Picture:
      if (!null) call.picture = ReadPicture(word(), baseDir);
      break;
    case Arg::PictureSize:
      call.numbers.push_back(word() == "*" ? int32_t(call.picture ? call.picture->size() : 0) : ParseInt32(word()));
      break;
    case Arg::CharFormat: ReadRecord(token, call.charFormat, call, baseDir); break;
    case Arg::ParaFormat: ReadRecord(token, call.paraFormat, call, baseDir); break;
    case Arg::TextBox: ReadRecord(token, call.textBox, call, baseDir); break;
    case Arg::Image: ReadRecord(token, call.image, call, baseDir); break;
    case Arg::Cell: ReadRecord(token, call.cell, call, baseDir); break;
  }
}

WriterCall ReadCall(Lexer& lexer, const std::string& baseDir) {
  Token name = lexer.Next();
  const Signature* signature = name.kind == Token::Word ? SignatureNamed(name.text) : nullptr;
  if (signature == nullptr) throw WriterScriptError("unknown operation " + std::string(name.text));
  WriterCall call;
  call.op = signature->op;
  for (Arg kind : signature->args) ReadArgument(kind, lexer, call, baseDir);
  if (!lexer.AtEndOfCall()) throw WriterScriptError("too many arguments");
  return call;
}

// ---- formatting ----

template <class Record>
std::string RecordArgument(const WriterCall& call, const Record& record) {
  if (call.nullRecord) return "-";
  std::string out = RecordText(record);
  auto add = [&](const std::string& item) { out += (out.empty() ? "" : " ") + item; };
  if constexpr (std::is_same_v<Record, MSWordCharFormat>) {
    if (call.charFormatLink) add("link=" + QuoteBytes(*call.charFormatLink));
  }
  if constexpr (std::is_same_v<Record, MSWordImage>) {
    if (!call.imageData.empty()) add("data=hex:" + HexBytes(call.imageData.data(), call.imageData.size()));
  }
  return "{" + out + "}";
}

std::string ImageArgument(const WriterCall& call) {
  MSWordImage image = call.image;
  if (image.dataSize == int32_t(call.imageData.size())) image.dataSize = 0;  // implied by the data
  return RecordArgument(call, image);
}

}  // namespace
}  // namespace writer_script

using namespace writer_script;

WriterScript ParseWriterScript(std::string_view text, const std::string& baseDir) {
  WriterScript script;
  Lexer lexer(text);
  try {
    while (true) {
      lexer.SkipBlanks(true);
      if (lexer.AtEnd()) return script;
      script.push_back(ReadCall(lexer, baseDir));
    }
  } catch (const WriterScriptError& error) {
    throw WriterScriptError("line " + std::to_string(lexer.Line()) + ": " + error.what());
  }
}

std::string FormatWriterCall(const WriterCall& call) {
  const Signature& signature = SignatureOf(call.op);
  std::string out = signature.name;
  size_t number = 0;
  for (Arg kind : signature.args) {
    out += ' ';
    switch (kind) {
      case Arg::Int:
      case Arg::Bool: out += std::to_string(call.numbers.at(number++)); break;
      case Arg::Text: out += call.text ? QuoteText(*call.text) : "-"; break;
      case Arg::Link: out += call.link ? QuoteBytes(*call.link) : "-"; break;
      case Arg::Picture: out += call.picture ? "hex:" + HexBytes(call.picture->data(), call.picture->size()) : "-"; break;
      case Arg::PictureSize: {
        int32_t size = call.numbers.at(number++);
        out += call.picture && size == int32_t(call.picture->size()) ? "*" : std::to_string(size);
        break;
      }
      case Arg::CharFormat: out += RecordArgument(call, call.charFormat); break;
      case Arg::ParaFormat: out += RecordArgument(call, call.paraFormat); break;
      case Arg::TextBox: out += RecordArgument(call, call.textBox); break;
      case Arg::Image: out += ImageArgument(call); break;
      case Arg::Cell: out += RecordArgument(call, call.cell); break;
    }
  }
  return out;
}

std::string FormatWriterScript(const WriterScript& script) {
  std::string out;
  for (const WriterCall& call : script) out += FormatWriterCall(call) + "\n";
  return out;
}
