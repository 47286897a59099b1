/*
 * Drives one document in the suite through UNO, from loading to PDF export or printing. The
 * constructor loads the file and turns away damaged containers; the other methods query component_
 * for the interface they need, inside OfficeCall. Close() empties component_, so the methods that
 * read, store or print have to come before it. ExportPdfInPlace ties the pieces together: it
 * stores into a staging file, checks the result, looks for a stop and commits last.
 */
#include "OfficeDocument.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/document/RedlineDisplayType.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/view/XPrintable.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "FileUrl.h"
#include "OfficeError.h"
#include "OfficeSuiteImpl.h"
#include "OutputStaging.h"
#include "PdfSignature.h"
#include "TextEncoding.h"

namespace css = com::sun::star;

namespace {

// The first bytes of the containers Word, Excel and the suite itself write.
bool HasContainerSignature(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  unsigned char head[4] = {0, 0, 0, 0};
  size_t got = std::fread(head, 1, 4, file);
  std::fclose(file);
  bool ole = got == 4 && head[0] == 0xD0 && head[1] == 0xCF && head[2] == 0x11 && head[3] == 0xE0;
  bool zip = got == 4 && head[0] == 'P' && head[1] == 'K' && head[2] == 3 && head[3] == 4;
  return ole || zip;
}

}  // namespace

