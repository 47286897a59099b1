/*
 * Manages the life of an EPUB book from Open to Close. Open resets the state, makes a temporary
 * folder and writes the container file; WritePageFile turns the collected page strings into
 * numbered XHTML files there; Close adds the files that list them, packs everything and renames
 * the archive to the output path. Title, author and subject are reset by Open, so they have to be
 * set after it. They are stored already escaped, which lets the markup builders insert them as
 * they stand.
 */
#include "EpubWriter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "EpubEscape.h"
#include "TextEncoding.h"
#include "Zip.h"

namespace {

namespace fs = std::filesystem;

const char* const kMimetype = "application/epub+zip";

// Book files are text with CR LF line ends.
std::string WithCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Replaces the contents of bytes, so one buffer can serve many files. A read error returns false,
// though the part read so far stays in the buffer.
bool ReadWholeFile(const std::string& path, std::string* bytes) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  bytes->clear();
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes->append(buffer, n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

}  // namespace

EpubWriter::EpubWriter() : random_(std::random_device{}()) {}

// A writer destroyed while still open finishes its book here, but the result is lost; call Close
// to learn it.
EpubWriter::~EpubWriter() { Close(); }

// A writer may be used for several books: one still open is finished first, and then the per-book
// state is set anew. The application version is not reset and carries over to the next book.
bool EpubWriter::Open(const char16_t* path, int32_t flags) {
  Close();
  if (path == nullptr || *path == 0) return false;
  outputPath_ = win::Utf16ToUtf8(path);
  // A book that could never be stored is refused now, not after every page was converted.
  const fs::path folder = fs::path(outputPath_).parent_path();
  // Creating and renaming files in a folder takes write and search permission on it. A bare file
  // name has no parent path and means the current folder.
  if (access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) != 0) return false;
  fileCounter_ = 0;
  fileCharacters_ = 0;
  // Stands until SetTitle is called. Content files take the title at the moment they are written,
  // so a later change misses the earlier ones.
  title_ = "Unknown";
  author_.clear();
  subject_.clear();
  bookId_.clear();
  fileFull_ = formatChanged_ = textBoxOpen_ = reopenedAfterPicture_ = endedWithPeriod_ = false;
  newPage_ = firstParagraphOfPage_ = false;
  paragraphClosed_ = paragraphEmpty_ = true;
  textBoxCharacters_ = 0;
  closedParagraphs_ = 0;
  leaderCount_ = 0;
  leaderStart_ = 0;
  cssRules_ = {"/*Orvane Soft CSS File*/",
               ".sgc-1 {text-align: center}",
               ".sgc-2 {text-align: right}",
               ".uline {text-decoration: underline}",
               ".strike {text-decoration: line-through}",
               ".italic {font-style: italic}",
               ".bold {font-weight: bold}",
               ".dropcap {float: left}"};
  contentFiles_.clear();
  pictures_.clear();
  pageStrings_.clear();
  paragraphMarks_.clear();
  styles_.clear();
  pendingClosingTags_.clear();
  lastOpeningTags_.clear();
  paragraphCloser_.clear();
  noPictures_ = (flags & 0x2) != 0;
  noLinks_ = (flags & 0x4) != 0;
  plainText_ = (flags & 0x8) != 0;
  noSpaceFill_ = (flags & 0x2048) != 0;

  // The book's identifier: a random (version 4) UUID, upper-case.
  std::uniform_int_distribution<int> nibble(0, 15);
  static const char kHex[] = "0123456789ABCDEF";
  for (int i = 0; i < 36; ++i) {
    // Dashes at these positions give the groups of 8, 4, 4, 4 and 12 digits.
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      bookId_ += '-';
    } else if (i == 14) {
      bookId_ += '4';
    } else if (i == 19) {
      // The variant digit has to be 8, 9, A or B: a nibble of 7 gives 8 + 3, which is B.
      bookId_ += kHex[8 + nibble(random_) % 4];
    } else {
      bookId_ += kHex[nibble(random_)];
    }
  }

  if (!MakeTempFolder()) return false;
  const std::string container =
      "<?xml version=\"1.0\"?>\n"
      "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n"
      "\t<rootfiles>\n"
      "\t\t<rootfile full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/>\n"
      "\t</rootfiles>\n"
      "</container>";
  if (!WriteBookFile("META-INF/container.xml", container)) {
    // Close does nothing while opened_ is false, so a failed Open has to remove the folder itself.
    RemoveTempFolder();
    return false;
  }
  opened_ = true;
  return true;
}

