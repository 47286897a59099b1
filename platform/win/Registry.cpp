/*
 * Implements registry-style calls on a text file that is loaded whole for each lookup and written
 * whole for each change. A handle holds a key path and a write flag but no data, so it stays
 * usable however the file changes between calls. Create, open, set and query take the same lock,
 * load a Store, search it by path and name, and, when they change something, save it before they
 * release the lock. Keys form a flat list of full paths; a parent key exists through the paths
 * below it.
 */
#include "Registry.h"

#include "FileReplace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

#include "KnownFolders.h"
#include "TextEncoding.h"

// File format, one item a line, UTF-8:
//   ["Software\Orvane Soft\Vozivo ZAR Odizu"]      a key
//   "PdfToolsInputFolder"=1:2f00680006f00...        a value: type, then its bytes in hexadecimal
// Names are quoted with \" and \\ escaped. Lines that do not parse are skipped.

struct win::RegistryKey {
  std::u16string path;  // below HKEY_CURRENT_USER, parts joined by backslashes
  bool writable = false;
};

namespace win {
namespace {

// The root has an empty path and is not writable; RegSetValueEx refuses it, though a handle from
// RegCreateKeyEx with an empty subKey can write there.
RegistryKey g_currentUser;
// Held from Load to Save, so that two threads cannot each load the old file and lose the other's
// change.
std::mutex g_fileLock;

struct Value {
  std::u16string name;
  uint32_t type = 0;
  std::string data;
};

struct Key {
  std::u16string path;
  std::vector<Value> values;
};

using Store = std::vector<Key>;

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool SameName(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// A line break is written as a backslash and n because the file holds one item a line.
std::string Quote(const std::u16string& text) {
  std::string out = "\"";
  for (char c : Utf16ToUtf8(text)) {
    if (c == '"' || c == '\\') out.push_back('\\');
    if (c == '\n') { out += "\\n"; continue; }
    out.push_back(c);
  }
  return out + "\"";
}

// Reads a quoted name at line[pos]; pos ends after the closing quote.
bool Unquote(const std::string& line, size_t& pos, std::u16string* out) {
  if (pos >= line.size() || line[pos] != '"') return false;
  std::string text;
  for (++pos; pos < line.size(); ++pos) {
    char c = line[pos];
    if (c == '"') { ++pos; *out = Utf8ToUtf16(text); return true; }
    if (c == '\\') {
      if (++pos >= line.size()) return false;
      c = line[pos] == 'n' ? '\n' : line[pos];
    }
    text.push_back(c);
  }
  return false;
}

// Two digits make one byte: "2f00" gives 2 * 16 + 15 = 47 and then 0. Empty text is valid and
// gives no bytes; an odd length or a character that is no hexadecimal digit fails.
bool ParseHex(const std::string& text, std::string* bytes) {
  if (text.size() % 2) return false;
  auto nibble = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  bytes->clear();
  for (size_t i = 0; i < text.size(); i += 2) {
    const int hi = nibble(text[i]), lo = nibble(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes->push_back(static_cast<char>(hi * 16 + lo));
  }
  return true;
}

std::filesystem::path FilePath() { return GetConfigHome() / "vozivo" / "registry"; }

Store Load() {
  Store store;
  std::ifstream in(FilePath(), std::ios::binary);
  std::string line;
  Key* current = nullptr;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t pos = 0;
    if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
      pos = 1;
      std::u16string path;
      // Cleared first, so that the values under a key line that does not parse are skipped and not
      // added to the key before it.
      current = nullptr;
      if (!Unquote(line, pos, &path) || pos != line.size() - 1) continue;
      for (Key& key : store)
        if (SameName(key.path, path)) current = &key;
      if (!current) current = &store.emplace_back(Key{path, {}});
      continue;
    }
    Value value;
    if (!current || !Unquote(line, pos, &value.name) || pos >= line.size() || line[pos] != '=') continue;
    const size_t colon = line.find(':', pos);
    if (colon == std::string::npos) continue;
    char* end = nullptr;
    const std::string type = line.substr(pos + 1, colon - pos - 1);
    value.type = static_cast<uint32_t>(strtoul(type.c_str(), &end, 10));
    // An empty type would read as 0, so it is refused by itself; *end is not zero when characters
    // are left over after the number.
    if (type.empty() || *end || !ParseHex(line.substr(colon + 1), &value.data)) continue;
    // When a name occurs twice under a key, the later line wins.
    std::erase_if(current->values, [&](const Value& v) { return SameName(v.name, value.name); });
    current->values.push_back(std::move(value));
  }
  return store;
}

bool Save(const Store& store) {
  std::ostringstream text;
  text << "; Settings of the current user. Written by the program; edit with care.\n";
  for (const Key& key : store) {
    text << '[' << Quote(key.path) << "]\n";
    for (const Value& value : key.values) {
      text << Quote(value.name) << '=' << value.type << ':';
      for (unsigned char c : value.data) text << "0123456789abcdef"[c >> 4] << "0123456789abcdef"[c & 15];
      text << '\n';
    }
  }
  const std::filesystem::path target = FilePath();
  std::error_code error;
  std::filesystem::create_directories(target.parent_path(), error);
  return ReplaceFileWhole(target.string(), text.str());
}

// Outer backslashes of subKey are dropped, so "\A\B\" below "Software" gives "Software\A\B"; a
// null or empty subKey names the parent itself.
std::u16string Join(HKEY parent, const char16_t* subKey) {
  std::u16string path = parent->path;
  std::u16string sub = subKey ? subKey : u"";
  while (!sub.empty() && sub.front() == u'\\') sub.erase(0, 1);
  while (!sub.empty() && sub.back() == u'\\') sub.pop_back();
  if (!path.empty() && !sub.empty()) path += u'\\';
  return path + sub;
}

Key* Find(Store& store, const std::u16string& path) {
  for (Key& key : store)
    if (SameName(key.path, path)) return &key;
  return nullptr;
}

// With only "Software\A" stored, "Software" exists but "Soft" does not, as the character after the
// match must be a backslash. The root exists even without a file.
bool Exists(const Store& store, const std::u16string& path) {
  if (path.empty()) return true;
  for (const Key& key : store) {
    // A key exists when it was created or when a key below it was.
    if (key.path.size() >= path.size() && SameName(key.path.substr(0, path.size()), path) &&
        (key.path.size() == path.size() || key.path[path.size()] == u'\\'))
      return true;
  }
  return false;
}

}  // namespace

const HKEY HKEY_CURRENT_USER = &g_currentUser;

std::string RegistryFilePath() { return FilePath().string(); }

long RegCreateKeyEx(HKEY parent, const char16_t* subKey, HKEY* result) {
  if (!parent || !result) return ERROR_INVALID_HANDLE;
  std::lock_guard lock(g_fileLock);
  const std::u16string path = Join(parent, subKey);
  Store store = Load();
  if (!path.empty() && !Exists(store, path)) {
    store.push_back(Key{path, {}});
    if (!Save(store)) return ERROR_WRITE_FAULT;
  }
  *result = new RegistryKey{path, true};
  return ERROR_SUCCESS;
}

long RegOpenKeyEx(HKEY parent, const char16_t* subKey, HKEY* result) {
  if (!parent || !result) return ERROR_INVALID_HANDLE;
  std::lock_guard lock(g_fileLock);
  const std::u16string path = Join(parent, subKey);
  if (!Exists(Load(), path)) return ERROR_FILE_NOT_FOUND;
  *result = new RegistryKey{path, false};
  return ERROR_SUCCESS;
}

long RegCloseKey(HKEY key) {
  if (!key) return ERROR_INVALID_HANDLE;
  // The root is a static object and must not be deleted; other handles came from new.
  if (key != HKEY_CURRENT_USER) delete key;
  return ERROR_SUCCESS;
}

// The key is added again if it is no longer in the file. The old value of the same name is removed
// first, so a name occurs once; a null name means the value with an empty name, and null data
// stores an empty value.
long RegSetValueEx(HKEY key, const char16_t* name, uint32_t type, const void* data, uint32_t size) {
  if (!key) return ERROR_INVALID_HANDLE;
  if (!key->writable) return ERROR_ACCESS_DENIED;
  std::lock_guard lock(g_fileLock);
  Store store = Load();
  Key* target = Find(store, key->path);
  if (!target) target = &store.emplace_back(Key{key->path, {}});
  const std::u16string valueName = name ? name : u"";
  std::erase_if(target->values, [&](const Value& v) { return SameName(v.name, valueName); });
  target->values.push_back(Value{valueName, type, std::string(static_cast<const char*>(data), data ? size : 0)});
  return Save(store) ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

long RegQueryValueEx(HKEY key, const char16_t* name, uint32_t* type, void* data, uint32_t* size) {
  if (!key) return ERROR_INVALID_HANDLE;
  std::lock_guard lock(g_fileLock);
  Store store = Load();
  const Key* found = Find(store, key->path);
  const std::u16string valueName = name ? name : u"";
  const Value* value = nullptr;
  if (found)
    for (const Value& v : found->values)
      if (SameName(v.name, valueName)) value = &v;
  if (!value) return ERROR_FILE_NOT_FOUND;
  if (type) *type = value->type;
  const uint32_t needed = static_cast<uint32_t>(value->data.size());
  if (data) {
    // A buffer of 4 bytes for a value of 6 gets no data, but *size becomes 6, so the caller can
    // retry with enough room.
    if (!size || *size < needed) {
      if (size) *size = needed;
      return ERROR_MORE_DATA;
    }
    std::copy(value->data.begin(), value->data.end(), static_cast<char*>(data));
  }
  if (size) *size = needed;
  return ERROR_SUCCESS;
}

}  // namespace win
