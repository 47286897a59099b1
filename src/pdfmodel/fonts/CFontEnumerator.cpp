// The installed-font catalogue: scanning through fontconfig, clearing, and finding faces.
#include "CFontEnumerator.h"
#include "FontCatalogueCache.h"
#include "FontCatalogueFile.h"
#include "FontNames.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <set>
#include <strings.h>

namespace {

struct FontconfigListing {
  std::vector<std::string> files;     // sorted, each once
  std::vector<std::string> families;  // every family string fontconfig names
};

FontconfigListing ListFonts(FcConfig* config) {
  FontconfigListing out;
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_FAMILY, FC_SCALABLE, nullptr);
  FcFontSet* set = FcFontList(config, pattern, objects);
  std::set<std::string> files, families;
  for (int i = 0; set != nullptr && i < set->nfont; ++i) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch && file != nullptr)
      files.insert(reinterpret_cast<const char*>(file));
    FcChar8* family = nullptr;
    for (int n = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, n, &family) == FcResultMatch; ++n)
      families.insert(reinterpret_cast<const char*>(family));
  }
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  out.files.assign(files.begin(), files.end());
  out.families.assign(families.begin(), families.end());
  return out;
}

bool StartsWithNoCase(const std::string& s, const char* prefix, size_t len) {
  return s.size() >= len && strncasecmp(s.c_str(), prefix, len) == 0;
}

bool EqualsNoCase(const std::string& s, const char* name) { return strcasecmp(s.c_str(), name) == 0; }

bool MatchesStyle(const WINDOWS_FONT& f, int32_t weight, int32_t widthClass, bool italic, bool anyStyle) {
  return (weight == 0 || f.weight == weight) && (widthClass == 0 || f.widthClass == widthClass) &&
         (anyStyle || f.slanted == italic);
}

// Keeps the candidates nearest to a wanted value.
template <typename Value>
void KeepNearest(std::vector<const WINDOWS_FONT*>& list, int32_t wanted, Value value) {
  int32_t best = INT32_MAX;
  for (const WINDOWS_FONT* f : list) best = std::min(best, std::abs(value(*f) - wanted));
  std::erase_if(list, [&](const WINDOWS_FONT* f) { return std::abs(value(*f) - wanted) != best; });
}

}  // namespace

CFontEnumerator::~CFontEnumerator() { Clear(); }

CFontEnumerator& CFontEnumerator::Instance() {
  static CFontEnumerator catalogue;
  return catalogue;
}

void CFontEnumerator::ScanInstalledFonts(void* /*window*/) {
  std::lock_guard<std::mutex> hold(lock_);
  if (!fonts_.empty()) return;
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (config == nullptr) return;
  ScanWith(config, DefaultCatalogueStore());
  FcConfigDestroy(config);
}

void CFontEnumerator::ScanFolders(const std::vector<std::string>& folders) {
  std::lock_guard<std::mutex> hold(lock_);
  fonts_.clear();
  ForgetCharacters();
  FcConfig* config = FcConfigCreate();
  if (config == nullptr) return;
  for (const std::string& folder : folders)
    FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>(folder.c_str()));
  ScanWith(config, {});
  FcConfigDestroy(config);
}

void CFontEnumerator::ScanWith(void* fontconfig, const std::filesystem::path& store) {
  ForgetCharacters();
  const FontconfigListing listing = ListFonts(static_cast<FcConfig*>(fontconfig));
  std::vector<WINDOWS_FONT> faces = ReadCatalogueFilesCached(listing.files, store);
  std::move(faces.begin(), faces.end(), std::back_inserter(fonts_));
  KeepListedFamilies(listing.families);
  AddWindowsFamilyAliases();
}

// Only faces whose family the system offers by name stay; each gets that name without blanks.
void CFontEnumerator::KeepListedFamilies(const std::vector<std::string>& families) {
  const std::set<std::string> listed(families.begin(), families.end());
  std::erase_if(fonts_, [&](const WINDOWS_FONT& f) { return f.familyName.empty() || !listed.count(f.familyName); });
  for (WINDOWS_FONT& f : fonts_)
    if (f.gdiName.empty()) f.gdiName = WithoutBlanks(f.familyName);
}

void CFontEnumerator::ForgetCharacters() {
  std::lock_guard<std::mutex> guard(characterLock_);
  familyOfCharacter_.clear();
}

void CFontEnumerator::Clear() {
  std::lock_guard<std::mutex> hold(lock_);
  fonts_.clear();
  ForgetCharacters();
}

