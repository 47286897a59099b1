#include "internal/StructureScan.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <string_view>

namespace {

enum class Kind { other, catalog, pageTreeRoot, pageTreeNode, page };

struct Found {
  long long generation = 0;
  size_t offset = 0;
  Kind kind = Kind::other;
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
  std::string_view head = bytes.substr(body, 4096);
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

// Every "n g obj" of the file, the last of each number kept (as a reader of updates keeps it).
std::map<long long, Found> ScanObjects(std::string_view bytes) {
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
    if (!NumberBefore(bytes, i, &number, &start) || number <= 0 || generation > 65535) continue;
    found[number] = Found{generation, start, KindOf(bytes, at + 3)};
  }
  return found;
}

std::string Ref(long long number, long long generation) {
  return std::to_string(number) + " " + std::to_string(generation) + " R";
}

std::string Object(long long number, const std::string& body) {
  return "\n" + std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
}

std::string Trailer(const std::string& root, long long size) {
  return "\ntrailer\n<< /Root " + root + " /Size " + std::to_string(size) + " >>\nstartxref\n0\n%%EOF\n";
}

// The last object of a kind, by place in the file; 0 when there is none.
long long LastOf(const std::map<long long, Found>& found, Kind kind) {
  long long best = 0;
  size_t offset = 0;
  for (const auto& [number, f] : found)
    if (f.kind == kind && (best == 0 || f.offset > offset)) best = number, offset = f.offset;
  return best;
}

}  // namespace

std::vector<std::string> StructureUpdates(const std::string& bytes) {
  const std::map<long long, Found> found = ScanObjects(bytes);
  std::vector<std::pair<size_t, long long>> pages;  // (offset, number)
  for (const auto& [number, f] : found)
    if (f.kind == Kind::page) pages.emplace_back(f.offset, number);
  if (pages.empty()) return {};
  std::sort(pages.begin(), pages.end());
  const long long next = found.rbegin()->first + 1;
  std::vector<std::string> updates;
  if (long long catalog = LastOf(found, Kind::catalog))
    updates.push_back(Trailer(Ref(catalog, found.at(catalog).generation), next));
  if (long long root = LastOf(found, Kind::pageTreeRoot))
    updates.push_back(Object(next, "<< /Type /Catalog /Pages " + Ref(root, found.at(root).generation) + " >>") +
                      Trailer(Ref(next, 0), next + 1));
  std::string kids;
  for (const auto& [offset, number] : pages) kids += Ref(number, found.at(number).generation) + " ";
  updates.push_back(Object(next, "<< /Type /Pages /Kids [ " + kids + "] /Count " + std::to_string(pages.size()) + " >>") +
                    Object(next + 1, "<< /Type /Catalog /Pages " + Ref(next, 0) + " >>") + Trailer(Ref(next + 1, 0), next + 2));
  return updates;
}
