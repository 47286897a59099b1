#include "ASText.h"

#include "ASError.h"
#include "TextEncoding.h"

#include <qpdf/QUtil.hh>

#include <deque>
#include <mutex>
#include <unordered_map>

struct ASTextRec {
  std::string utf8;
};

struct ASFileSysRec {};

struct ASPathNameRec {
  std::string utf8;
};

namespace {

struct AtomTable {
  std::mutex lock;
  std::deque<std::string> names{std::string()};  // atom 0 is the null atom
  std::unordered_map<std::string, ASAtom> index;
};

AtomTable& Atoms() {
  static AtomTable table;
  return table;
}

ASFileSysRec g_defaultFileSys;

}  // namespace

ASText ASTextFromUnicode(const char16_t* text) {
  return PDFLGuard([&] {
    std::u16string_view view = text ? std::u16string_view(text) : std::u16string_view();
    return new ASTextRec{win::Utf16ToUtf8(view)};
  });
}

ASText ASTextFromSizedPDText(const char* bytes, size_t length) {
  return PDFLGuard([&] {
    if (bytes == nullptr && length > 0) ASRaise(kASErrBadParm, "null text");
    const std::string raw(bytes ? bytes : "", length);
    if (raw.size() >= 2 && static_cast<unsigned char>(raw[0]) == 0xFE && static_cast<unsigned char>(raw[1]) == 0xFF) {
      std::u16string text;
      for (size_t i = 2; i + 1 < raw.size(); i += 2)
        text.push_back(static_cast<char16_t>((static_cast<unsigned char>(raw[i]) << 8) | static_cast<unsigned char>(raw[i + 1])));
      return new ASTextRec{win::Utf16ToUtf8(text)};
    }
    return new ASTextRec{QUtil::pdf_doc_to_utf8(raw)};
  });
}

void ASTextDestroy(ASText text) { delete text; }

const std::string& ASTextGetUTF8(ASText text) {
  if (text == nullptr) ASRaise(kASErrBadParm, "null text");
  return text->utf8;
}

ASAtom ASAtomFromString(const char* name) {
  return PDFLGuard([&] {
    if (name == nullptr) ASRaise(kASErrBadParm, "null atom name");
    AtomTable& t = Atoms();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.index.find(name);
    if (it != t.index.end()) return it->second;
    ASAtom atom = static_cast<ASAtom>(t.names.size());
    t.names.emplace_back(name);
    t.index.emplace(t.names.back(), atom);
    return atom;
  });
}

const char* ASAtomGetString(ASAtom atom) {
  AtomTable& t = Atoms();
  std::lock_guard<std::mutex> guard(t.lock);
  if (atom >= t.names.size()) return "";
  // deque never moves its elements, so the pointer stays valid.
  return t.names[atom].c_str();
}

ASFileSys ASGetDefaultFileSys() { return &g_defaultFileSys; }

ASPathName ASFileSysCreatePathName(ASFileSys fileSys, ASAtom pathType, const void* pathSpec, const void* mustBeZero) {
  return PDFLGuard([&] {
    static const ASAtom textPath = ASAtomFromString("DIPathWithASText");
    if (fileSys != &g_defaultFileSys || pathType != textPath || pathSpec == nullptr || mustBeZero != nullptr)
      ASRaise(kASErrBadParm, "unsupported path specification");
    const std::string& utf8 = static_cast<const ASTextRec*>(pathSpec)->utf8;
    if (utf8.empty()) ASRaise(kASErrFileOpen, "empty path");
    return new ASPathNameRec{utf8};
  });
}

void ASFileSysReleasePathName(ASFileSys, ASPathName path) { delete path; }

const std::string& ASPathNameGetUTF8(ASPathName path) {
  if (path == nullptr) ASRaise(kASErrBadParm, "null path");
  return path->utf8;
}

ASPathNameHolder::ASPathNameHolder(const char16_t* path) {
  ASText text = ASTextFromUnicode(path);
  try {
    path_ = ASFileSysCreatePathName(ASGetDefaultFileSys(), ASAtomFromString("DIPathWithASText"), text, nullptr);
  } catch (...) {
    ASTextDestroy(text);
    throw;
  }
  ASTextDestroy(text);
}

ASPathNameHolder::~ASPathNameHolder() { ASFileSysReleasePathName(ASGetDefaultFileSys(), path_); }
