#include "internal/StructureScan.h"

#include "cos/internal/CosInternal.h"
#include "cos/internal/StreamFilters.h"
#include "internal/KeywordIndex.h"
#include "internal/ObjectSalvage.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <string_view>

namespace {

// The largest object number a PDF may use; a larger one is damage, and would size the table built.
constexpr long long kMaxObjectNumber = 8388607;

enum class Kind { other, catalog, pageTreeRoot, pageTreeNode, page };

struct Found {
  long long generation = 0;
  size_t offset = 0;      // of "n g obj"; of the object stream for an object in one
  Kind kind = Kind::other;
  long long stream = 0;   // the object stream holding it, or 0
  long long index = 0;    // its place in that stream
  bool operator<(const Found& o) const { return offset != o.offset ? offset < o.offset : index < o.index; }
};

bool IsDelimiter(char c) {
  return std::isspace(static_cast<unsigned char>(c)) || c == '/' || c == '<' || c == '>' || c == '[' || c == ']' ||
         c == '(' || c == ')' || c == '%';
}

// The number that ends just before `end` (digits only), and where it starts; false when none does.
bool NumberBefore(std::string_view bytes, size_t end, long long* value, size_t* start) {
  size_t i = end;
  while (i > 0 && std::isdigit(static_cast<unsigned char>(bytes[i - 1]))) --i;
  if (i == end || end - i > 10) return false;
  *value = std::stoll(std::string(bytes.substr(i, end - i)));
  *start = i;
  return true;
}

size_t SkipSpace(std::string_view bytes, size_t i) {
  while (i < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[i]))) ++i;
  return i;
}

// What the object whose body starts at `body` is, from the head of its dictionary.
Kind KindOf(std::string_view bytes, size_t body) {
  std::string_view head = bytes.substr(std::min(body, bytes.size()), 4096);
  for (std::string_view end : {"endobj", "stream"}) head = head.substr(0, head.find(end));
  const size_t type = head.find("/Type");
  if (type == std::string_view::npos) return Kind::other;
  const size_t name = SkipSpace(head, type + 5);
  auto is = [&](std::string_view word) {
    return head.substr(name, word.size()) == word &&
           (name + word.size() == head.size() || IsDelimiter(head[name + word.size()]));
  };
  if (is("/Catalog")) return Kind::catalog;
  if (is("/Pages")) return head.find("/Parent") == std::string_view::npos ? Kind::pageTreeRoot : Kind::pageTreeNode;
  if (is("/Page")) return Kind::page;
  return Kind::other;
}

// Every "n g obj" of the file, the last of each number kept (as a reader of updates keeps it); where
// each header stands, in *headers.
std::map<long long, Found> ScanObjects(std::string_view bytes, std::vector<size_t>* headers) {
  std::map<long long, Found> found;
  for (size_t at = bytes.find("obj"); at != std::string_view::npos; at = bytes.find("obj", at + 3)) {
    if (at + 3 < bytes.size() && !IsDelimiter(bytes[at + 3])) continue;
    size_t i = at;
    if (i == 0 || !std::isspace(static_cast<unsigned char>(bytes[i - 1]))) continue;
    while (i > 0 && std::isspace(static_cast<unsigned char>(bytes[i - 1]))) --i;
    long long generation = 0, number = 0;
    size_t start = 0;
    if (!NumberBefore(bytes, i, &generation, &start) || start == 0) continue;
    i = start;
    if (!std::isspace(static_cast<unsigned char>(bytes[i - 1]))) continue;
    while (i > 0 && std::isspace(static_cast<unsigned char>(bytes[i - 1]))) --i;
    if (!NumberBefore(bytes, i, &number, &start) || number <= 0 || number > kMaxObjectNumber || generation > 65535)
      continue;
    found[number] = Found{generation, start, KindOf(bytes, at + 3)};
    headers->push_back(start);
  }
  return found;
}

