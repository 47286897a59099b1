#include "ASError.h"

#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFSystemError.hh>

#include <cstring>
#include <new>
#include <system_error>

namespace {

const char* CodeText(ASErrorCode code) {
  switch (code) {
    case kASErrNone: return "No error.";
    case kASErrNoMemory: return "Out of memory.";
    case kASErrBadParm: return "Bad parameter.";
    case kASErrFileOpen: return "The file could not be opened.";
    case kASErrFileWrite: return "The file could not be written.";
    case kASErrFileExists: return "The file already exists.";
    case kASErrSameFile: return "The output file is one of the input files.";
    case kPDErrBadFile: return "The file is damaged or is not a PDF file.";
    case kPDErrNeedPassword: return "The document is encrypted; a valid password is needed to open it.";
    case kPDErrBadPassword: return "The password cannot be used.";
    case kPDErrUnsupported: return "The file uses a feature that is not supported.";
    case kPDErrNoPages: return "The document has no pages.";
    case kPDErrEmptyFile: return "The file is empty.";
    case kPDErrNotPDF: return "The file is not a PDF file.";
    case kCosErrBadType: return "The object is not of the expected type.";
    case kASErrLimit: return "A limit of the library was reached.";
    default: return "An internal error occurred.";
  }
}

ASErrorCode CodeOfQpdfError(qpdf_error_code_e code) {
  switch (code) {
    case qpdf_e_password: return kPDErrNeedPassword;
    case qpdf_e_damaged_pdf:
    case qpdf_e_pages:
    case qpdf_e_object: return kPDErrBadFile;
    case qpdf_e_unsupported: return kPDErrUnsupported;
    case qpdf_e_system: return kASErrFileOpen;
    default: return kASErrGeneral;
  }
}

}  // namespace

PDFLException::PDFLException(ASErrorCode code, std::string detail) : code_(code) {
  message_ = CodeText(code);
  if (!detail.empty()) {
    message_ += " ";
    message_ += detail;
  }
}

void ASRaise(ASErrorCode code, const std::string& detail) { throw PDFLException(code, detail); }

const char* ASGetErrorString(ASErrorCode code, char* buffer, size_t len) {
  if (buffer == nullptr || len == 0) return buffer;
  const char* text = CodeText(code);
  size_t n = std::strlen(text);
  if (n >= len) n = len - 1;
  std::memcpy(buffer, text, n);
  buffer[n] = '\0';
  return buffer;
}

namespace pdfl_detail {

PDFLException TranslateCurrentException() noexcept {
  try {
    try {
      throw;
    } catch (const PDFLException& e) {
      return e;
    } catch (const QPDFExc& e) {
      return PDFLException(CodeOfQpdfError(e.getErrorCode()), e.what());
    } catch (const QPDFSystemError& e) {
      return PDFLException(kASErrFileOpen, e.what());
    } catch (const std::bad_alloc&) {
      return PDFLException(kASErrNoMemory, {});
    } catch (const std::system_error& e) {
      return PDFLException(kASErrFileOpen, e.what());
    } catch (const std::exception& e) {
      // qpdf reports damaged structure found late (while copying or writing) as plain runtime errors.
      return PDFLException(kPDErrBadFile, e.what());
    } catch (...) {
      return PDFLException(kASErrGeneral, {});
    }
  } catch (...) {
    // Building the message itself ran out of memory.
    return PDFLException(kASErrNoMemory, {});
  }
}

}  // namespace pdfl_detail
