#pragma once
// File names built from parts: the executable's folder and a name, the temporary folder and a
// random name, a unique "name(1).ext" beside an existing file. Separators are '/'. A path is
// never cut: the system takes or refuses it whole when it is used.
#include <string>
#include <string_view>

class PathBuffer {
 public:
  PathBuffer() = default;
  explicit PathBuffer(const char16_t* text) { Assign(text); }
  explicit PathBuffer(std::u16string_view text) { Assign(text); }

  PathBuffer& Assign(const char16_t* text) { return Copy(text); }
  PathBuffer& Assign(std::u16string_view text) { m_text.assign(text); return *this; }
  PathBuffer& Assign(const PathBuffer& other) { return Assign(std::u16string_view(other.m_text)); }
  PathBuffer& Copy(const char16_t* text);
  PathBuffer& Clear() { m_text.clear(); return *this; }

  const char16_t* GetPath() const { return m_text.c_str(); }
  int GetLength() const { return static_cast<int>(m_text.size()); }
  // The longest path the system takes, in bytes of its UTF-8 form.
  static int GetCapacity();
  bool IsEmpty() const { return m_text.empty(); }
  const std::u16string& ToWString() const { return m_text; }
  // The path as the system takes it.
  std::string ToUtf8() const;

  // The extension is the text from the last '.' of the file name, unless a blank follows it.
  PathBuffer& RenameExtension(std::u16string_view extension);  // replaces or adds
  PathBuffer& AddExtension(std::u16string_view extension);     // only when there is none
  PathBuffer& RemoveExtension();
  PathBuffer& RemoveFileSpec();  // "/a/b" -> "/a", "/a" -> "/", "a" -> ""
  PathBuffer& AddBackslash();    // adds the separator '/' when the text does not end with one
  PathBuffer& RemoveBackslash(); // removes a trailing '/' unless the path is the root
  PathBuffer& Append(std::u16string_view name);  // joins with exactly one '/'
  PathBuffer& QuoteSpaces();     // "a b" -> "\"a b\""
  PathBuffer& StripToRoot();     // "/" for an absolute path, "" for a relative one

  bool FileExists() const;  // a file or folder of this path
  bool IsRoot() const { return m_text == u"/"; }
  // Positions in the text: the file name, and the extension's dot (the end when there is none).
  size_t FindFileName() const;
  size_t FindExtension() const;
  std::u16string_view FileName() const { return std::u16string_view(m_text).substr(FindFileName()); }
  std::u16string_view Extension() const { return std::u16string_view(m_text).substr(FindExtension()); }

  PathBuffer& SetTempFolder();
  PathBuffer& SetModulePath();  // the executable
  PathBuffer& SetModuleRelative(std::u16string_view name);  // the executable's folder joined with name
  PathBuffer& SetAppDataFolder();
  PathBuffer& SetConfigFolder();
  PathBuffer& SetCurrentFolder();
  PathBuffer& SetDocumentsFolder();  // "/" when the system names none
  PathBuffer& SetVideosFolder();     // the videos folder, else the documents folder, else "/"
  PathBuffer& RemoveLastComponent();
  PathBuffer& Combine(std::u16string_view folder, std::u16string_view name, std::u16string_view extension);
  // The folder without a trailing '/', the name without extension, the extension with its dot.
  void Split(std::u16string* folder, std::u16string* name, std::u16string* extension) const;

  // The temporary folder joined with "__XXXXXXXX__" (eight hexadecimal digits) that did not exist
  // when it was chosen. Whoever uses the name must create it exclusively: CreateRandomTempFile.
  PathBuffer& MakeRandomTempName();
  // MakeRandomTempName and create the file with O_EXCL, drawing a new name while one exists.
  // Returns the open descriptor (the caller closes it), or -1 with the buffer unchanged.
  int CreateRandomTempFile();
  // "a.pdf" -> "a(1).pdf", "a(2).pdf", ... while such a file exists. False when no free name was
  // found within a bound, with the buffer unchanged.
  bool MakeUniqueFileName();
  // '"' becomes '\'' and each of * / : < > ? \ | becomes '_'.
  PathBuffer& SanitizeFileName();

 private:
  std::u16string m_text;
};

// The path exists, is not a folder, and ends in ".pdf" in any letter case.
bool IsExistingPdfFile(const char16_t* path);

// A temporary file's path that removes the file when it goes.
class TempFileName {
 public:
  TempFileName() = default;
  explicit TempFileName(std::string path) : m_path(std::move(path)) {}
  ~TempFileName();
  TempFileName(const TempFileName&) = delete;
  TempFileName& operator=(const TempFileName&) = delete;
  const std::string& path() const { return m_path; }
  void reset(std::string path) { m_path = std::move(path); }

 private:
  std::string m_path;
};
