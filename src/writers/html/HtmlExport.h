#pragma once
// The HTML export: the selected pages, read and analysed, as absolutely placed lines, pictures and
// boxes, either in one file where the pages follow each other downwards or in one file per page
// (book.html, book1.html, book2.html ...). Pictures are saved once each beside the HTML files.
// Every HTML file is made under a temporary name and moved into place, with the pictures it shows
// first saved, when it is whole.
#include <cstdint>
#include <string>

#include "ExportDriver.h"

class DocumentContext;
class HTMLWriter;
class HtmlPictureFiles;
class PDFImage;
class PDFObjectDomain;
class PDFTable;

struct HtmlExportOptions {
  bool onePerPage = false;
  // The page reader replaces the graphics of a page by one picture of the rendered page.
  bool pagesAsImages = false;
  // Starts the picture file names; the output's name without extension when empty.
  std::u16string fileTitle;
  // The creation date written into each file's head; the current local time when empty.
  std::string creationDate;
};

bool ExportHtml(const ExportRequest& request, const HtmlExportOptions& options, ExportOutcome* outcome);

// The name of the file of page k (from 0) in the file-per-page mode: k before the last dot of the
// file name, or after it when it has none.
std::string HtmlPageFileName(const std::string& path, int k);

// Writes the lines, pictures and boxes of a domain, its sub-domains and its tables' cells, offset
// lower by yOffset twips. folder ends with its separator (or is empty); pictures not yet saved are
// saved there through pictures.
class HtmlDomainWriter {
 public:
  HtmlDomainWriter(HTMLWriter& writer, HtmlPictureFiles& pictures, DocumentContext* document, std::string folder,
                   std::string fileTitle)
      : writer_(writer),
        pictures_(pictures),
        document_(document),
        folder_(std::move(folder)),
        fileTitle_(std::move(fileTitle)) {}
  void WriteDomain(PDFObjectDomain* domain, int32_t pageWidth, int32_t pageHeight, int32_t yOffset);

 private:
  void WriteImage(PDFImage* image, int32_t pageWidth, int32_t pageHeight, int32_t yOffset);
  void WriteTable(PDFTable* table, int32_t pageWidth, int32_t pageHeight, int32_t yOffset);

  HTMLWriter& writer_;
  HtmlPictureFiles& pictures_;
  DocumentContext* document_;
  std::string folder_;
  std::string fileTitle_;
};
