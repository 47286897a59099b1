#include "internal/ObjectSalvage.h"

#include "internal/PDDocInternal.h"

#include "cos/internal/CosInternal.h"

#include <qpdf/Buffer.hh>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDFTokenizer.hh>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr size_t kMaxTokens = 100000;
constexpr qpdf_offset_t kMaxRereadToken = 64;

// The closing delimiter of an opening one.
const char* CloserOf(QPDFTokenizer::token_type_e open) {
  return open == QPDFTokenizer::tt_array_open ? "]" : ">>";
}

}  // namespace

size_t FindStreamKeyword(std::string_view text, size_t from) {
  text = text.substr(0, text.find("endobj", from));
  for (size_t at = text.find("stream", from); at != std::string_view::npos; at = text.find("stream", at + 6)) {
    const size_t after = at + 6;
    if (after < text.size() && (text[after] == '\r' || text[after] == '\n') &&
        (at == 0 || text[at - 1] == '>' || std::isspace(static_cast<unsigned char>(text[at - 1]))))
      return at;
    if (text.substr(at >= 3 ? at - 3 : 0, 3) == "end") break;  // endstream before any stream
  }
  return std::string_view::npos;
}

QPDFObjectHandle SalvageObjectText(QPDF& q, std::string_view text) {
  using T = QPDFTokenizer::token_type_e;
  // A few stray bytes where the object starts, before the "<<" that opens it, are damage.
  const size_t start = text.find_first_not_of(" \t\r\n\f");
  const size_t opening = start == std::string_view::npos ? start : text.substr(0, start + 6).find("<<");
  if (start != std::string_view::npos && opening != std::string_view::npos && opening > start &&
      opening - start <= 4 && text[start] != '[' && text[start] != '(')
    text.remove_prefix(opening);
  Buffer buffer(reinterpret_cast<unsigned char*>(const_cast<char*>(text.data())), text.size());
  auto input = std::make_shared<BufferInputSource>("damaged object", &buffer);
  QPDFTokenizer tokenizer;
  tokenizer.allowEOF();
  std::string clean;
  std::vector<T> open;
  for (size_t n = 0; n < kMaxTokens; ++n) {
    QPDFTokenizer::Token t = tokenizer.readToken(input, "damaged object", true);
    T type = t.getType();
    std::string raw = t.getRawValue();
    // A lone ">" is a ">>" whose other half the damage took.
    if (type == T::tt_bad && !raw.empty() && raw[0] == '>' && std::count(open.begin(), open.end(), T::tt_dict_open)) {
      type = T::tt_dict_close;
      raw = ">>";
      input->seek(input->getLastOffset() + 1, SEEK_SET);
    }
    if (type == T::tt_eof) break;
    if (type == T::tt_word) {
      const std::string& w = t.getValue();
      if (w == "endobj" || w == "stream" || w == "obj") break;
      // An R that damage ran into is still the R of a reference.
      if (w[0] != 'R' || std::any_of(w.begin() + 1, w.end(), [](char c) { return std::isalnum(uint8_t(c)); }))
        continue;  // damage
      raw = "R";
    }
    if (type == T::tt_bad) {
      // Read on from the byte after where a short bad token started: it may have swallowed good ones.
      // (A long one, a string that never ends, is passed: reading it again from each byte would take
      // the square of its length.)
      if (input->tell() - input->getLastOffset() <= kMaxRereadToken) input->seek(input->getLastOffset() + 1, SEEK_SET);
      continue;
    }
    if (type == T::tt_space || type == T::tt_comment || type == T::tt_brace_open || type == T::tt_brace_close) continue;
    // An object that starts with a name has lost the "<<" that opened it.
    if (clean.empty() && type == T::tt_name) open.push_back(T::tt_dict_open), clean = "<< ";
    if (type == T::tt_array_open || type == T::tt_dict_open) {
      open.push_back(type);
    } else if (type == T::tt_array_close || type == T::tt_dict_close) {
      const T opener = type == T::tt_array_close ? T::tt_array_open : T::tt_dict_open;
      size_t at = open.size();
      while (at > 0 && open[at - 1] != opener) --at;
      if (at == 0) continue;  // closes nothing
      // What the damage left open inside it is closed first.
      while (open.size() > at) {
        clean += CloserOf(open.back());
        clean += ' ';
        open.pop_back();
      }
      open.pop_back();
    }
    clean += raw;
    clean += ' ';
    // The first whole object is the object; a reference's numbers stand before its R.
    if (open.empty() && type != T::tt_integer) break;
  }
  while (!open.empty()) {
    clean += CloserOf(open.back());
    clean += ' ';
    open.pop_back();
  }
  QPDFObjectHandle object = QPDFObjectHandle::newNull();
  try {
    if (!clean.empty()) object = QPDFObjectHandle::parse(&q, clean, "damaged object");
  } catch (const std::exception&) {
  }
  if (object.isDictionary() || object.isArray()) return object;
  // A dictionary that lost its "<<" with its first key starts with that key's value: it is read from
  // its first name on, within its own text.
  const std::string_view own = text.substr(0, text.find("endobj"));
  const size_t name = own.find('/');
  if (name != std::string_view::npos && name > 0 && own.find(">>", name) != std::string_view::npos) {
    QPDFObjectHandle dictionary = SalvageObjectText(q, own.substr(name));
    if (dictionary.isDictionary()) return dictionary;
  }
  return object;
}

