/*
 * Builds and edits UTF-16 paths in one string, m_text, and converts them to UTF-8 when the system
 * is called. The editing methods return the buffer itself so that calls chain, and the extension
 * methods rest on FindFileName and FindExtension, which give positions rather than copies. Free
 * names are found by probing: a candidate is built, looked up with stat and replaced while it
 * exists, for a bounded number of attempts.
 */
#include "PathBuffer.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <random>

#include "KnownFolders.h"
#include "TextEncoding.h"

namespace {

std::u16string FromPath(const std::filesystem::path& path) { return win::Utf8ToUtf16(path.string()); }

// stat follows symbolic links, so a link whose target is gone counts as absent, and so does a path
// that stat cannot reach for another reason.
bool PathExists(const std::u16string& path) {
  struct stat info {};
  return !path.empty() && stat(win::Utf16ToUtf8(path).c_str(), &info) == 0;
}

// One generator for the process, seeded from the system once.
char16_t RandomHexDigit() {
  static std::mutex lock;
  static std::mt19937 generator{std::random_device{}()};
  std::lock_guard guard(lock);
  // The mask keeps the low four bits, an index from 0 to 15: a draw ending in binary 1011 gives
  // 11, the digit B.
  return u"0123456789ABCDEF"[generator() & 15];
}

constexpr int kMaxNameAttempts = 10000;

}  // namespace

PathBuffer& PathBuffer::Copy(const char16_t* text) {
  if (text == nullptr) m_text.clear();
  else m_text.assign(text);
  return *this;
}

// PATH_MAX includes the terminating zero, hence one less.
int PathBuffer::GetCapacity() { return PATH_MAX - 1; }

std::string PathBuffer::ToUtf8() const { return win::Utf16ToUtf8(m_text); }

size_t PathBuffer::FindFileName() const {
  const size_t slash = m_text.find_last_of(u'/');
  return slash == std::u16string::npos ? 0 : slash + 1;
}

size_t PathBuffer::FindExtension() const {
  size_t dot = std::u16string::npos;
  // The scan starts at the file name, so a dot in a folder name does not count. A blank cancels
  // the dot before it: "v1.2 final" has no extension, while "v1. a.pdf" has ".pdf".
  for (size_t i = FindFileName(); i < m_text.size(); ++i) {
    if (m_text[i] == u'.') dot = i;
    else if (m_text[i] == u' ') dot = std::u16string::npos;
  }
  return dot == std::u16string::npos ? m_text.size() : dot;
}

PathBuffer& PathBuffer::RenameExtension(std::u16string_view extension) {
  m_text.resize(FindExtension());
  m_text.append(extension);
  return *this;
}

PathBuffer& PathBuffer::AddExtension(std::u16string_view extension) {
  // A name such as "a." already has an extension, the lone dot, so nothing is added to it.
  if (FindExtension() == m_text.size()) m_text.append(extension);
  return *this;
}

PathBuffer& PathBuffer::RemoveExtension() {
  m_text.resize(FindExtension());
  return *this;
}

PathBuffer& PathBuffer::RemoveFileSpec() {
  const size_t slash = m_text.find_last_of(u'/');
  if (slash == std::u16string::npos) m_text.clear();
  else m_text.resize(slash == 0 ? 1 : slash);
  return *this;
}

PathBuffer& PathBuffer::AddBackslash() {
  // An empty text stays empty, so a name appended to it gives a relative path and not one under
  // the root.
  if (!m_text.empty() && m_text.back() != u'/') m_text.push_back(u'/');
  return *this;
}

PathBuffer& PathBuffer::RemoveBackslash() {
  if (m_text.size() > 1 && m_text.back() == u'/') m_text.pop_back();
  return *this;
}

// Leading slashes of name are dropped first: "/a" with "//b" gives "/a/b", so even an absolute
// name lands below the folder.
PathBuffer& PathBuffer::Append(std::u16string_view name) {
  while (!name.empty() && name.front() == u'/') name.remove_prefix(1);
  if (name.empty()) return *this;
  AddBackslash();
  m_text.append(name);
  return *this;
}

PathBuffer& PathBuffer::QuoteSpaces() {
  if (m_text.find(u' ') != std::u16string::npos) m_text = u"\"" + m_text + u"\"";
  return *this;
}

PathBuffer& PathBuffer::StripToRoot() {
  m_text = !m_text.empty() && m_text.front() == u'/' ? u"/" : u"";
  return *this;
}

bool PathBuffer::FileExists() const { return PathExists(m_text); }

PathBuffer& PathBuffer::SetTempFolder() { return Assign(FromPath(win::GetTempFolder())); }

PathBuffer& PathBuffer::SetModulePath() { return Assign(FromPath(win::GetExecutablePath())); }

PathBuffer& PathBuffer::SetModuleRelative(std::u16string_view name) {
  Assign(FromPath(win::GetExecutableFolder()));
  return Append(name);
}

