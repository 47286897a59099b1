#include "OfficeFileCheck.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "CompoundFileReader.h"
#include "LittleEndian.h"
#include "OfficeError.h"

namespace {

using ole::GetU16;
using ole::GetU32;

const char* const kZipOnlyExtensions[] = {".docx", ".docm", ".dotx", ".dotm", ".xlsx", ".xlsm",
                                          ".xltx", ".xltm", ".xlam", ".xlsb"};

[[noreturn]] void Refuse(const std::string& what, const std::string& path) { throw OfficeError(what + ": " + path); }

[[noreturn]] void RefuseKind(OfficeFileKind kind, const std::string& path) {
  Refuse(std::string("The file is damaged or is not ") + OfficeKindText(kind), path);
}

const char* OpenXmlFolder(OfficeFileKind kind) {
  switch (kind) {
    case OfficeFileKind::Word: return "word/";
    case OfficeFileKind::Excel: return "xl/";
    case OfficeFileKind::Presentation: return "ppt/";
    case OfficeFileKind::Publication: break;
  }
  return nullptr;
}

bool Begins(const std::string& head, const char* bytes, size_t n) {
  return head.size() >= n && std::memcmp(head.data(), bytes, n) == 0;
}

std::string ReadRange(std::ifstream& in, uint64_t from, uint64_t size) {
  std::string bytes(size, '\0');
  in.clear();
  in.seekg(std::streamoff(from));
  in.read(bytes.data(), std::streamsize(size));
  bytes.resize(size_t(in.gcount()));
  return bytes;
}

struct ZipDirectory {
  bool intact = false;     // the end record and the directory lie whole inside the file
  bool listed = false;     // the names were read (large archives keep them where this does not look)
  std::set<std::string> names;
};

// The names of a zip's central directory; not intact when the archive's end or directory is
// missing or lies outside the file (a cut download, a damaged copy).
ZipDirectory ReadZipDirectory(std::ifstream& in, uint64_t fileSize) {
  constexpr uint64_t kEndRecord = 22, kLongestComment = 65535;
  const uint64_t tailSize = std::min(fileSize, kEndRecord + kLongestComment);
  const std::string tail = ReadRange(in, fileSize - tailSize, tailSize);
  ZipDirectory zip;
  if (tail.size() != tailSize || tailSize < kEndRecord) return zip;
  size_t end = std::string::npos;
  for (size_t at = tail.size() - kEndRecord + 1; at-- > 0;)
    if (std::memcmp(tail.data() + at, "PK\5\6", 4) == 0) {
      end = at;
      break;
    }
  if (end == std::string::npos) return zip;
  const auto* record = reinterpret_cast<const uint8_t*>(tail.data() + end);
  const uint64_t directorySize = GetU32(record + 12), directoryOffset = GetU32(record + 16);
  const uint64_t endOffset = fileSize - tailSize + end;
  // Large archives keep the real numbers in their 64-bit records: trust the end record's presence.
  if (directorySize == 0xFFFFFFFF || directoryOffset == 0xFFFFFFFF) {
    zip.intact = true;
    return zip;
  }
  if (directoryOffset + directorySize > endOffset) return zip;
  const std::string directory = ReadRange(in, directoryOffset, directorySize);
  if (directory.size() != directorySize) return zip;
  const auto* p = reinterpret_cast<const uint8_t*>(directory.data());
  for (size_t at = 0; at + 46 <= directory.size();) {
    if (GetU32(p + at) != 0x02014B50) return zip;
    const size_t nameLength = GetU16(p + at + 28), extra = GetU16(p + at + 30), comment = GetU16(p + at + 32);
    if (at + 46 + nameLength > directory.size()) return zip;
    zip.names.insert(directory.substr(at + 46, nameLength));
    at += 46 + nameLength + extra + comment;
  }
  zip.intact = zip.listed = true;
  return zip;
}

bool HasPartUnder(const std::set<std::string>& names, const char* folder) {
  return std::any_of(names.begin(), names.end(), [&](const std::string& name) { return name.rfind(folder, 0) == 0; });
}

void CheckZip(std::ifstream& in, uint64_t size, OfficeFileKind kind, const std::string& path) {
  const ZipDirectory zip = ReadZipDirectory(in, size);
  if (!zip.intact) Refuse("The document is damaged", path);
  if (!zip.listed) return;
  const std::set<std::string>& names = zip.names;
  // Office Open XML keeps the document under word/, xl/ or ppt/; OpenDocument names its type in
  // mimetype. Publications come in no archive.
  const char* folder = OpenXmlFolder(kind);
  const bool openXml = folder != nullptr && names.count("[Content_Types].xml") && HasPartUnder(names, folder);
  const bool openDocument =
      kind != OfficeFileKind::Publication && names.count("mimetype") && names.count("content.xml");
  if (!openXml && !openDocument) RefuseKind(kind, path);
}

char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; }

// The stream's path as the file spells it: compound files compare names regardless of case.
std::optional<std::u16string> FindStream(const ole::CompoundFileReader& file, std::u16string_view name) {
  for (const std::u16string& path : file.StreamPaths())
    if (path.size() == name.size() &&
        std::equal(path.begin(), path.end(), name.begin(), [](char16_t a, char16_t b) { return Upper(a) == Upper(b); }))
      return path;
  return std::nullopt;
}

bool HasStream(const ole::CompoundFileReader& file, std::u16string_view name) {
  return FindStream(file, name).has_value();
}

