#include "internal/ContentLexer.h"

#include "cos/internal/StreamFilters.h"

#include <qpdf/Buffer.hh>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDFTokenizer.hh>

#include <charconv>
#include <cmath>

const Operand* Operand::Find(std::string_view key) const {
  if (kind != OperandKind::Dict) return nullptr;
  for (size_t i = 0; i + 1 < items.size(); i += 2)
    if (items[i].text == key) return &items[i + 1];
  return nullptr;
}

namespace {

double ParseNumber(const std::string& text, bool* ok) {
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+') ++first;
  double value = 0;
  auto [end, ec] = std::from_chars(first, last, value);
  *ok = ec == std::errc() && end == last && std::isfinite(value);
  if (ec == std::errc::result_out_of_range) {
    // Absurd magnitudes saturate rather than vanish.
    *ok = true;
    value = (text.find('-') != std::string::npos) ? -1e30 : 1e30;
  }
  return value;
}

}  // namespace

struct ContentLexer::Impl {
  Buffer buffer;
  std::shared_ptr<InputSource> input;
  QPDFTokenizer tokenizer;
  WarningProc warn;
  std::vector<Operand> operands;
  std::vector<Operand> frames;  // open arrays and dictionaries, innermost last
  Operand inlineDict;
  std::string inlineData;
  std::string opName;
  std::string_view data;
  int64_t index = 0;
  int64_t opStart = -1;
  int skipDepth = 0;  // inside an array or dictionary nested beyond the limit
  bool done = false;

  Impl(std::string_view bytes, WarningProc w)
      : buffer(reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data())), bytes.size()),
        input(std::make_shared<BufferInputSource>("content stream", &buffer)),
        warn(std::move(w)),
        data(bytes) {
    tokenizer.allowEOF();
  }

  void Warn(const std::string& text) {
    if (warn) warn(text);
  }

  // Where a finished value goes: the innermost open array or dictionary, else the operand stack.
  void Push(Operand value) {
    if (!frames.empty()) {
      if (frames.back().items.size() < kMaxArrayItems) frames.back().items.push_back(std::move(value));
      return;
    }
    if (operands.size() >= kMaxOperands) {
      operands.erase(operands.begin());
      if (operands.size() + 1 == kMaxOperands) Warn("too many operands; the oldest are dropped");
    }
    operands.push_back(std::move(value));
  }

  void Open(OperandKind kind) {
    if (skipDepth > 0 || static_cast<int>(frames.size()) >= kMaxNesting) {
      ++skipDepth;
      return;
    }
    Operand frame;
    frame.kind = kind;
    frames.push_back(std::move(frame));
  }

  void Close(OperandKind kind) {
    if (skipDepth > 0) {
      if (--skipDepth == 0) Push(Operand{OperandKind::Bad});
      return;
    }
    if (frames.empty() || frames.back().kind != kind) {
      Warn("unbalanced array or dictionary");
      return;
    }
    Operand done = std::move(frames.back());
    frames.pop_back();
    if (done.kind == OperandKind::Dict && done.items.size() % 2 != 0) done.items.pop_back();
    Push(std::move(done));
  }

  // A value token; false for an operator.
  bool Value(const QPDFTokenizer::Token& t) {
    using T = QPDFTokenizer::token_type_e;
    switch (t.getType()) {
      case T::tt_integer:
      case T::tt_real: {
        if (skipDepth > 0) return true;
        Operand v{OperandKind::Number};
        bool ok = false;
        v.number = ParseNumber(t.getValue(), &ok);
        v.integer = t.getType() == T::tt_integer;
        if (!ok) v = Operand{OperandKind::Bad};
        Push(std::move(v));
        return true;
      }
      case T::tt_name:
      case T::tt_string: {
        if (skipDepth > 0) return true;
        Operand v{t.getType() == T::tt_name ? OperandKind::Name : OperandKind::String};
        const std::string& value = t.getValue();
        v.text = (v.kind == OperandKind::Name && !value.empty() && value[0] == '/') ? value.substr(1) : value;
        Push(std::move(v));
        return true;
      }
      case T::tt_bool: {
        if (skipDepth > 0) return true;
        Operand v{OperandKind::Bool};
        v.boolean = t.getValue() == "true";
        Push(std::move(v));
        return true;
      }
      case T::tt_null:
        if (skipDepth == 0) Push(Operand{OperandKind::Null});
        return true;
      case T::tt_array_open: Open(OperandKind::Array); return true;
      case T::tt_array_close: Close(OperandKind::Array); return true;
      case T::tt_dict_open: Open(OperandKind::Dict); return true;
      case T::tt_dict_close: Close(OperandKind::Dict); return true;
      case T::tt_word: return false;
      default:
        if (!HexStringAgain()) Warn("damaged content: a token that is not PDF is skipped");
        return true;
    }
  }

  // A hexadecimal string with a character that is no digit, read as other readers read it: up to its
  // ">", each stray character a digit 0 (the tokenizer gives up at the first of them).
  bool HexStringAgain() {
    const int64_t start = input->getLastOffset();
    if (start < 0 || static_cast<size_t>(start) + 1 >= data.size() || data[start] != '<' || data[start + 1] == '<')
      return false;
    Operand v{OperandKind::String};
    bool stray = false;
    const size_t end = start + 1 + HexToBytes(data.substr(start + 1), true, SIZE_MAX, &v.text, &stray);
    input->seek(static_cast<qpdf_offset_t>(std::min(end + 1, data.size())), SEEK_SET);
    Warn("damaged content: a string with characters that are no hexadecimal digits");
    if (skipDepth == 0) Push(std::move(v));
    return true;
  }

  // An operator inside an open array or dictionary: the damage ends them. Inside one array of its own
  // (the text of a TJ, say), the operator is the damage, as other readers take it: it is skipped and
  // the array goes on.
  bool DropOpenFrames() {
    if (frames.empty() && skipDepth == 0) return false;
    if (frames.size() == 1 && skipDepth == 0 && frames.back().kind == OperandKind::Array) {
      Warn("damaged content: an operator inside an array is skipped");
      return true;
    }
    Warn("operator inside an unterminated array or dictionary");
    frames.clear();
    skipDepth = 0;
    return false;
  }

  // BI: the dictionary up to ID, then the data up to EI.
  bool ReadInlineImage(ContentOp& op) {
    // The dictionary is read as an open dictionary frame, nested values in frames above it.
    frames.clear();
    skipDepth = 0;
    frames.push_back(Operand(OperandKind::Dict));
    for (;;) {
      QPDFTokenizer::Token t = tokenizer.readToken(input, "inline image", true);
      if (t.getType() == QPDFTokenizer::tt_eof) {
        Warn("inline image without data");
        return false;
      }
      if (t.isWord("ID") && frames.size() == 1 && skipDepth == 0) break;
      if (t.getType() == QPDFTokenizer::tt_word || !Value(t) || frames.empty()) {
        Warn("damaged inline image dictionary");
        frames.clear();
        return false;
      }
    }
    inlineDict = std::move(frames.back());
    frames.clear();
    if (inlineDict.items.size() % 2 != 0) inlineDict.items.pop_back();
    // One white-space byte ends the ID operator; the data follow it.
    char ch;
    if (input->read(&ch, 1) != 1) return false;
    tokenizer.expectInlineImage(input);
    QPDFTokenizer::Token image = tokenizer.readToken(input, "inline image", true);
    if (image.getType() != QPDFTokenizer::tt_inline_image) {
      Warn("inline image data without EI");
      return false;
    }
    inlineData = image.getValue();
    QPDFTokenizer::Token ei = tokenizer.readToken(input, "inline image", true);
    if (!ei.isWord("EI")) Warn("inline image without EI");
    op.inlineDict = &inlineDict;
    op.inlineData = inlineData;
    return true;
  }
};