// What a scan of the file looks up object after object, found in one pass each.
struct Places {
  std::vector<size_t> headers;  // of every object, in order
  KeywordIndex streams, endstreams;
  // Where the header after the one at offset stands; the file's end when none does.
  size_t NextHeader(size_t offset, size_t end) const {
    auto it = std::upper_bound(headers.begin(), headers.end(), offset);
    return it == headers.end() ? end : *it;
  }
};

// The objects inside an object stream, as its header lists them, each classed by its text. Its
// keywords stand before the next object's header: an object that carries no stream takes none of
// another's. Dictionaries are read into scratch, an empty document.
void ScanObjectStream(std::string_view bytes, const Places& places, QPDF& scratch, long long number,
                      const Found& where, std::map<long long, Found>* found) {
  const size_t body = bytes.find("obj", where.offset) + 3;
  const size_t next = places.NextHeader(where.offset, bytes.size());
  const size_t keyword = places.streams.First(body, next);
  if (keyword == std::string_view::npos) return;
  QPDFObjectHandle dict = SalvageObjectText(scratch, bytes.substr(body, keyword - body));
  if (!dict.isDictionary() || !dict.getKey("/N").isInteger() || !dict.getKey("/First").isInteger()) return;
  size_t data = keyword + 6;
  if (bytes.substr(data, 2) == "\r\n") data += 2;
  else if (data < bytes.size() && (bytes[data] == '\n' || bytes[data] == '\r')) ++data;
  const size_t end = places.endstreams.First(data, next);
  if (end == std::string_view::npos) return;
  StreamDamage damage;
  std::string decoded;
  try {
    decoded = DecodeAsFarAsPossible(bytes.substr(data, end - data), StreamFiltersOf(dict), MaxStreamBytes(), &damage);
  } catch (const std::exception&) {
    return;
  }
  const long long count = dict.getKey("/N").getIntValue(), first = dict.getKey("/First").getIntValue();
  if (count <= 0 || first <= 0 || static_cast<size_t>(first) > decoded.size()) return;
  std::vector<std::pair<long long, long long>> members;  // (number, offset after /First)
  const char* p = decoded.data();
  const char* const headerEnd = decoded.data() + first;
  for (long long i = 0; i < count && p < headerEnd; ++i) {
    char* next = nullptr;
    const long long member = std::strtoll(p, &next, 10);
    const long long offset = std::strtoll(next, &next, 10);
    if (next == p || next > headerEnd || member <= 0 || member > kMaxObjectNumber) break;
    members.emplace_back(member, offset);
    p = next;
  }
  for (size_t i = 0; i < members.size(); ++i) {
    const size_t at = static_cast<size_t>(first + members[i].second);
    const Kind kind = at < decoded.size() ? KindOf(decoded, at) : Kind::other;
    // An object the file also has outside the stream is the file's later word on it.
    found->emplace(members[i].first, Found{0, where.offset, kind, number, static_cast<long long>(i)});
  }
}

// Every object of the file: those a scan finds by their headers, and those inside the object streams
// among them.
std::map<long long, Found> ScanFile(std::string_view bytes) {
  Places places;
  std::map<long long, Found> found = ScanObjects(bytes, &places.headers);
  std::vector<std::pair<long long, Found>> streams;
  for (const auto& [number, f] : found) {
    const size_t body = bytes.find("obj", f.offset) + 3;
    const std::string_view head = bytes.substr(body, 512);
    if (head.substr(0, head.find("stream")).find("/ObjStm") != std::string_view::npos) streams.emplace_back(number, f);
  }
  if (streams.empty()) return found;
  places.streams = KeywordIndex(bytes, "stream");
  places.endstreams = KeywordIndex(bytes, "endstream");
  QPDF scratch;
  scratch.emptyPDF();
  for (const auto& [number, f] : streams) ScanObjectStream(bytes, places, scratch, number, f, &found);
  return found;
}

std::string Ref(long long number, long long generation) {
  return std::to_string(number) + " " + std::to_string(generation) + " R";
}

std::string Object(long long number, const std::string& body) {
  return std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
}