PDDocData::PDDocData() {
  salvage = [this](QPDFObjGen og) { return qpdf ? SalvageObject(*qpdf, og) : QPDFObjectHandle::newNull(); };
}

FileText& PDDocData::Text() {
  // The text of the bytes read now: those of the file, or the patched ones that replaced them.
  if (!fileText || fileText->Patched() != patchedBytes) fileText = std::make_unique<FileText>(path, patchedBytes);
  return *fileText;
}

std::vector<QPDFObjGen> PDDocData::ObjectsWithText(QPDF& q) {
  std::vector<QPDFObjGen> objects = Text().ObjectsWithHeaders();
  for (const auto& [og, entry] : q.getXRefTable())
    if (entry.getType() == 1) objects.push_back(og);
  for (const auto& entry : listedOffsets) objects.push_back(entry.first);
  std::sort(objects.begin(), objects.end());
  objects.erase(std::unique(objects.begin(), objects.end()), objects.end());
  return objects;
}

QPDFObjectHandle PDDocData::SalvageObject(QPDF& q, QPDFObjGen og) {
  constexpr size_t kMaxObjectText = 1 << 16;
  if (path.empty() && !patchedBytes) return QPDFObjectHandle::newNull();
  if (xrefOf != &q) {
    xref = q.getXRefTable();
    xrefOf = &q;
  }
  // Where repair found the object, else where the file's table put it (repair misses a damaged header).
  qpdf_offset_t at = -1;
  if (auto entry = xref.find(og); entry != xref.end() && entry->second.getType() == 1)
    at = entry->second.getOffset();
  else if (auto listed = listedOffsets.find(og); listed != listedOffsets.end())
    at = listed->second;
  else
    at = Text().LastHeader(og);
  if (at < 0) return QPDFObjectHandle::newNull();
  const size_t offset = static_cast<size_t>(at);
  FileText& file = Text();
  std::string_view text = file.Read(offset, kMaxObjectText);
  // The object's own header, then its text; its keyword may be damaged where its numbers are not.
  const std::string header = std::to_string(og.getObj()) + " " + std::to_string(og.getGen()) + " obj";
  if (text.compare(0, header.size() - 3, header, 0, header.size() - 3) != 0) return QPDFObjectHandle::newNull();
  QPDFObjectHandle object = SalvageObjectText(q, text.substr(header.size()));
  if (!object.isDictionary() || q.isEncrypted()) return object;
  // A stream whose dictionary is damaged: its data stand between its keywords, whatever /Length says.
  // (The keywords' places come from the file's index: text.find would pass over the whole piece read
  // for every object that has none.)
  auto relative = [offset](size_t at) { return at == std::string::npos ? at : at - offset; };
  const size_t ownEnd = relative(file.FindEndobj(offset + header.size(), offset + text.size()));
  const size_t keyword = FindStreamKeyword(text.substr(0, ownEnd), header.size());
  const size_t from = keyword == std::string::npos ? header.size() : keyword;
  size_t end = relative(file.FindEndstream(offset + from, offset + text.size()));
  if (end == std::string::npos && text.size() == kMaxObjectText)
    end = relative(file.FindEndstream(offset + from, offset + MaxStreamBytes()));
  if (end == std::string::npos) return object;
  if (keyword == std::string::npos && relative(file.FindEndobj(offset, std::string::npos)) <= end) return object;  // another's
  text = file.Read(offset, end + 9);
  size_t last = end;
  if (last > from && text[last - 1] == '\n') --last;
  if (last > from && text[last - 1] == '\r') --last;
  size_t data = 0;
  if (keyword != std::string::npos) {
    data = keyword + 6;
    if (text.compare(data, 2, "\r\n") == 0) data += 2;
    else if (data < end && (text[data] == '\n' || text[data] == '\r')) ++data;
  } else {
    // Its "stream" keyword damaged too: the data are as long as /Length says, before "endstream".
    QPDFObjectHandle length = object.getKey("/Length");
    if (!length.isInteger() || length.getIntValue() <= 0 || static_cast<uint64_t>(length.getIntValue()) > last - from)
      return object;
    data = last - static_cast<size_t>(length.getIntValue());
  }
  if (data > last) return object;
  QPDFObjectHandle stream = QPDFObjectHandle::newStream(&q);
  stream.replaceStreamData(std::string(text.substr(data, last - data)), object.getKey("/Filter"), object.getKey("/DecodeParms"));
  for (const auto& [key, value] : object.ditems())
    if (key != "/Length" && key != "/Filter" && key != "/DecodeParms") stream.getDict().replaceKey(key, value);
  return stream;
}