ContentLexer::ContentLexer(std::string_view data, WarningProc warn) : impl_(std::make_unique<Impl>(data, std::move(warn))) {}
ContentLexer::~ContentLexer() = default;

bool ContentLexer::Next(ContentOp& op) {
  Impl& s = *impl_;
  if (s.done) return false;
  s.operands.clear();
  s.opStart = -1;
  for (;;) {
    QPDFTokenizer::Token t;
    try {
      t = s.tokenizer.readToken(s.input, "content", true);
    } catch (const std::exception& e) {
      s.Warn(std::string("content stream unreadable: ") + e.what());
      s.done = true;
      return false;
    }
    if (t.getType() == QPDFTokenizer::tt_eof) {
      if (!s.operands.empty() || !s.frames.empty()) s.Warn("operands without an operator at the end of the content");
      s.done = true;
      return false;
    }
    if (s.opStart < 0) s.opStart = s.input->getLastOffset();
    if (s.Value(t)) continue;
    if (s.DropOpenFrames()) continue;
    op = ContentOp();
    op.index = s.index++;
    op.operands = &s.operands;
    const std::string& word = t.getValue();
    if (word == "BI") {
      if (!s.ReadInlineImage(op)) {
        // A damaged inline image: what follows it cannot be trusted to be content.
        s.done = true;
        return false;
      }
    }
    s.opName = word;
    op.name = s.opName;
    const int64_t end = s.input->tell();
    op.raw = s.data.substr(static_cast<size_t>(s.opStart), static_cast<size_t>(end - s.opStart));
    return true;
  }
}
