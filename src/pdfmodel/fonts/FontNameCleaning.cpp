// Cleaning of font names: prefixes, subset tags and suffixes that are not part of the name.
#include <strings.h>

#include <cctype>

#include "FontNames.h"

namespace {

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }

bool AllUpper(const std::string& s, size_t from, size_t n) {
  if (from + n > s.size()) return false;
  for (size_t i = from; i < from + n; ++i)
    if (!IsUpper(s[i])) return false;
  return true;
}

// One vendor prefix per pass, the first that applies.
bool RemoveVendorPrefix(std::string& s) {
  static const char* const kPrefixes[] = {"pdf-", "TeX-", "AdobeCorpID-", "Apple-", "VSV-",
                                          "MMMaths-", "Gen_", "Gen."};
  for (const char* prefix : kPrefixes) {
    if (StartsWith(s, prefix)) {
      s.erase(0, std::char_traits<char>::length(prefix));
      return true;
    }
  }
  if (!s.empty() && (s[0] == '|' || s[0] == '_')) {
    s.erase(0, 1);
    return true;
  }
  if (StartsWith(s, "Adv")) {
    s.erase(0, 3);
    return true;
  }
  return false;
}

// "ABCDEF+Name" or "ABCDEF-Name".
bool RemoveLeadingSubsetTag(std::string& s) {
  if (s.size() > 6 && (s[6] == '+' || s[6] == '-') && isuppertag(s, 6)) {
    s.erase(0, 7);
    return true;
  }
  return false;
}

// "Prefix+ABCDEF+Name": everything through the second '+'.
bool RemoveInnerSubsetTag(std::string& s) {
  for (size_t k = 0; k + 8 <= s.size(); ++k) {
    if (s[k] == '+' && s[k + 7] == '+' && AllUpper(s, k + 1, 6)) {
      s.erase(0, k + 8);
      return true;
    }
  }
  return false;
}

bool PrefixPass(std::string& s) {
  bool changed = RemoveVendorPrefix(s);
  changed |= RemoveLeadingSubsetTag(s);
  changed |= RemoveInnerSubsetTag(s);
  return changed;
}

void CutAtFirst(std::string& s, char c) {
  size_t at = s.find(c);
  if (at != std::string::npos) s.erase(at);
}

bool RemoveEncodingSuffix(std::string& s) {
  const size_t len = s.size();
  if (len >= 10 && EndsWith(s, "Identity-H")) {
    s.erase(len - 10);
  } else if (len >= 11 && EndsWith(s, "90pv-RKSJ-H")) {
    s.erase(len - 11);
  } else if (len >= 4 && EndsWith(s, "+T42")) {
    s.erase(len - 4);
  } else if (len >= 2 && s[len - 2] == '+' && std::isdigit(static_cast<unsigned char>(s[len - 1]))) {
    s.erase(len - 2);
  } else {
    return false;
  }
  return true;
}

// "...OV-ABCDEF..." loses those nine characters.
bool RemoveOvTag(std::string& s) {
  for (size_t k = 0; k + 9 <= s.size(); ++k) {
    if (s.compare(k, 3, "OV-") == 0 && AllUpper(s, k + 3, 6)) {
      s.erase(k, 9);
      return true;
    }
  }
  return false;
}

bool CutEnding(std::string& s, const char* tail) {
  if (s.size() > 2 && EndsWith(s, tail)) {
    s.erase(s.size() - 2);
    return true;
  }
  return false;
}

bool SuffixPass(std::string& s, bool stripMTPS) {
  bool changed = RemoveEncodingSuffix(s);
  if (!s.empty() && s.back() == '-') {
    s.pop_back();
    changed = true;
  }
  if (s.size() > 6 && s[s.size() - 7] == '+') {
    s.erase(s.size() - 7);
    changed = true;
  }
  changed |= RemoveOvTag(s);
  if (stripMTPS) {
    changed |= CutEnding(s, "MT");
    changed |= CutEnding(s, "PS");
  }
  return changed;
}

}  // namespace

bool isuppertag(const std::string& text, size_t n) { return AllUpper(text, 0, n); }

void cleanfontname(std::string& name, bool stripMTPS) {
  if (name.size() > kFontNameMax) name.resize(kFontNameMax);
  while (PrefixPass(name)) {
  }
  CutAtFirst(name, '~');
  CutAtFirst(name, '*');
  while (SuffixPass(name, stripMTPS)) {
  }
}

std::string WithoutBlanks(std::string name) {
  std::erase(name, ' ');
  return name;
}

bool IsDingbatFamily(const std::string& family) {
  return strncasecmp(family.c_str(), "Wingdings", 9) == 0 || strncasecmp(family.c_str(), "Webdings", 8) == 0;
}

void trimnametail(std::string& name) {
  while (!name.empty() && (name.back() == '+' || name.back() == ',' || name.back() == '-' || name.back() == '_'))
    name.pop_back();
}
