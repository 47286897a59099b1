/*
 * Maps each setting of a print job to a fixed section and key of one INI file and leaves the
 * parsing and rewriting to the private-profile functions. The object holds just the file's path,
 * so a getter sees what was last written to the file by either side.
 */
#include "PrinterJobSettings.h"

#include "PrivateProfile.h"
#include "TextEncoding.h"

using win::Utf16ToUtf8;
using win::Utf8ToUtf16;

PrinterJobSettings::PrinterJobSettings(std::u16string path) : file_(Utf16ToUtf8(path)) {}

std::u16string PrinterJobSettings::GetDocumentName() const { return GetPrivateProfileText(file_, u"Document", u"Name"); }

std::u16string JobDocumentNameIn(std::string_view settingsContents) {
  return PrivateProfileTextIn(settingsContents, u"Document", u"Name");
}

bool PrinterJobSettings::SetDocumentName(const char16_t* name) {
  return WritePrivateProfileText(file_, u"Document", u"Name", name);
}

// A leading number other than 0 counts as yes; a missing key, an empty value or a word such as
// "yes" reads as no.
bool PrinterJobSettings::IsPreprocessByMainApp() const {
  return GetPrivateProfileNumber(file_, u"Preprocess", u"ByMainApp", 0) != 0;
}

bool PrinterJobSettings::SetPreprocessByMainApp(bool byMainApp) {
  return WritePrivateProfileText(file_, u"Preprocess", u"ByMainApp", byMainApp ? u"1" : u"0");
}

bool PrinterJobSettings::IsPreprocessingOk() const {
  return GetPrivateProfileText(file_, u"Document", u"PreprocessingResult") != u"Cancel";
}

// Success overwrites an earlier "Cancel" with an empty value; the key itself stays in the file.
bool PrinterJobSettings::SetPreprocessingOk(bool ok) {
  return WritePrivateProfileText(file_, u"Document", u"PreprocessingResult", ok ? u"" : u"Cancel");
}

std::u16string PrinterJobSettings::GetPreprocessFile() const {
  return GetPrivateProfileText(file_, u"Preprocess", u"File0");
}

bool PrinterJobSettings::SetPreprocessFile(const char16_t* path) {
  std::u16string value = path;
  // The length check keeps a lone quotation mark from counting as both ends of a quoted path.
  bool quoted = value.size() >= 2 && value.front() == u'"' && value.back() == u'"';
  if (!quoted && value.find(u' ') != std::u16string::npos) value = u"\"" + value + u"\"";
  return WritePrivateProfileText(file_, u"Preprocess", u"File0", value);
}

std::u16string PrinterJobSettings::GetPdfFile() const { return GetPrivateProfileText(file_, u"PDF", u"File0"); }

bool PrinterJobSettings::SetPdfFile(const char16_t* path) { return WritePrivateProfileText(file_, u"PDF", u"File0", path); }

// "/tmp/job/out.pdf" gives "/tmp/job/print job.ini", and a bare "out.pdf" gives "./print job.ini".
std::string PrinterJobSettingsPathFor(const std::string& pdfPath) {
  static constexpr char kName[] = "print job.ini";
  const size_t slash = pdfPath.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : pdfPath.substr(0, slash);
  if (pdfPath.substr(slash == std::string::npos ? 0 : slash + 1) == kName) return "";
  return folder + "/" + kName;
}
