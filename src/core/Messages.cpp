/*
 * Builds the texts the program shows and converts between its text encodings. Messages start as
 * string-table entries and then get their inserts filled in. The pointer converters answer null
 * with an empty string and a call to one process-wide handler. The file checks try a file by
 * opening and closing it, turn errno into text and put it in a message box, which waits for the
 * answer on whichever thread asked.
 */
#include "Messages.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <new>

#include "ErrorText.h"
#include "FormatMessage.h"
#include "Log.h"
#include "MessageBox.h"
#include "StringTable.h"
#include "TextEncoding.h"

std::u16string LoadResourceString(unsigned id) {
  const char16_t* text = FindResourceString(id);
  return text != nullptr ? std::u16string(text) : std::u16string(u"???");
}

std::u16string FormatMessageInserts(std::u16string_view format, const std::vector<MessageInsert>& inserts) {
  std::u16string text = win::FormatMessageFromString(format, inserts);
  // An empty result counts as a failure whatever its cause, so a message that comes out empty
  // throws too.
  if (text.empty()) throw std::bad_alloc();
  return text;
}

namespace {
std::atomic<ConversionErrorHandler> g_handler{nullptr};
void Report(const char16_t* text) {
  // The handler is loaded once into a local, so a change from another thread between the test and
  // the call cannot leave a null pointer to call.
  if (ConversionErrorHandler handler = g_handler.load()) handler(text);
}
}  // namespace

void SetConversionErrorHandler(ConversionErrorHandler handler) { g_handler = handler; }

std::string utf16to8(const char16_t* text) {
  if (!text) { Report(u"NULL string detected (utf16to8)"); return {}; }
  return win::Utf16ToUtf8(text);
}
std::string utf16to8(std::u16string_view text) { return win::Utf16ToUtf8(text); }
std::u16string utf8to16(const char* text) {
  if (!text) { Report(u"NULL string detected (utf8to16)"); return {}; }
  return win::Utf8ToUtf16(text);
}
std::u16string utf8to16(std::string_view text) { return win::Utf8ToUtf16(text); }
std::u16string cp1252to16(const char* text) {
  if (!text) { Report(u"NULL string detected (cp1252to16)"); return {}; }
  return win::Cp1252ToUtf16(text);
}

std::u16string GetSystemErrorText(int code) { return win::Utf8ToUtf16(win::GetSystemErrorText(code)); }

void ShowStdException(const std::exception& e) {
  const char* text = e.what();
  // The text goes in as an argument, so a per-cent sign in it is not read as a format.
  if (text != nullptr && text[0] != '\0') ShowMessageBox("%s", text);
}

std::u16string ToForwardSlashes(std::u16string_view path) {
  std::u16string out(path);
  for (char16_t& c : out)
    if (c == u'\\') c = u'/';
  // An empty path becomes "/", and "a\b" becomes "a/b/".
  if (out.empty() || out.back() != u'/') out.push_back(u'/');
  return out;
}

namespace {

bool FileExistsUtf8(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

// Opens the file in the mode and closes it again; errno tells why it failed.
bool TryOpen(const std::string& path, const char* mode) {
  FILE* file = std::fopen(path.c_str(), mode);
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

bool CheckFileOpens(const char16_t* path, const char* mode, const char16_t* purpose, bool retry) {
  const std::u16string wide = path != nullptr ? path : u"";
  const std::string name = win::Utf16ToUtf8(wide);
  // This test must come first: mode "ab" would create a missing file, and the check would then
  // succeed.
  if (!FileExistsUtf8(name)) {
    ShowMessageBoxOnUiThread(GetErrorText(errno), kMbOk);
    return false;
  }
  while (!TryOpen(name, mode)) {
    const std::u16string text = u"Could not open file " + wide + purpose + GetErrorText(errno);
    if (!retry) {
      ShowMessageBoxOnUiThread(text, kMbOk | kMbIconExclamation);
      return false;
    }
    // Retry opens the file again, as often as the user asks. In unattended runs the box answers
    // Cancel, so the loop ends.
    if (ShowMessageBoxOnUiThread(text, kMbRetryCancel | kMbIconExclamation) != kIdRetry) return false;
  }
  return true;
}

}  // namespace

bool CheckFileReadable(const char16_t* path) { return CheckFileOpens(path, "rb", u" for reading. ", true); }

bool CheckFileWritable(const char16_t* path) { return CheckFileOpens(path, "ab", u" for writing. ", false); }
