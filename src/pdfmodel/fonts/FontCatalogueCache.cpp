// The catalogue store: a binary file of per-file records closed by a checksum.
#include "FontCatalogueCache.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "FontCatalogueFile.h"
#include "KnownFolders.h"
#include "FileReplace.h"

namespace {

// Raise the version whenever the records read from a face change.
constexpr char kMagic[8] = {'V', 'Z', 'F', 'O', 'N', 'T', 'S', '\n'};
constexpr uint32_t kVersion = 1;

struct FileStamp {
  int64_t size = -1;
  int64_t modified = -1;  // nanoseconds since the epoch
  bool operator==(const FileStamp&) const = default;
};

struct StoredFile {
  FileStamp stamp;
  std::vector<WINDOWS_FONT> faces;
};

FileStamp StampOf(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return {};
  return {int64_t(info.st_size), int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

uint64_t Checksum(const char* data, size_t size) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (size_t i = 0; i < size; ++i) h = (h ^ uint8_t(data[i])) * 1099511628211ull;
  return h;
}

class Writer {
 public:
  void U32(uint32_t v) { Raw(&v, sizeof v); }
  void I32(int32_t v) { Raw(&v, sizeof v); }
  void I64(int64_t v) { Raw(&v, sizeof v); }
  void Str(const std::string& s) {
    U32(uint32_t(s.size()));
    out_.append(s);
  }
  void Raw(const void* p, size_t n) { out_.append(static_cast<const char*>(p), n); }
  std::string& bytes() { return out_; }

 private:
  std::string out_;
};

// Every read is checked against what is left, so a damaged store fails instead of overrunning.
class Reader {
 public:
  Reader(const char* data, size_t size) : p_(data), end_(data + size) {}
  bool Raw(void* out, size_t n) {
    if (size_t(end_ - p_) < n) return false;
    std::memcpy(out, p_, n);
    p_ += n;
    return true;
  }
  bool U32(uint32_t* v) { return Raw(v, sizeof *v); }
  bool I32(int32_t* v) { return Raw(v, sizeof *v); }
  bool I64(int64_t* v) { return Raw(v, sizeof *v); }
  bool Str(std::string* s) {
    uint32_t n = 0;
    if (!U32(&n) || size_t(end_ - p_) < n) return false;
    s->assign(p_, n);
    p_ += n;
    return true;
  }
  bool Bool(bool* b) {
    uint8_t v = 0;
    if (!Raw(&v, 1) || v > 1) return false;
    *b = v == 1;
    return true;
  }
  size_t left() const { return size_t(end_ - p_); }

 private:
  const char* p_;
  const char* end_;
};

void PutFace(Writer& w, const WINDOWS_FONT& f) {
  for (const std::string* s : {&f.postScriptName, &f.fullName, &f.fullNameNoBlanks, &f.familyName, &f.gdiName})
    w.Str(*s);
  for (int32_t v : {f.faceIndex, f.ascender, f.descender, f.winAscent, f.winDescent, f.lineGap, f.unitsPerEm,
                    f.glyphCount, f.weight, f.widthClass, f.charset})
    w.I32(v);
  w.Raw(f.panose, sizeof f.panose);
  for (bool b : {f.slanted, f.italic, f.bold}) w.Raw(&b, 1);
  for (uint32_t v : f.unicodeRanges) w.U32(v);
  for (uint32_t v : f.codePageRanges) w.U32(v);
}

bool GetFace(Reader& r, const std::string& path, WINDOWS_FONT* f) {
  f->path = path;
  for (std::string* s : {&f->postScriptName, &f->fullName, &f->fullNameNoBlanks, &f->familyName, &f->gdiName})
    if (!r.Str(s)) return false;
  for (int32_t* v : {&f->faceIndex, &f->ascender, &f->descender, &f->winAscent, &f->winDescent, &f->lineGap,
                     &f->unitsPerEm, &f->glyphCount, &f->weight, &f->widthClass, &f->charset})
    if (!r.I32(v)) return false;
  if (!r.Raw(f->panose, sizeof f->panose)) return false;
  for (bool* b : {&f->slanted, &f->italic, &f->bold})
    if (!r.Bool(b)) return false;
  for (uint32_t& v : f->unicodeRanges)
    if (!r.U32(&v)) return false;
  for (uint32_t& v : f->codePageRanges)
    if (!r.U32(&v)) return false;
  return true;
}

std::map<std::string, StoredFile> LoadStore(const std::filesystem::path& store) {
  std::map<std::string, StoredFile> files;
  std::ifstream in(store, std::ios::binary);
  if (!in) return files;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  uint64_t sum = 0;
  if (bytes.size() < sizeof kMagic + sizeof sum) return files;
  const size_t body = bytes.size() - sizeof sum;
  std::memcpy(&sum, bytes.data() + body, sizeof sum);
  if (sum != Checksum(bytes.data(), body) || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return files;
  Reader r(bytes.data() + sizeof kMagic, body - sizeof kMagic);
  uint32_t version = 0, count = 0;
  if (!r.U32(&version) || version != kVersion || !r.U32(&count)) return files;
  std::map<std::string, StoredFile> read;
  for (uint32_t i = 0; i < count; ++i) {
    std::string path;
    StoredFile file;
    uint32_t faces = 0;
    if (!r.Str(&path) || !r.I64(&file.stamp.size) || !r.I64(&file.stamp.modified) || !r.U32(&faces) ||
        faces > r.left())
      return files;
    file.faces.resize(faces);
    for (WINDOWS_FONT& f : file.faces)
      if (!GetFace(r, path, &f)) return files;
    read[path] = std::move(file);
  }
  if (r.left() != 0) return files;
  return read;
}

bool SaveStore(const std::filesystem::path& store, const std::map<std::string, StoredFile>& files) {
  Writer w;
  w.Raw(kMagic, sizeof kMagic);
  w.U32(kVersion);
  w.U32(uint32_t(files.size()));
  for (const auto& [path, file] : files) {
    w.Str(path);
    w.I64(file.stamp.size);
    w.I64(file.stamp.modified);
    w.U32(uint32_t(file.faces.size()));
    for (const WINDOWS_FONT& f : file.faces) PutFace(w, f);
  }
  const uint64_t sum = Checksum(w.bytes().data(), w.bytes().size());
  w.Raw(&sum, sizeof sum);
  std::error_code error;
  std::filesystem::create_directories(store.parent_path(), error);
  return win::ReplaceFileWhole(store.string(), w.bytes());
}

}  // namespace

std::vector<WINDOWS_FONT> ReadCatalogueFilesCached(const std::vector<std::string>& paths,
                                                   const std::filesystem::path& store) {
  if (store.empty()) return ReadCatalogueFiles(paths);
  std::map<std::string, StoredFile> stored = LoadStore(store);
  std::map<std::string, StoredFile> current;
  std::vector<std::string> toRead;
  std::vector<FileStamp> toReadStamps;
  for (const std::string& path : paths) {
    if (current.count(path)) continue;
    const FileStamp stamp = StampOf(path);
    auto hit = stored.find(path);
    if (hit != stored.end() && stamp.size >= 0 && hit->second.stamp == stamp) {
      current[path] = std::move(hit->second);
    } else {
      toRead.push_back(path);
      toReadStamps.push_back(stamp);
      current[path].stamp = stamp;
    }
  }
  std::vector<std::vector<WINDOWS_FONT>> fresh = ReadCatalogueFilesEach(toRead);
  for (size_t i = 0; i < toRead.size(); ++i) current[toRead[i]].faces = std::move(fresh[i]);
  // Files that went away leave the store as well.
  const bool changed = !toRead.empty() || stored.size() != current.size() ||
                       std::any_of(stored.begin(), stored.end(), [&](const auto& e) { return !current.count(e.first); });
  if (changed) SaveStore(store, current);
  std::vector<WINDOWS_FONT> all;
  for (const std::string& path : paths) {
    auto it = current.find(path);
    if (it == current.end()) continue;
    std::copy(it->second.faces.begin(), it->second.faces.end(), std::back_inserter(all));
    current.erase(it);  // a path listed twice gives its faces once
  }
  return all;
}

std::filesystem::path DefaultCatalogueStore() {
  const std::filesystem::path cache = win::GetCacheHome();
  return cache.empty() ? cache : cache / "vozivo" / "font-catalogue";
}