std::string CFontEnumerator::FindFamilyWithCharacter(char32_t c) const {
  std::lock_guard<std::mutex> guard(characterLock_);
  auto known = familyOfCharacter_.find(c);
  if (known != familyOfCharacter_.end()) return known->second;
  std::set<std::pair<std::string, int>> faces;  // file and face index of every face that has it
  FcPattern* pattern = FcPatternCreate();
  FcCharSet* set = FcCharSetCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
  if (pattern != nullptr && set != nullptr && objects != nullptr && FcCharSetAddChar(set, c) &&
      FcPatternAddCharSet(pattern, FC_CHARSET, set)) {
    if (FcFontSet* listed = FcFontList(nullptr, pattern, objects)) {
      for (int i = 0; i < listed->nfont; ++i) {
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(listed->fonts[i], FC_FILE, 0, &file) != FcResultMatch || file == nullptr) continue;
        FcPatternGetInteger(listed->fonts[i], FC_INDEX, 0, &index);
        faces.emplace(reinterpret_cast<const char*>(file), index);
      }
      FcFontSetDestroy(listed);
    }
  }
  if (objects) FcObjectSetDestroy(objects);
  if (set) FcCharSetDestroy(set);
  if (pattern) FcPatternDestroy(pattern);
  std::string family;
  for (const WINDOWS_FONT& f : fonts_) {
    if (faces.count({f.path, f.faceIndex}) != 0) {
      family = f.familyName;
      break;
    }
  }
  familyOfCharacter_.emplace(c, family);
  return family;
}

const char* CFontEnumerator::FindFileByPostScriptName(const char* name, int32_t* faceIndex) const {
  if (name == nullptr) return nullptr;
  for (const WINDOWS_FONT& f : fonts_) {
    if (f.postScriptName == name) {
      if (faceIndex) *faceIndex = f.faceIndex;
      return f.path.c_str();
    }
  }
  return nullptr;
}

const char* CFontEnumerator::FindFont(const char* name, int32_t weight, int32_t widthClass, bool italic,
                                      bool anyStyle, bool stopEarly, bool exact, bool* found,
                                      WINDOWS_FONT* out) const {
  if (found) *found = false;
  if (name == nullptr) return nullptr;
  const size_t len = std::strlen(name);
  auto give = [&](const WINDOWS_FONT* f) {
    if (found) *found = true;
    if (out) *out = *f;
    return f->familyName.c_str();
  };
  for (int pass = 0; pass < 2; ++pass) {
    auto collect = [&](auto&& nameMatches) {
      std::vector<const WINDOWS_FONT*> hits;
      for (const WINDOWS_FONT& f : fonts_)
        if (nameMatches(f) && (pass == 1 || MatchesStyle(f, weight, widthClass, italic, anyStyle))) hits.push_back(&f);
      return hits;
    };
    if (!exact) {
      // Step 1: the name begins a PostScript name, or else a full name.
      auto byPs = collect([&](const WINDOWS_FONT& f) { return StartsWithNoCase(f.postScriptName, name, len); });
      if (byPs.size() == 1) {
        if (EqualsNoCase(byPs[0]->postScriptName, name)) return give(byPs[0]);
      } else if (byPs.empty()) {
        auto byFull = collect([&](const WINDOWS_FONT& f) {
          return StartsWithNoCase(f.fullName, name, len) || StartsWithNoCase(f.fullNameNoBlanks, name, len);
        });
        if (byFull.size() == 1 &&
            (EqualsNoCase(byFull[0]->fullName, name) || EqualsNoCase(byFull[0]->fullNameNoBlanks, name)))
          return give(byFull[0]);
      }
      if (stopEarly) continue;
    }
    // Step 2: the name and a style suffix ("-Bold", "MT").
    auto bySuffix = collect([&](const WINDOWS_FONT& f) {
      if (!StartsWithNoCase(f.postScriptName, name, len)) return false;
      const char* rest = f.postScriptName.c_str() + len;
      return rest[0] == '-' || std::strncmp(rest, "MT", 2) == 0;
    });
    if (bySuffix.size() == 1) return give(bySuffix[0]);
    // Step 3: the family name; the relaxed pass picks the nearest style among several.
    auto byFamily = collect([&](const WINDOWS_FONT& f) { return EqualsNoCase(f.familyName, name) || EqualsNoCase(f.gdiName, name); });
    if (byFamily.size() == 1) return give(byFamily[0]);
    if (pass == 1 && byFamily.size() > 1) {
      if (weight != 0) KeepNearest(byFamily, weight, [](const WINDOWS_FONT& f) { return f.weight; });
      if (widthClass != 0) KeepNearest(byFamily, widthClass, [](const WINDOWS_FONT& f) { return f.widthClass; });
      if (!anyStyle && std::any_of(byFamily.begin(), byFamily.end(), [&](const WINDOWS_FONT* f) { return f->slanted == italic; }))
        std::erase_if(byFamily, [&](const WINDOWS_FONT* f) { return f->slanted != italic; });
      return give(byFamily.front());
    }
  }
  return nullptr;
}