// Picks a random name and makes the folder with the subfolders the book files go into, since
// WriteBookFile creates none. On failure tempFolder_ is left empty.
bool EpubWriter::MakeTempFolder() {
  std::error_code error;
  const fs::path base = fs::temp_directory_path(error);
  if (error) return false;
  static const char kChars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::uniform_int_distribution<int> pick(0, 35);
  // mkdir fails on a name that exists, so a folder made here is ours alone.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = "__";
    for (int i = 0; i < 8; ++i) name += kChars[pick(random_)];
    name += "__";
    const std::string candidate = (base / name).string();
    if (mkdir(candidate.c_str(), 0700) == 0) {
      // Set before the subfolders are made, so that RemoveTempFolder can find the folder if one of
      // them fails.
      tempFolder_ = candidate;
      for (const char* sub : {"/META-INF", "/OEBPS", "/OEBPS/Text"}) {
        if (mkdir((tempFolder_ + sub).c_str(), 0700) != 0) {
          RemoveTempFolder();
          return false;
        }
      }
      return true;
    }
    // Only a name already taken is worth another try; any other error would come back each time.
    if (errno != EEXIST) return false;
  }
  return false;
}

void EpubWriter::RemoveTempFolder() {
  // An empty path means there is nothing to delete, so calling this twice does no harm.
  if (tempFolder_.empty()) return;
  std::error_code ignored;
  fs::remove_all(tempFolder_, ignored);
  tempFolder_.clear();
}

// The path is relative to the temporary folder and its subfolder must already exist. The text is
// converted to CR LF on the way out.
bool EpubWriter::WriteBookFile(const std::string& relativePath, const std::string& text) {
  const std::string path = tempFolder_ + "/" + relativePath;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const std::string bytes = WithCrLf(text);
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Buffered data may reach the disk only at fclose, so its result counts; it stands first so that
  // the file is closed after a failed write too.
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}

// Writes the collected page strings as the next content file and starts an empty one. The name is
// listed and the counters move on only after the write succeeds, so a failure leaves the strings
// and the number unchanged.
bool EpubWriter::WritePageFile() {
  const std::string name = "content" + std::to_string(fileCounter_) + ".xhtml";
  if (!WriteBookFile("OEBPS/Text/" + name, ContentFile())) return false;
  contentFiles_.push_back(name);
  ++fileCounter_;
  fileCharacters_ = 0;
  fileFull_ = false;
  closedParagraphs_ = 0;
  pageStrings_.clear();
  return true;
}

std::string EpubWriter::ContentFile() const {
  std::string s =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" \"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">\n"
      "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n"
      "<head>\n";
  s += "\t<title>" + title_ + "</title>\n";
  s += "\t<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\" />\n";
  s += "\t<meta name=\"version\" content=\"" + version_ + "\" />\n";
  s += "\t<link href=\"stylesheet.css\" type=\"text/css\" rel=\"stylesheet\" />\n";
  s += "</head>\n<body>\n";
  // A body without any element is not valid XHTML 1.1, so an empty file gets a paragraph with a
  // space. The entity is defined by the DTD named above.
  if (pageStrings_.empty()) {
    s += "<p>&nbsp;</p>";
  } else {
    for (const std::string& p : pageStrings_) s += p;
  }
  s += "\n</body>\n</html>";
  return s;
}