// An update of the file: new objects, then a cross-reference stream for every object (so that qpdf
// needs no repair to find them), leading to root. The stream lists runs of numbers that objects have
// (and 0): a file that numbers its objects sparsely or high costs no entry for the numbers between.
std::string Update(size_t fileSize, std::map<long long, Found> found, const std::vector<std::string>& newObjects,
                   const std::string& root) {
  std::string update = "\n";
  long long next = found.empty() ? 1 : found.rbegin()->first + 1;
  for (const std::string& body : newObjects) {
    found[next] = Found{0, fileSize + update.size(), Kind::other, 0, 0};
    update += Object(next++, body);
  }
  const long long xref = next, size = next + 1;
  found[xref] = Found{0, fileSize + update.size(), Kind::other, 0, 0};
  std::string entries, index;
  long long runStart = 0, runLength = 0;
  auto entry = [&](long long n, const Found* f) {
    if (runLength > 0 && n != runStart + runLength) {
      index += std::to_string(runStart) + " " + std::to_string(runLength) + " ";
      runLength = 0;
    }
    if (runLength == 0) runStart = n;
    ++runLength;
    unsigned long long field2 = 0, field3 = 0;
    unsigned char type = 0;
    if (f != nullptr) {
      type = f->stream ? 2 : 1;
      field2 = f->stream ? static_cast<unsigned long long>(f->stream) : f->offset;
      field3 = static_cast<unsigned long long>(f->stream ? f->index : f->generation);
    }
    entries += static_cast<char>(type);
    for (int shift = 24; shift >= 0; shift -= 8) entries += static_cast<char>(field2 >> shift);
    for (int shift = 8; shift >= 0; shift -= 8) entries += static_cast<char>(field3 >> shift);
  };
  entry(0, nullptr);
  for (const auto& [n, f] : found)
    if (n > 0) entry(n, &f);
  index += std::to_string(runStart) + " " + std::to_string(runLength);
  const size_t xrefOffset = fileSize + update.size();
  update += std::to_string(xref) + " 0 obj\n<< /Type /XRef /W [1 4 2] /Size " + std::to_string(size) + " /Index [" + index + "] /Root " + root +
            " /Length " + std::to_string(entries.size()) + " >>\nstream\n" + entries + "\nendstream\nendobj\n";
  update += "startxref\n" + std::to_string(xrefOffset) + "\n%%EOF\n";
  return update;
}

// The last object of a kind, by place in the file; 0 when there is none.
long long LastOf(const std::map<long long, Found>& found, Kind kind) {
  long long best = 0;
  for (const auto& [number, f] : found)
    if (f.kind == kind && (best == 0 || found.at(best) < f)) best = number;
  return best;
}

}  // namespace

std::vector<std::string> StructureUpdates(const std::string& bytes) {
  const std::map<long long, Found> found = ScanFile(bytes);
  std::vector<std::pair<Found, long long>> pages;  // (place, number)
  for (const auto& [number, f] : found)
    if (f.kind == Kind::page) pages.emplace_back(f, number);
  if (pages.empty()) return {};
  std::sort(pages.begin(), pages.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  const long long next = found.rbegin()->first + 1;
  std::vector<std::string> updates;
  if (long long catalog = LastOf(found, Kind::catalog))
    updates.push_back(Update(bytes.size(), found, {}, Ref(catalog, found.at(catalog).generation)));
  if (long long root = LastOf(found, Kind::pageTreeRoot))
    updates.push_back(Update(bytes.size(), found,
                             {"<< /Type /Catalog /Pages " + Ref(root, found.at(root).generation) + " >>"},
                             Ref(next, 0)));
  std::string kids;
  for (const auto& [place, number] : pages) kids += Ref(number, place.generation) + " ";
  updates.push_back(Update(bytes.size(), found,
                           {"<< /Type /Pages /Kids [ " + kids + "] /Count " + std::to_string(pages.size()) + " >>",
                            "<< /Type /Catalog /Pages " + Ref(next, 0) + " >>"},
                           Ref(next + 1, 0)));
  return updates;
}