OfficeDocument::OfficeDocument(std::shared_ptr<OfficeSuite> suite, const std::u16string& path)
    : suite_(std::move(suite)) {
  std::string utf8 = win::Utf16ToUtf8(path);
  struct stat info;
  if (stat(utf8.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) throw OfficeError("The file does not exist: " + utf8);
  css::uno::Sequence<css::beans::PropertyValue> arguments = PropertyList({
      Property("Hidden", css::uno::Any(true)), Property("ReadOnly", css::uno::Any(true)),
      Property("Silent", css::uno::Any(true)), Property("UpdateDocMode", css::uno::Any(sal_Int16(0))),
      Property("MacroExecutionMode", css::uno::Any(sal_Int16(0)))});
  // The joined message is a temporary that lives until the end of this whole statement, so its
  // c_str() stays valid while OfficeCall runs.
  component_ = OfficeCall(*suite_, ("The document could not be opened: " + utf8).c_str(), [&] {
    css::uno::Reference<css::frame::XComponentLoader> loader(suite_->impl().desktop, css::uno::UNO_QUERY_THROW);
    return loader->loadComponentFromURL(ToOUString(FileUrl(utf8)), "_blank", 0, arguments);
  });
  if (!component_.is()) throw OfficeError("The document could not be opened: " + utf8);
  // The suite falls back to reading unknown bytes as plain text; a damaged container is no text.
  std::string filter = FilterName();
  if ((filter == "Text" || filter == "Text (encoded)") && HasContainerSignature(utf8)) {
    // A constructor that throws does not run the destructor, so the loaded document is closed by
    // hand.
    Close();
    throw OfficeError("The document could not be opened (it is damaged): " + utf8);
  }
}

// Looks through the arguments the model was loaded with; the name is empty when there is no model
// or no such entry, which callers then treat as not read from text.
std::string OfficeDocument::FilterName() {
  return OfficeCall(*suite_, "The document could not be read", [&] {
    css::uno::Reference<css::frame::XModel> model(component_, css::uno::UNO_QUERY);
    if (!model.is()) return std::string();
    for (const css::beans::PropertyValue& argument : model->getArgs()) {
      rtl::OUString name;
      if (argument.Name == "FilterName" && (argument.Value >>= name)) return ToUtf8(name);
    }
    return std::string();
  });
}

OfficeDocument::~OfficeDocument() { Close(); }

void OfficeDocument::Close() {
  if (!component_.is()) return;
  // The member is emptied before the call, so a second Close() returns at once even if this one
  // fails; the local reference keeps the component alive meanwhile.
  css::uno::Reference<css::lang::XComponent> component = component_;
  component_.clear();
  try {
    OfficeCall(*suite_, "close", [&] {
      css::uno::Reference<css::util::XCloseable> closeable(component, css::uno::UNO_QUERY);
      if (closeable.is()) {
        // true hands over ownership: a party that vetoes the close becomes responsible for closing
        // the document later.
        closeable->close(true);
      } else {
        component->dispose();
      }
      return 0;
    });
  } catch (const std::exception&) {
    // Closing is the way out of every failure; a suite that went away has closed it already.
  }
}

void OfficeDocument::StoreCopy(const std::string& path, const char* filterName) {
  css::uno::Sequence<css::beans::PropertyValue> arguments = PropertyList({
      Property("FilterName", css::uno::Any(rtl::OUString::createFromAscii(filterName))),
      Property("Overwrite", css::uno::Any(true))});
  OfficeCall(*suite_, "The document could not be saved", [&] {
    css::uno::Reference<css::frame::XStorable> storable(component_, css::uno::UNO_QUERY);
    if (!storable.is()) throw OfficeError("The document cannot be saved");
    // storeToURL writes a copy and leaves the document's own location as it was, unlike
    // storeAsURL.
    storable->storeToURL(ToOUString(FileUrl(path)), arguments);
    return 0;
  });
}

void OfficeDocument::RefuseUnexpectedReading(OfficeFileKind kind, const std::string& path) {
  const bool expected = OfficeCall(*suite_, "The document could not be read", [&] {
    css::uno::Reference<css::lang::XServiceInfo> info(component_, css::uno::UNO_QUERY);
    if (!info.is()) return false;
    // bool() matches the other returns: supportsService gives sal_Bool, and a lambda without a
    // stated return type needs one type throughout.
    if (kind == OfficeFileKind::Excel) return bool(info->supportsService("com.sun.star.sheet.SpreadsheetDocument"));
    return info->supportsService("com.sun.star.text.TextDocument") || info->supportsService("com.sun.star.text.WebDocument");
  });
  // The suite reads what it cannot place as plain text ("Text", "Text (encoded)", "Text - txt - csv").
  const bool readAsText = FilterName().rfind("Text", 0) == 0;
  // A .txt for Word passes although read as text; the same reading of a .doc does not, and
  // comma-separated text named .xls is refused even though it became a spreadsheet.
  if (expected && (!readAsText || (kind == OfficeFileKind::Word && LowerExtension(path) == ".txt"))) return;
  Close();
  throw OfficeError(std::string("The file is damaged or is not ") + OfficeKindText(kind) + ": " + path);
}

// The lambda returns string literals, so the pointer stays valid after the call and needs no
// freeing. A document that matches no service listed, a plain text document among them, gets the
// Writer filter.
const char* OfficeDocument::PdfFilter() {
  return OfficeCall(*suite_, "The document could not be read", [&] {
    css::uno::Reference<css::lang::XServiceInfo> info(component_, css::uno::UNO_QUERY);
    if (!info.is()) return "writer_pdf_Export";
    if (info->supportsService("com.sun.star.text.WebDocument")) return "writer_web_pdf_Export";
    if (info->supportsService("com.sun.star.sheet.SpreadsheetDocument")) return "calc_pdf_Export";
    if (info->supportsService("com.sun.star.presentation.PresentationDocument")) return "impress_pdf_Export";
    if (info->supportsService("com.sun.star.drawing.DrawingDocument")) return "draw_pdf_Export";
    return "writer_pdf_Export";
  });
}

void OfficeDocument::HideRevisions() {
  OfficeCall(*suite_, "The document could not be read", [&] {
    css::uno::Reference<css::beans::XPropertySet> properties(component_, css::uno::UNO_QUERY);
    if (!properties.is()) return 0;
    // Inserted text shows as the rest of the text does, deleted text not at all (the suite's own
    // "ShowChanges" switch does not hold on a document opened this way).
    css::uno::Reference<css::beans::XPropertySetInfo> info = properties->getPropertySetInfo();
    // Setting an unknown property would throw, so documents without it are left as they are.
    if (info.is() && info->hasPropertyByName("RedlineDisplayType"))
      properties->setPropertyValue("RedlineDisplayType",
                                   css::uno::Any(css::document::RedlineDisplayType::INSERTED));
    return 0;
  });
}

std::u16string OfficeDocument::PrinterName() {
  return OfficeCall(*suite_, "The printer could not be read", [&] {
    css::uno::Reference<css::view::XPrintable> printable(component_, css::uno::UNO_QUERY_THROW);
    for (const css::beans::PropertyValue& property : printable->getPrinter()) {
      rtl::OUString name;
      // OUString stores UTF-16 code units, so its buffer is copied as it is, with the length given
      // so that no terminator is searched for.
      if (property.Name == "Name" && (property.Value >>= name))
        return std::u16string(reinterpret_cast<const char16_t*>(name.getStr()), static_cast<size_t>(name.getLength()));
    }
    return std::u16string();
  });
}

void OfficeDocument::SetPrinterName(const std::u16string& name) {
  OfficeCall(*suite_, "The printer could not be chosen", [&] {
    css::uno::Reference<css::view::XPrintable> printable(component_, css::uno::UNO_QUERY_THROW);
    printable->setPrinter(PropertyList({Property("Name", css::uno::Any(ToOUString(name)))}));
    return 0;
  });
}

void OfficeDocument::Print() {
  OfficeCall(*suite_, "The document could not be printed", [&] {
    css::uno::Reference<css::view::XPrintable> printable(component_, css::uno::UNO_QUERY_THROW);
    // Without Wait the call returns while the job is still running, and a caller such as
    // PrintToVirtualPrinter would go on to restore the printer and close the document under it.
    printable->print(PropertyList({Property("Wait", css::uno::Any(true))}));
    return 0;
  });
}

PdfExport ExportPdfInPlace(OfficeDocument& document, const std::string& outputPath, std::string& error) {
  // The suite's own temporary and lock files, and a half-written export after a stop, stay in the
  // private folder and go with it.
  std::optional<win::OutputStaging> staging;
  try {
    // The optional lets staging be made inside the try yet live until the function returns.
    staging.emplace(std::filesystem::absolute(outputPath).string());
  } catch (const std::runtime_error& failure) {
    error = failure.what();
    return PdfExport::Failed;
  }
  // Kept outside the try blocks: OfficeError derives from std::runtime_error, so a catch here
  // would turn a suite failure or a stop into Failed. On such a throw staging is destroyed without
  // a commit.
  document.StoreCopy(staging->FilePath(), document.PdfFilter());
  if (!FileBeginsWithPdfSignature(staging->FilePath())) {
    error = "the exported file does not begin with %PDF";
    return PdfExport::NotPdf;
  }
  // A stop that came as the export ended still keeps the user's file as it was.
  if (document.suite().StopRequested()) throw OfficeStopped();
  try {
    // The first step that touches outputPath; each return or throw above leaves it unchanged.
    staging->Commit();
  } catch (const std::runtime_error& failure) {
    error = failure.what();
    return PdfExport::Failed;
  }
  return PdfExport::Done;
}