// Builds the package file: metadata, the manifest of all files and the spine with the reading
// order. It reads contentFiles_ and pictures_, so it must run after the last content file has been
// written.
std::string EpubWriter::ContentOpf() const {
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<package xmlns=\"http://www.idpf.org/2007/opf\" unique-identifier=\"BookID\" version=\"2.0\">\n"
      "\t<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:opf=\"http://www.idpf.org/2007/opf\">\n";
  s += "\t\t<dc:identifier id=\"BookID\" opf:scheme=\"UUID\">urn:uuid:" + bookId_ + "</dc:identifier>\n";
  s += "\t\t<dc:rights>Public Domain</dc:rights>\n";
  s += "\t\t<dc:language>en-US</dc:language>\n";
  s += "\t\t<dc:title>" + title_ + "</dc:title>\n";
  // The author serves as creator and publisher; both elements are left out when none was set.
  if (!author_.empty()) {
    s += "\t\t<dc:creator>" + author_ + "</dc:creator>\n";
    s += "\t\t<dc:publisher>" + author_ + "</dc:publisher>\n";
  }
  if (!subject_.empty()) s += "\t\t<dc:subject>" + subject_ + "</dc:subject>\n";
  s += "\t</metadata>\n\t<manifest>\n";
  s += "\t\t<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>\n";
  s += "\t\t<item id=\"style\" href=\"Text/stylesheet.css\" media-type=\"text/css\"/>\n";
  for (const std::string& name : contentFiles_)
    s += "\t\t<item id=\"" + name + "\" href=\"Text/" + name + "\" media-type=\"application/xhtml+xml\"/>\n";
  for (const Picture& p : pictures_)
    s += "\t\t<item id=\"" + p.name + "\" href=\"Images/" + p.name + "\" media-type=\"image/" + p.type + "\"/>\n";
  s += "\t</manifest>\n\t<spine toc=\"ncx\">\n";
  // Each idref has to match an id of the manifest, and the file name serves as both.
  for (const std::string& name : contentFiles_) s += "\t\t<itemref idref=\"" + name + "\"/>\n";
  s += "\t</spine>\n</package>\n";
  return s;
}

std::string EpubWriter::TocNcx() const {
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE ncx PUBLIC \"-//NISO//DTD ncx 2005-1//EN\"\t\n"
      "\"http://www.daisy.org/z3986/2005/ncx-2005-1.dtd\">\n"
      "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" version=\"2005-1\">\n"
      "\t<head>\n";
  // Deliberately the package's identifier whole, its urn:uuid: prefix included, not the bare id:
  // readers and epubcheck take a navigation file whose uid differs for another book's.
  s += "\t\t<meta name=\"dtb:uid\" content=\"urn:uuid:" + bookId_ + "\"/>\n";
  s += "\t\t<meta name=\"dtb:depth\" content=\"1\"/>\n";
  s += "\t\t<meta name=\"dtb:totalPageCount\" content=\"0\"/>\n";
  s += "\t\t<meta name=\"dtb:maxPageNumber\" content=\"0\"/>\n";
  s += "\t</head>\n\t<docTitle>\n";
  s += "\t\t<text>" + title_ + "</text>\n";
  s += "\t</docTitle>\n\t<navMap>\n";
  int n = 0;
  for (const std::string& name : contentFiles_) {
    // Counted from 1 while file names count from 0, so content0.xhtml is labelled section1.
    ++n;
    s += "\t\t<navPoint id=\"" + name + "\" playOrder=\"" + std::to_string(n) + "\">\n";
    s += "\t\t\t<navLabel>\n";
    s += "\t\t\t\t<text>section" + std::to_string(n) + "</text>\n";
    s += "\t\t\t</navLabel>\n";
    s += "\t\t\t<content src=\"Text/" + name + "\"/>\n";
    s += "\t\t</navPoint>\n";
  }
  s += "\t</navMap>\n</ncx>\n";
  return s;
}

