#pragma once
// The library's error model: one exception type carrying a code, raised inside the layer and caught
// by the caller's error frame (PDFLTry). Errors of the libraries beneath are translated at the edge of
// every call, so nothing else ever leaves the layer.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

using ASErrorCode = int32_t;

enum : ASErrorCode {
  kASErrNone = 0,
  kASErrGeneral = 1,          // an error without a more precise code
  kASErrNoMemory = 2,
  kASErrBadParm = 3,          // a null handle, an index out of range, a bad record
  kASErrFileOpen = 10,        // the file is missing or cannot be read
  kASErrFileWrite = 11,       // writing the output failed (disk full, no permission, ...)
  kASErrFileExists = 12,      // the output exists and must not be replaced
  kASErrSameFile = 13,        // the output is one of the documents it was made from
  kPDErrBadFile = 20,         // the file is damaged or not a PDF
  kPDErrNeedPassword = 21,    // the document is encrypted and no password opened it
  kPDErrBadPassword = 22,     // the password cannot be used (not encodable, too long)
  kPDErrUnsupported = 23,     // a feature of the file the layer cannot handle
  kPDErrNoPages = 24,         // the document has no pages
  kPDErrEmptyFile = 25,       // the file to open has no bytes
  kPDErrNotPDF = 26,          // the file to open has no PDF header and could not be read as PDF
  kCosErrBadType = 30,        // the object is not of the type the call needs
  kASErrLimit = 31,           // a size, count or depth limit of the layer was reached
};

class PDFLException : public std::exception {
 public:
  PDFLException(ASErrorCode code, std::string detail);
  ASErrorCode code() const noexcept { return code_; }
  // The text for the log: the code's text, then what the library beneath said, if anything.
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  ASErrorCode code_;
  std::string message_;
};

[[noreturn]] void ASRaise(ASErrorCode code, const std::string& detail = {});

// The code's text into buffer (at most len - 1 bytes and a terminator); returns buffer.
const char* ASGetErrorString(ASErrorCode code, char* buffer, size_t len);

namespace pdfl_detail {
// Turns the exception being handled into a layer exception (used inside catch blocks only).
PDFLException TranslateCurrentException() noexcept;
}  // namespace pdfl_detail

// The error frame: runs body; returns 0 when it finished, else the code of the error it raised.
// detail (optional) receives the full text of the error.
template <typename Body>
ASErrorCode PDFLTry(Body&& body, std::string* detail = nullptr) noexcept {
  try {
    body();
    return kASErrNone;
  } catch (...) {
    PDFLException e = pdfl_detail::TranslateCurrentException();
    if (detail != nullptr) {
      try {
        *detail = e.what();
      } catch (...) {
      }
    }
    return e.code();
  }
}

// Runs body and rethrows anything it raises as a PDFLException: the edge of every layer call.
template <typename Body>
decltype(auto) PDFLGuard(Body&& body) {
  try {
    return body();
  } catch (const PDFLException&) {
    throw;
  } catch (...) {
    throw pdfl_detail::TranslateCurrentException();
  }
}
