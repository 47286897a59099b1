#include "PredefinedCMaps.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "ASError.h"

namespace {

const char* const kDataFolder = "/usr/share/poppler";
// The largest predefined CMap is under 200 KB; anything far beyond is not one.
constexpr uintmax_t kMaxFileBytes = 8u << 20;
constexpr size_t kMaxCIDs = 1u << 17;

bool IsSafeName(std::string_view name) {
  if (name.empty() || name.size() > 64 || name[0] == '.') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.';
  });
}

bool ReadFile(const std::filesystem::path& path, std::string* text) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec) || std::filesystem::file_size(path, ec) > kMaxFileBytes)
    return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  *text = s.str();
  return true;
}

// The file of a CMap: in one of the collection folders, or directly in the CMap folder.
std::filesystem::path FindCMapFile(std::string_view name) {
  std::filesystem::path folder = std::filesystem::path(kDataFolder) / "cMap";
  std::error_code ec;
  std::filesystem::path direct = folder / std::string(name);
  if (std::filesystem::is_regular_file(direct, ec)) return direct;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    std::filesystem::path candidate = entry.path() / std::string(name);
    if (entry.is_directory(ec) && std::filesystem::is_regular_file(candidate, ec)) return candidate;
  }
  return {};
}

CMapPtr LoadCMap(std::string_view name) {
  std::filesystem::path path = FindCMapFile(name);
  std::string text;
  if (path.empty() || !ReadFile(path, &text)) return nullptr;
  return CMap::Parse(text, [](std::string_view used) { return FindPredefinedCMap(used); });
}

std::shared_ptr<const CollectionToUnicode> LoadCollection(std::string_view collection) {
  std::string text;
  if (!ReadFile(std::filesystem::path(kDataFolder) / "cidToUnicode" / std::string(collection), &text)) return nullptr;
  std::vector<char32_t> values;
  std::istringstream lines(text);
  std::string line;
  while (values.size() < kMaxCIDs && std::getline(lines, line)) {
    char32_t v = 0;
    for (char c : line) {
      int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
      if (d < 0 || v > 0x10FFFF) break;
      v = v * 16 + char32_t(d);
    }
    values.push_back(v <= 0x10FFFF && (v < 0xD800 || v > 0xDFFF) ? v : 0);
  }
  return std::make_shared<const CollectionToUnicode>(std::move(values));
}

// A process-wide cache of loaded data, negative answers included. Loading happens outside the lock
// (a CMap loads the CMaps it uses through the same cache); two threads may load one name twice.
template <typename Ptr>
class LoadCache {
 public:
  template <typename Load>
  Ptr Find(std::string_view name, Load load) {
    {
      std::lock_guard lock(mutex_);
      auto it = entries_.find(std::string(name));
      if (it != entries_.end()) return it->second;
    }
    Ptr loaded;
    PDFLTry([&] { loaded = load(name); });
    std::lock_guard lock(mutex_);
    return entries_.emplace(std::string(name), loaded).first->second;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, Ptr, std::less<>> entries_;
};

}  // namespace

std::u16string CollectionToUnicode::Lookup(uint32_t cid) const {
  if (cid >= values_.size() || values_[cid] == 0) return {};
  char32_t v = values_[cid];
  if (v < 0x10000) return std::u16string(1, char16_t(v));
  v -= 0x10000;
  return {char16_t(0xD800 + (v >> 10)), char16_t(0xDC00 + (v & 0x3FF))};
}

CMapPtr FindPredefinedCMap(std::string_view name) {
  if (name == "Identity-H" || name == "Identity-V") {
    static const CMapPtr horizontal = CMap::Identity(false);
    static const CMapPtr vertical = CMap::Identity(true);
    return name == "Identity-H" ? horizontal : vertical;
  }
  if (!IsSafeName(name)) return nullptr;
  static LoadCache<CMapPtr> cache;
  return cache.Find(name, LoadCMap);
}

std::shared_ptr<const CollectionToUnicode> FindCollectionToUnicode(std::string_view collection) {
  static constexpr std::string_view kKnown[] = {"Adobe-CNS1", "Adobe-GB1", "Adobe-Japan1", "Adobe-Korea1"};
  if (std::find(std::begin(kKnown), std::end(kKnown), collection) == std::end(kKnown)) return nullptr;
  static LoadCache<std::shared_ptr<const CollectionToUnicode>> cache;
  return cache.Find(collection, LoadCollection);
}