PathBuffer& PathBuffer::SetAppDataFolder() { return Assign(FromPath(win::GetDataHome())); }

PathBuffer& PathBuffer::SetConfigFolder() { return Assign(FromPath(win::GetConfigHome())); }

PathBuffer& PathBuffer::SetCurrentFolder() {
  std::error_code error;
  const std::filesystem::path current = std::filesystem::current_path(error);
  return Assign(error ? std::u16string() : FromPath(current));
}

PathBuffer& PathBuffer::SetDocumentsFolder() {
  Assign(FromPath(win::GetDocumentsFolder()));
  if (m_text.empty()) m_text = u"/";
  return *this;
}

PathBuffer& PathBuffer::SetVideosFolder() {
  Assign(FromPath(win::GetVideosFolder()));
  // Here the folder must exist, not merely be named, before it is accepted; SetDocumentsFolder
  // only checks for an empty text.
  if (FileExists()) return *this;
  Assign(FromPath(win::GetDocumentsFolder()));
  if (FileExists()) return *this;
  m_text = u"/";
  return *this;
}

PathBuffer& PathBuffer::RemoveLastComponent() {
  if (IsRoot()) return *this;
  // The trailing slash must go first: from "/a/b/" RemoveFileSpec alone would reach "/a/b" and not
  // "/a".
  RemoveBackslash();
  return RemoveFileSpec();
}

PathBuffer& PathBuffer::Combine(std::u16string_view folder, std::u16string_view name, std::u16string_view extension) {
  Assign(folder);
  Append(name);
  return AddExtension(extension);
}

// Null outputs are skipped. For "/d/a.b.pdf" the name starts at 3 and the dot is at 6, which gives
// "/d", "a.b" and ".pdf".
void PathBuffer::Split(std::u16string* folder, std::u16string* name, std::u16string* extension) const {
  PathBuffer copy{std::u16string_view(m_text)};
  const size_t nameStart = copy.FindFileName();
  const size_t dot = copy.FindExtension();
  if (extension) *extension = copy.m_text.substr(dot);
  if (name) *name = copy.m_text.substr(nameStart, dot - nameStart);
  // The folder comes last because RemoveFileSpec cuts the copy that the name and extension are
  // read from.
  if (folder) {
    copy.RemoveFileSpec();
    copy.RemoveBackslash();
    *folder = copy.m_text;
  }
}

PathBuffer& PathBuffer::MakeRandomTempName() {
  PathBuffer folder;
  folder.SetTempFolder();
  for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
    std::u16string name = u"__00000000__";
    for (size_t i = 2; i < 10; ++i) name[i] = RandomHexDigit();
    Assign(folder.ToWString()).Append(name);
    if (!FileExists()) break;
  }
  return *this;
}

int PathBuffer::CreateRandomTempFile() {
  // Each draw overwrites m_text, so the old text is kept for the failure return.
  const std::u16string before = m_text;
  for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
    MakeRandomTempName();
    // O_EXCL joins the existence check and the creation in one step, so a file that appeared after
    // the lookup is never opened by mistake. Mode 0600 gives access to the owner only. Errors
    // other than EEXIST end the loop, since another name is not expected to cure them.
    const int fd = open(ToUtf8().c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    if (errno != EEXIST) break;  // another process took the name between the look and the create
  }
  m_text = before;
  return -1;
}

bool PathBuffer::MakeUniqueFileName() {
  if (!FileExists()) return true;
  const size_t dot = FindExtension();
  const std::u16string extension = m_text.substr(dot);
  const std::u16string base = m_text.substr(0, dot);
  for (int counter = 1; counter <= kMaxNameAttempts; ++counter) {
    // Each candidate starts from the original base, so the counters do not pile up: "a.tar.gz"
    // becomes "a.tar(1).gz", then "a.tar(2).gz".
    PathBuffer candidate{std::u16string_view(base + u"(" + win::Utf8ToUtf16(std::to_string(counter)) + u")" + extension)};
    if (!candidate.FileExists()) {
      m_text = candidate.m_text;
      return true;
    }
  }
  return false;
}

// This works on the whole text, separators included, so it is meant for a bare file name: "/a/b"
// would become "_a_b".
PathBuffer& PathBuffer::SanitizeFileName() {
  for (char16_t& c : m_text) {
    if (c == u'"') c = u'\'';
    else if (std::u16string_view(u"*/:<>?\\|").find(c) != std::u16string_view::npos) c = u'_';
  }
  return *this;
}

bool IsExistingPdfFile(const char16_t* path) {
  if (path == nullptr) return false;
  struct stat info {};
  const PathBuffer buffer(path);
  if (stat(buffer.ToUtf8().c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
  std::u16string extension(buffer.Extension());
  for (char16_t& c : extension)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return extension == u".pdf";
}

TempFileName::~TempFileName() {
  if (!m_path.empty()) std::remove(m_path.c_str());
}
