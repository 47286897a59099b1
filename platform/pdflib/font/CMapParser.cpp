// Reads CMap text into a CMap. Damaged entries are skipped one by one; the counts written before
// each block are ignored, since only the entries themselves can be trusted.
#include <memory>

#include "ASError.h"
#include "CMap.h"
#include "GlyphList.h"
#include "PSTokenizer.h"

namespace {

// usecmap chains of predefined CMaps are two or three deep; anything deeper is a loop.
constexpr int kMaxUseDepth = 8;
constexpr size_t kMaxCodespaces = 256;
// A destination string holds at most 512 bytes.
constexpr size_t kMaxDestinationBytes = 512;
thread_local int useDepth = 0;

bool IsCode(const PSToken& t) { return t.kind == PSToken::Kind::kString && t.text.size() >= 1 && t.text.size() <= 4; }

uint32_t CodeValue(const std::string& bytes) {
  uint32_t v = 0;
  for (unsigned char b : bytes) v = (v << 8) | b;
  return v;
}

bool IsCount(const PSToken& t) { return t.kind == PSToken::Kind::kNumber && t.integer && t.number >= 0 && t.number <= 0xFFFFFFFF; }

// UTF-16BE bytes to units; a single byte stands for itself (a common writer's mistake).
std::u16string Utf16(const std::string& bytes) {
  std::u16string units;
  if (bytes.size() == 1) {
    units.push_back(char16_t(uint8_t(bytes[0])));
    return units;
  }
  size_t n = std::min(bytes.size(), kMaxDestinationBytes) / 2;
  for (size_t i = 0; i < n; ++i) units.push_back(char16_t(uint8_t(bytes[2 * i]) << 8 | uint8_t(bytes[2 * i + 1])));
  return units;
}

}  // namespace

class CMapParser {
 public:
  CMapParser(std::string_view text, const CMapResolver& resolver) : tokens_(text), resolver_(resolver) {}

  CMapPtr Run() {
    auto map = std::make_shared<CMap>();
    map_ = map.get();
    PSToken previous, beforePrevious;
    for (PSToken t = tokens_.Next(); t.kind != PSToken::Kind::kEnd; t = tokens_.Next()) {
      if (t.kind == PSToken::Kind::kKeyword) {
        if (!Keyword(t.text, previous, beforePrevious)) continue;
      }
      beforePrevious = std::move(previous);
      previous = std::move(t);
    }
    if (!sawContent_) ASRaise(kPDErrBadFile, "not a CMap");
    map_->FinishCodespaces();
    return map;
  }

 private:
  // Handles a keyword; false when it consumed what came before it.
  bool Keyword(const std::string& k, const PSToken& previous, const PSToken& beforePrevious) {
    if (k == "begincodespacerange") return ReadCodespaces(), false;
    if (k == "begincidrange") return ReadCIDRanges(map_->cids_, "endcidrange"), false;
    if (k == "beginnotdefrange") return ReadCIDRanges(map_->notdefs_, "endnotdefrange"), false;
    if (k == "begincidchar") return ReadCIDChars(map_->cids_, "endcidchar"), false;
    if (k == "beginnotdefchar") return ReadCIDChars(map_->notdefs_, "endnotdefchar"), false;
    if (k == "beginbfchar") return ReadBfChars(), false;
    if (k == "beginbfrange") return ReadBfRanges(), false;
    if (k == "usecmap" && previous.kind == PSToken::Kind::kName) return UseCMap(previous.text), false;
    if (k == "def" && beforePrevious.kind == PSToken::Kind::kName) {
      if (beforePrevious.text == "WMode" && previous.kind == PSToken::Kind::kNumber)
        map_->vertical_ = previous.number == 1;
      else if (beforePrevious.text == "CMapName" && previous.kind == PSToken::Kind::kName)
        map_->name_ = previous.text.substr(0, 128);
    }
    return true;
  }

  // Reads tokens up to the block's end keyword (or the end of the text); each call of take sees the
  // entry's tokens and returns how many it used (0: the first token is skipped).
  template <typename Take>
  void ReadBlock(const char* end, size_t entryTokens, Take take) {
    std::vector<PSToken> entry;
    for (;;) {
      PSToken t = tokens_.Next();
      if (t.kind == PSToken::Kind::kEnd) return;
      if (t.kind == PSToken::Kind::kKeyword && t.text == end) return;
      if (t.kind == PSToken::Kind::kArrayOpen) t = ReadArray();
      entry.push_back(std::move(t));
      if (entry.size() < entryTokens) continue;
      if (take(entry)) {
        sawContent_ = true;
        entry.clear();
      } else {
        entry.erase(entry.begin());
      }
    }
  }

