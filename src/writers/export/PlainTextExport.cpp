/*
 * Writes the text of an analysed domain tree to an open file as UTF-16 units. WriteDomainText
 * walks a domain's children and calls itself for sub-domains and, through WriteTableText, for
 * table cells; lines, the byte-order mark and page separators all go out through WriteUnits.
 */
#include "PlainTextExport.h"

#include <string>

#include "PDFObjectDomain.h"
#include "PDFTable.h"
#include "PDFTextRun.h"
#include "RunReadingOrder.h"
#include "TableCells.h"

namespace {

// UTF-16 little-endian whatever the machine's byte order.
bool WriteUnits(const std::u16string& text, std::FILE* file) {
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t c : text) {
    // Low byte first: U+FEFF goes out as FF FE, which tells a reader the byte order.
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

bool WriteLine(PDFTextRun* head, std::FILE* file) {
  std::u16string line;
  for (const PDFTextRun* r : RunsInReadingOrder(head)) line += r->text;
  line += u"\r\n";
  return WriteUnits(line, file);
}

void WriteTableText(PDFTable* table, std::FILE* file) {
  ForEachCellDomain(table, [file](PDFObjectDomain* cell) { WriteDomainText(cell, file); });
}

}  // namespace

bool WriteDomainText(PDFObjectDomain* domain, std::FILE* file) {
  if (domain == nullptr || file == nullptr) return false;
  for (int i = 0; i < domain->GetChildCount(); ++i) {
    PDFObject* child = domain->GetChild(i);
    // A child with a predecessor is a later run of a chain. WriteLine takes the whole chain from
    // its head, so writing it here would repeat its text.
    if (child == nullptr || child->IsDeleted() || child->GetPrev() != nullptr) continue;
    switch (child->GetType()) {
      case PDFOBJ_TEXTRUN:
        if (!WriteLine(static_cast<PDFTextRun*>(child), file)) return false;
        break;
      case PDFOBJ_DOMAIN: WriteDomainText(static_cast<PDFObjectDomain*>(child), file); break;
      case PDFOBJ_TABLE: WriteTableText(static_cast<PDFTable*>(child), file); break;
      default: break;
    }
  }
  return true;
}

bool WriteTextFileStart(std::FILE* file) { return WriteUnits(std::u16string(1, u'\uFEFF'), file); }

bool WritePageSeparator(std::FILE* file) { return WriteUnits(u"\f", file); }