// The workbook's global records up to their end: a FILEPASS record there means the sheets are
// encrypted.
bool WorkbookIsEncrypted(const std::vector<uint8_t>& stream) {
  constexpr uint16_t kFilePass = 0x002F, kEof = 0x000A;
  for (size_t at = 0; at + 4 <= stream.size();) {
    const uint16_t type = GetU16(stream.data() + at), length = GetU16(stream.data() + at + 2);
    if (type == kFilePass) return true;
    if (type == kEof) return false;
    at += 4 + length;
  }
  return false;
}

void CheckWordStreams(const ole::CompoundFileReader& file, const std::string& path) {
  const std::optional<std::u16string> document = FindStream(file, u"WordDocument");
  if (!document) RefuseKind(OfficeFileKind::Word, path);
  std::vector<uint8_t> bytes;
  file.ReadStream(*document, &bytes);
  constexpr uint16_t kEncrypted = 0x0100;
  if (bytes.size() < 12) Refuse("The document is damaged", path);
  if (GetU16(bytes.data() + 10) & kEncrypted) Refuse("The document is protected by a password", path);
}

void CheckWorkbookStreams(const ole::CompoundFileReader& file, const std::string& path) {
  std::optional<std::u16string> workbook = FindStream(file, u"Workbook");
  if (!workbook) workbook = FindStream(file, u"Book");
  if (!workbook) RefuseKind(OfficeFileKind::Excel, path);
  std::vector<uint8_t> bytes;
  file.ReadStream(*workbook, &bytes);
  if (WorkbookIsEncrypted(bytes)) Refuse("The document is protected by a password", path);
}

// A presentation names its latest edit in the "Current User" stream: an atom whose token says
// whether the slides are encrypted and which points at the edit's record in the document stream.
void CheckPresentationStreams(const ole::CompoundFileReader& file, const std::string& path) {
  const std::optional<std::u16string> document = FindStream(file, u"PowerPoint Document");
  if (!document) RefuseKind(OfficeFileKind::Presentation, path);
  if (HasStream(file, u"EncryptedSummary")) Refuse("The document is protected by a password", path);
  std::vector<uint8_t> slides, user;
  file.ReadStream(*document, &slides);
  constexpr size_t kRecordHeader = 8;
  if (slides.size() < kRecordHeader) Refuse("The document is damaged", path);
  const std::optional<std::u16string> currentUser = FindStream(file, u"Current User");
  if (!currentUser) return;
  file.ReadStream(*currentUser, &user);
  constexpr uint16_t kCurrentUserAtom = 0x0FF6, kUserEditAtom = 0x0FF5;
  constexpr uint32_t kEncryptedToken = 0xF3D1C4DF;
  if (user.size() < 20 || GetU16(user.data() + 2) != kCurrentUserAtom) Refuse("The document is damaged", path);
  if (GetU32(user.data() + 12) == kEncryptedToken) Refuse("The document is protected by a password", path);
  const uint64_t edit = GetU32(user.data() + 16);
  if (edit + kRecordHeader > slides.size() || GetU16(slides.data() + edit + 2) != kUserEditAtom)
    Refuse("The document is damaged", path);
}

void CheckCompoundFile(const std::string& path, OfficeFileKind kind) {
  ole::CompoundFileReader file;
  if (!file.Open(path)) Refuse("The document is damaged", path);
  // Office keeps a password-protected Open XML document as an encrypted package in a compound file.
  if (HasStream(file, u"EncryptionInfo") && HasStream(file, u"EncryptedPackage"))
    Refuse("The document is protected by a password", path);
  std::vector<uint8_t> bytes;
  // Every stream whole: a cut file loses the end of some chain.
  for (const std::u16string& stream : file.StreamPaths())
    if (!file.ReadStream(stream, &bytes)) Refuse("The document is damaged", path);
  switch (kind) {
    case OfficeFileKind::Word: return CheckWordStreams(file, path);
    case OfficeFileKind::Excel: return CheckWorkbookStreams(file, path);
    case OfficeFileKind::Presentation: return CheckPresentationStreams(file, path);
    case OfficeFileKind::Publication:
      if (!HasStream(file, u"Contents")) RefuseKind(kind, path);
      return;
  }
}

}  // namespace

const char* OfficeKindText(OfficeFileKind kind) {
  switch (kind) {
    case OfficeFileKind::Word: return "a Word document";
    case OfficeFileKind::Excel: return "an Excel workbook";
    case OfficeFileKind::Presentation: return "a PowerPoint presentation";
    case OfficeFileKind::Publication: break;
  }
  return "a Publisher publication";
}

std::string LowerExtension(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string extension = path.substr(dot);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return extension;
}

void CheckOfficeFile(const std::string& path, OfficeFileKind kind) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) Refuse("The file does not exist", path);
  std::ifstream in(path, std::ios::binary);
  if (!in) Refuse(std::string("The file cannot be read (") + std::strerror(errno) + ")", path);
  const std::string extension = LowerExtension(path);
  // An empty text file is an empty page; any other empty file holds no document at all.
  if (info.st_size == 0) {
    if (extension == ".txt") return;
    Refuse("The document is empty", path);
  }
  const std::string head = ReadRange(in, 0, 8);
  if (Begins(head, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) return CheckCompoundFile(path, kind);
  if (Begins(head, "PK\3\4", 4)) return CheckZip(in, uint64_t(info.st_size), kind, path);
  // The suite would read any other bytes as text and print them.
  if (kind == OfficeFileKind::Presentation || kind == OfficeFileKind::Publication) RefuseKind(kind, path);
  for (const char* zipOnly : kZipOnlyExtensions)
    if (extension == zipOnly) RefuseKind(kind, path);
}