// Builds the archive from the temporary folder's files and the pictures in memory. After the first
// failure nothing more is added, but the archive is still closed. Removing a broken archive is
// left to the caller.
bool EpubWriter::PackBook(const std::string& partialPath) {
  const std::u16string path16 = win::Utf8ToUtf16(partialPath);
  ZipHandle zip = zip_create_file(path16.c_str(), nullptr);
  if (zip == nullptr) return false;
  // The EPUB container format requires this entry to come first in the archive. The text is 20
  // bytes long and goes in without its terminating zero.
  bool ok = zip_add_memory(zip, "mimetype", kMimetype, 20) == kZipOk;
  ok = ok && zip_add_folder(zip, "META-INF") == kZipOk;
  ok = ok && zip_add_folder(zip, "OEBPS") == kZipOk;
  if (!pictures_.empty()) ok = ok && zip_add_folder(zip, "OEBPS\\Images") == kZipOk;
  ok = ok && zip_add_folder(zip, "OEBPS\\Text") == kZipOk;
  std::vector<std::string> files = {"META-INF/container.xml", "OEBPS/content.opf", "OEBPS/toc.ncx",
                                    "OEBPS/Text/stylesheet.css"};
  for (const std::string& name : contentFiles_) files.push_back("OEBPS/Text/" + name);
  std::string bytes;
  for (const std::string& file : files) {
    if (!ok) break;
    // Every file listed here has content by construction, so an empty one counts as a failure.
    ok = ReadWholeFile(tempFolder_ + "/" + file, &bytes) && !bytes.empty() &&
         zip_add_memory(zip, file.c_str(), bytes.data(), static_cast<uint32_t>(bytes.size())) == kZipOk;
  }
  for (const Picture& p : pictures_) {
    if (!ok) break;
    if (p.data.empty()) continue;
    ok = zip_add_memory(zip, ("OEBPS/Images/" + p.name).c_str(), p.data.data(),
                        static_cast<uint32_t>(p.data.size())) == kZipOk;
  }
  // The archive is closed in every case; its result counts too (the directory is written then).
  ok = zip_close(zip) == kZipOk && ok;
  return ok;
}

// Finishes the book and returns whether it reached the output path. Without an open book it
// returns true and does nothing. The temporary folder is removed whether or not packing worked.
bool EpubWriter::Close() {
  if (!opened_) return true;
  // Cleared first, so a second call, the destructor's included, does not write the book again.
  opened_ = false;
  if (!paragraphClosed_) EndParagraph(false);
  std::string css;
  for (const std::string& rule : cssRules_) css += rule + "\n";
  // The order matters: WritePageFile adds the last name to contentFiles_, which the package and
  // navigation files then list. It runs even with no page strings, so a book has at least one
  // content file.
  bool ok = WritePageFile() && WriteBookFile("OEBPS/Text/stylesheet.css", css) &&
            WriteBookFile("OEBPS/content.opf", ContentOpf()) && WriteBookFile("OEBPS/toc.ncx", TocNcx());
  if (ok) {
    // Packed under a name of its own beside the output, which it replaces only when complete.
    std::string partial;
    static const char kChars[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::uniform_int_distribution<int> pick(0, 35);
    partial = outputPath_ + ".";
    for (int i = 0; i < 8; ++i) partial += kChars[pick(random_)];
    partial += ".part";
    ok = PackBook(partial);
    // The partial file lies in the same folder, hence on the same file system, where rename
    // replaces an existing output in one step.
    if (ok) ok = std::rename(partial.c_str(), outputPath_.c_str()) == 0;
    if (!ok) std::remove(partial.c_str());
  }
  RemoveTempFolder();
  pictures_.clear();
  pageStrings_.clear();
  return ok;
}

// Keeps what follows the last space as the version, so "Name 1.2" gives "1.2"; a name without a
// space changes nothing. ContentFile writes it into each file's head.
void EpubWriter::SetApplicationName(const char16_t* text) {
  if (text == nullptr) return;
  const std::u16string s(text);
  const size_t space = s.rfind(u' ');
  if (space == std::u16string::npos) return;
  // Escaped, so that no character can break the attribute it is written in.
  version_ = EscapeEpubText(s.substr(space + 1));
}

// The package file has no entry for keywords, so they are dropped.
void EpubWriter::SetKeywords(const char16_t*) {}
// A null pointer clears the value in this and the next two setters; an empty author or subject
// then leaves its elements out of the package file.
void EpubWriter::SetAuthor(const char16_t* text) { author_ = text ? EscapeEpubText(text) : std::string(); }
void EpubWriter::SetSubject(const char16_t* text) { subject_ = text ? EscapeEpubText(text) : std::string(); }
void EpubWriter::SetTitle(const char16_t* text) { title_ = text ? EscapeEpubText(text) : std::string(); }

// Failures show in Close, which reports whether the book was written.
bool EpubWriter::Succeeded() { return true; }
