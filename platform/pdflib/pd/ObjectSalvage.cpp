#include "internal/ObjectSalvage.h"

#include "internal/PDDocInternal.h"

#include <qpdf/Buffer.hh>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDFTokenizer.hh>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr size_t kMaxTokens = 100000;

// The closing delimiter of an opening one.
const char* CloserOf(QPDFTokenizer::token_type_e open) {
  return open == QPDFTokenizer::tt_array_open ? "]" : ">>";
}

}  // namespace

QPDFObjectHandle SalvageObjectText(QPDF& q, std::string_view text) {
  using T = QPDFTokenizer::token_type_e;
  Buffer buffer(reinterpret_cast<unsigned char*>(const_cast<char*>(text.data())), text.size());
  auto input = std::make_shared<BufferInputSource>("damaged object", &buffer);
  QPDFTokenizer tokenizer;
  tokenizer.allowEOF();
  std::string clean;
  std::vector<T> open;
  for (size_t n = 0; n < kMaxTokens; ++n) {
    QPDFTokenizer::Token t = tokenizer.readToken(input, "damaged object", true);
    const T type = t.getType();
    if (type == T::tt_eof) break;
    if (type == T::tt_word) {
      const std::string& w = t.getValue();
      if (w == "endobj" || w == "stream" || w == "obj") break;
      if (w != "R") continue;  // damage
    }
    if (type == T::tt_bad || type == T::tt_space || type == T::tt_comment || type == T::tt_brace_open ||
        type == T::tt_brace_close)
      continue;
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
    clean += t.getRawValue();
    clean += ' ';
    // The first whole object is the object; a reference's numbers stand before its R.
    if (open.empty() && type != T::tt_integer) break;
  }
  while (!open.empty()) {
    clean += CloserOf(open.back());
    clean += ' ';
    open.pop_back();
  }
  if (clean.empty()) return QPDFObjectHandle::newNull();
  try {
    return QPDFObjectHandle::parse(&q, clean, "damaged object");
  } catch (const std::exception&) {
    return QPDFObjectHandle::newNull();
  }
}

PDDocData::PDDocData() {
  salvage = [this](QPDFObjGen og) { return qpdf ? SalvageObject(*qpdf, og) : QPDFObjectHandle::newNull(); };
}

QPDFObjectHandle PDDocData::SalvageObject(QPDF& q, QPDFObjGen og) {
  constexpr size_t kMaxObjectText = 1 << 16;
  if (path.empty() && !patchedBytes) return QPDFObjectHandle::newNull();
  const std::map<QPDFObjGen, QPDFXRefEntry> table = q.getXRefTable();
  auto entry = table.find(og);
  if (entry == table.end() || entry->second.getType() != 1) return QPDFObjectHandle::newNull();
  const size_t offset = static_cast<size_t>(entry->second.getOffset());
  std::string text;
  if (patchedBytes) {
    if (offset < patchedBytes->size()) text = patchedBytes->substr(offset, kMaxObjectText);
  } else {
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    text.resize(kMaxObjectText);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  }
  // The object's own header, then its text.
  const std::string header = std::to_string(og.getObj()) + " " + std::to_string(og.getGen()) + " obj";
  if (text.compare(0, header.size(), header) != 0) return QPDFObjectHandle::newNull();
  return SalvageObjectText(q, std::string_view(text).substr(header.size()));
}