  // An array of strings as one token whose text holds the strings, each preceded by its length.
  PSToken ReadArray() {
    PSToken array;
    array.kind = PSToken::Kind::kArrayOpen;
    for (PSToken t = tokens_.Next(); t.kind != PSToken::Kind::kEnd && t.kind != PSToken::Kind::kArrayClose;
         t = tokens_.Next()) {
      if (t.kind != PSToken::Kind::kString) continue;
      std::string item = t.text.substr(0, kMaxDestinationBytes);
      array.text.push_back(char(item.size() >> 8));
      array.text.push_back(char(item.size() & 0xFF));
      array.text += item;
    }
    return array;
  }

  void ReadCodespaces() {
    ReadBlock("endcodespacerange", 2, [&](const std::vector<PSToken>& e) {
      if (!IsCode(e[0]) || !IsCode(e[1]) || e[0].text.size() != e[1].text.size()) return false;
      if (map_->codespaces_.size() >= kMaxCodespaces) return true;
      CodespaceRange r;
      r.bytes = uint8_t(e[0].text.size());
      for (size_t i = 0; i < r.bytes; ++i) {
        r.low[i] = uint8_t(e[0].text[i]);
        r.high[i] = uint8_t(e[1].text[i]);
      }
      map_->codespaces_.push_back(r);
      return true;
    });
  }

  template <typename Value>
  void ReadCIDRanges(std::array<CodeIntervalMap<Value>, 4>& target, const char* end) {
    ReadBlock(end, 3, [&](const std::vector<PSToken>& e) {
      if (!IsCode(e[0]) || !IsCode(e[1]) || e[0].text.size() != e[1].text.size() || !IsCount(e[2])) return false;
      target[e[0].text.size() - 1].Set(CodeValue(e[0].text), CodeValue(e[1].text), {uint32_t(e[2].number)});
      return true;
    });
  }

  template <typename Value>
  void ReadCIDChars(std::array<CodeIntervalMap<Value>, 4>& target, const char* end) {
    ReadBlock(end, 2, [&](const std::vector<PSToken>& e) {
      if (!IsCode(e[0]) || !IsCount(e[1])) return false;
      uint32_t code = CodeValue(e[0].text);
      target[e[0].text.size() - 1].Set(code, code, {uint32_t(e[1].number)});
      return true;
    });
  }

  void SetUnicode(const std::string& low, const std::string& high, std::vector<std::u16string> strings, bool list) {
    auto shared = std::make_shared<const std::vector<std::u16string>>(std::move(strings));
    map_->unicode_[low.size() - 1].Set(CodeValue(low), CodeValue(high), CMap::UnicodeTarget{shared, 0, list});
  }

  void ReadBfChars() {
    ReadBlock("endbfchar", 2, [&](const std::vector<PSToken>& e) {
      if (!IsCode(e[0])) return false;
      std::u16string text;
      if (e[1].kind == PSToken::Kind::kString)
        text = Utf16(e[1].text);
      else if (e[1].kind == PSToken::Kind::kName)
        text = GlyphNameToUnicode(e[1].text);
      else
        return false;
      SetUnicode(e[0].text, e[0].text, {std::move(text)}, false);
      return true;
    });
  }

  void ReadBfRanges() {
    ReadBlock("endbfrange", 3, [&](const std::vector<PSToken>& e) {
      if (!IsCode(e[0]) || !IsCode(e[1]) || e[0].text.size() != e[1].text.size()) return false;
      uint32_t low = CodeValue(e[0].text), high = CodeValue(e[1].text);
      if (high < low) return true;
      if (e[2].kind == PSToken::Kind::kString) {
        SetUnicode(e[0].text, e[1].text, {Utf16(e[2].text)}, false);
        return true;
      }
      if (e[2].kind != PSToken::Kind::kArrayOpen) return false;
      std::vector<std::u16string> strings;
      const std::string& packed = e[2].text;
      for (size_t pos = 0; pos + 2 <= packed.size() && strings.size() <= size_t(high - low);) {
        size_t n = size_t(uint8_t(packed[pos])) << 8 | uint8_t(packed[pos + 1]);
        strings.push_back(Utf16(packed.substr(pos + 2, n)));
        pos += 2 + n;
      }
      // Codes past the end of a short list map to nothing.
      SetUnicode(e[0].text, e[1].text, std::move(strings), true);
      return true;
    });
  }

  void UseCMap(const std::string& name) {
    sawContent_ = true;
    if (!resolver_ || useDepth >= kMaxUseDepth) return;
    ++useDepth;
    CMapPtr used;
    ASErrorCode err = PDFLTry([&] { used = resolver_(name); });
    --useDepth;
    if (err == kASErrNone && used) map_->UseCMap(*used);
  }

  PSTokenizer tokens_;
  const CMapResolver& resolver_;
  CMap* map_ = nullptr;
  bool sawContent_ = false;
};

CMapPtr CMap::Parse(std::string_view text, const CMapResolver& resolver) {
  return PDFLGuard([&] { return CMapParser(text, resolver).Run(); });
}
